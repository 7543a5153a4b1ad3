/*
 * Pins the exact wording of speeds, conditions and durations, spaces included. The words depend on
 * the process language, so the fixture sets English before each test and returns to the
 * environment's language afterwards.
 */
#include "bench/result_text.h"

#include <gtest/gtest.h>

#include "text/strings.h"

namespace ravelin {
namespace {

class ResultTextTest : public ::testing::Test {
protected:
    void SetUp() override { Use(Language::English); }
    void TearDown() override { Use(LanguageFromEnvironment()); }
    static void Use(Language language)
    {
        SetProcessLanguageForTesting(language);
        PinThreadLocale();
    }
};

TEST_F(ResultTextTest, SpeedShowsDecimalsOnlyAboveRealTime)
{
    EXPECT_EQ(SpeedText(2.5), " 2.50x ");
    EXPECT_EQ(SpeedText(1.0), " 1x ");
    EXPECT_EQ(SpeedText(0.5), " 0.5x ");
    EXPECT_EQ(SpeedText(0.0), " 0x ");
    // The factor is 1 / 176400, so the product is 1 to within rounding and must still print
    // without decimals.
    EXPECT_EQ(SpeedText(176400.0 * 5.668934240362812e-06), " 1x ");
}

// Each unit alone names only itself, and all of them come in the line's order.
TEST_F(ResultTextTest, ConditionNamesEachUnitItAllows)
{
    struct Case {
        // Points at the flag to switch on, so one loop serves every unit; null leaves them all
        // off.
        std::int32_t TestCondition::*pUnit;
        const char* expected;
    };
    const Case cases[] = {
        { nullptr, "" },
        { &TestCondition::bMMX, " MMX" },
        { &TestCondition::bSSE, " SSE" },
        { &TestCondition::bSSE2, " SSE2" },
        { &TestCondition::b3DNow, " 3DNow!" },
        { &TestCondition::bE3DNow, " E3DNow!" },
    };
    TestCondition all;
    for (const Case& c : cases) {
        TestCondition condition;
        if (c.pUnit) {
            condition.*c.pUnit = 1;
            // Gathers the flags over the loop for the combined check below it.
            all.*c.pUnit = 1;
        }
        EXPECT_EQ(ConditionResultText(condition, 2.0), std::string(" 2.00x  / PSY No / UNIT") + c.expected);
    }
    all.bUsePsy = 1;
    all.nCpuCount = 3;
    EXPECT_EQ(ConditionResultText(all, 0.5), " 0.5x  / PSY Yes / UNIT MMX SSE SSE2 3DNow! E3DNow! CPU[3]");
}

TEST_F(ResultTextTest, DurationCases)
{
    struct Case {
        double seconds;
        int bFraction;
        int bSpaces;
        const char* expected;
    };
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit. 3599.999 is cut to 59 min 59 sec, not
    // rounded up to an hour, and a negative time shows as zero.
    const Case cases[] = {
        { 90061, 0, 1, "1 day01 hour01 min01 sec" },
        { 90061, 0, 0, "1day01hour01min01sec" },
        { 3599.999, 0, 1, "59 min59 sec" },
        { 3725, 1, 1, "1 hour02 min05 sec" },
        { 59.5, 1, 1, "59.00 sec" },
        { 59.5, 0, 1, "59 sec" },
        { 4.02, 1, 0, "4.02sec" },
        { 0.5, 1, 0, "0.5sec" },
        { 1.0, 1, 1, "1 sec" },
        { -3.0, 0, 1, "0 sec" },
        { 120.0, 0, 1, "2 min00 sec" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDuration(c.seconds, c.bFraction, c.bSpaces), c.expected) << c.seconds;
}

TEST_F(ResultTextTest, JapaneseWords)
{
    // TearDown undoes this switch, so later tests do not see Japanese.
    Use(Language::Japanese);
    EXPECT_EQ(FormatDuration(3725, 0, 1), "1 時間02 分05 秒");
    EXPECT_EQ(SpeedText(2.5), "再生の2.50倍速 ");
}

} // namespace
} // namespace ravelin
