/*
 * Checks the caption, the time estimate and the bar line shown while samples run. The progress
 * object gets its conditions and the samples per condition, moves on by one sample per
 * OnSampleStarted, and takes its pace from SetElapsedSeconds. The caption language is process-wide
 * state, so the caption test sets it first and puts English back.
 */
#include "cli/run_progress.h"

#include <gtest/gtest.h>

#include "cli/console_progress.h"
#include "text/strings.h"
#include "text/text_width.h"

namespace ravelin {
namespace {

TestCondition Condition(std::uint32_t cpus, int psy)
{
    TestCondition condition;
    condition.bMMX = 1;
    condition.bSSE = 1;
    condition.bUsePsy = psy;
    condition.nCpuCount = cpus;
    return condition;
}

TEST(RunProgressTest, NamesTheConditionOnAndTheTimeTheRunStillNeeds)
{
    SetProcessLanguageForTesting(Language::English);
    // Two conditions of three samples: six samples of 5 s each until the pace is known.
    CRunProgress progress({ Condition(1, 0), Condition(4, 1) }, 3);
    EXPECT_EQ(progress.Caption("", 0), "") << "nothing started yet";

    progress.OnSampleStarted();
    EXPECT_DOUBLE_EQ(progress.SecondsLeft(0), 30.0);
    // Progress within a sample is in thousandths: 500 is half of a 5 s sample, so 30 - 2.5 leaves
    // 27.5.
    EXPECT_DOUBLE_EQ(progress.SecondsLeft(500), 27.5);
    EXPECT_EQ(
        progress.Caption("1 / 2, run 1 / 3", 0), "1 / 2, run 1 / 3: units mmx,sse / psy off / cpus 1, about 0:30 left");

    // The fourth sample is the second condition's first; three samples took 18 s, 6 s each.
    progress.OnSampleStarted();
    progress.OnSampleStarted();
    progress.OnSampleStarted();
    progress.SetElapsedSeconds(18.0);
    EXPECT_DOUBLE_EQ(progress.SecondsLeft(0), 18.0);
    EXPECT_DOUBLE_EQ(progress.SecondsLeft(1000), 12.0);
    // A quarter of a 6 s sample is done: 18 - 1.5 = 16.5 s, which the caption rounds to 0:17.
    EXPECT_EQ(progress.Caption("2 / 2, run 1 / 3", 250),
        "2 / 2, run 1 / 3: units mmx,sse / psy on / cpus 4, about 0:17 left");

    SetProcessLanguageForTesting(Language::Japanese);
    // An empty position drops its colon as well.
    EXPECT_EQ(progress.Caption("", 250), "units mmx,sse / psy on / cpus 4, 残り約 0:17");
    SetProcessLanguageForTesting(Language::English);

    // A loop runs until stopped: the condition, no estimate.
    TestCondition loop = Condition(2, 0);
    loop.bLoopMode = 1;
    CRunProgress endless({ loop }, 1);
    endless.OnSampleStarted();
    EXPECT_EQ(endless.Caption("", 400), "units mmx,sse / psy off / cpus 2 / loop");
}

TEST(RunProgressTest, DurationsAsClockTime)
{
    EXPECT_EQ(ClockDuration(0.0), "0:00");
    EXPECT_EQ(ClockDuration(59.4), "0:59");
    // Rounding comes before the split into minutes, so 59.6 carries to 1:00 instead of showing
    // 0:60.
    EXPECT_EQ(ClockDuration(59.6), "1:00");
    EXPECT_EQ(ClockDuration(605.0), "10:05");
    EXPECT_EQ(ClockDuration(3 * 3600 + 7 * 60 + 9), "3:07:09");
    EXPECT_EQ(ClockDuration(-3.0), "0:00");
}

TEST(RunProgressTest, ALongCaptionNarrowsTheBarToKeepTheLineOnOneRow)
{
    // A short caption keeps the bar's 30 places.
    EXPECT_EQ(ProgressLine("1 / 2", 500), "1 / 2 [###############...............]  50%");
    const std::string caption = "1 / 2, run 1 / 3: units mmx,sse,sse2 / psy off / cpus 12, about 0:30 left";
    const std::string line = ProgressLine(caption, 500);
    // The caption takes 73 columns and the brackets, spaces and percentage 8, so the line is 91
    // wide: the minimum bar outranks the 79-column limit.
    EXPECT_EQ(line, caption + " [#####.....]  50%") << "at its narrowest the bar keeps 10 places";
    const std::string medium = std::string(42, 'c');
    // 42 + 8 columns leave 29 of 79 for the bar, one place fewer than its full width.
    EXPECT_EQ(TerminalWidth(ProgressLine(medium, 0)), 79u);
    EXPECT_EQ(TerminalWidth(ProgressLine("長い" + std::string(38, 'c'), 0)), 79u) << "wide characters count twice";
}

} // namespace
} // namespace ravelin
