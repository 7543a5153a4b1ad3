/*
 * Checks which test conditions are built from a mask of processor units and a processor count, in
 * what order, and how run settings become a single condition. The two Describe overloads turn
 * conditions into short texts, so that a failed comparison shows readable lists. Expected lists
 * are written out or built by nested loops with psy outermost, then the processor count, then the
 * units.
 */
#include "bench/test_conditions.h"

#include <gtest/gtest.h>

#include <string>

#include "encoder/mpge_interface.h"

namespace ravelin {
namespace {

// Flags are appended in a fixed order, so equal flags give equal texts, such as "- cpu1 MMX SSE".
std::string Describe(const TestCondition& c)
{
    std::string text = c.bUsePsy ? "psy" : "-";
    text += " cpu" + std::to_string(c.nCpuCount);
    if (c.bMMX)
        text += " MMX";
    if (c.bSSE)
        text += " SSE";
    if (c.bSSE2)
        text += " SSE2";
    if (c.b3DNow)
        text += " 3DNow";
    if (c.bE3DNow)
        text += " E3DNow";
    if (c.bLoopMode)
        text += " loop";
    return text;
}

std::vector<std::string> Describe(const std::vector<TestCondition>& list)
{
    std::vector<std::string> texts;
    for (const TestCondition& c : list)
        texts.push_back(Describe(c));
    return texts;
}

constexpr std::uint32_t kAllUnits = MPGE_UNIT_MMX | MPGE_UNIT_3DNOW | MPGE_UNIT_SSE | MPGE_UNIT_E3DNOW | MPGE_UNIT_SSE2;

TEST(TestConditionsTest, AllUnitsComeInTheirOrderInsidePsyAndProcessors)
{
    const std::vector<std::string> units
        = { "", " MMX", " MMX 3DNow", " MMX 3DNow E3DNow", " MMX SSE", " MMX SSE 3DNow", " MMX SSE 3DNow E3DNow",
              " MMX SSE SSE2", " MMX SSE SSE2 3DNow", " MMX SSE SSE2 3DNow E3DNow" };
    std::vector<std::string> expected;
    for (const char* psy : { "-", "psy" })
        for (const char* cpu : { " cpu1", " cpu2" })
            for (const std::string& unit : units)
                expected.push_back(psy + std::string(cpu) + unit);
    // Bits outside the five units are ignored.
    EXPECT_EQ(Describe(AllConditions(kAllUnits | 0x51, 2)), expected);
    // Ten unit sets (none, or MMX with three SSE levels times three 3DNow levels: 1 + 3 * 3),
    // doubled by psy.
    EXPECT_EQ(AllConditions(kAllUnits, 1).size(), 20u);
}

TEST(TestConditionsTest, CountsForPartialMasks)
{
    EXPECT_EQ(Describe(AllConditions(MPGE_UNIT_MMX | MPGE_UNIT_SSE | MPGE_UNIT_SSE2, 1)),
        (std::vector<std::string> { "- cpu1", "- cpu1 MMX", "- cpu1 MMX SSE", "- cpu1 MMX SSE SSE2", "psy cpu1",
            "psy cpu1 MMX", "psy cpu1 MMX SSE", "psy cpu1 MMX SSE SSE2" }));
    // Without SSE2 there are 1 + 2 * 3 = 7 unit sets, and psy doubles them to 14.
    EXPECT_EQ(AllConditions(MPGE_UNIT_MMX | MPGE_UNIT_SSE | MPGE_UNIT_3DNOW | MPGE_UNIT_E3DNOW, 1).size(), 14u);
    EXPECT_EQ(Describe(AllConditions(0, 3)),
        (std::vector<std::string> { "- cpu1", "- cpu2", "- cpu3", "psy cpu1", "psy cpu2", "psy cpu3" }));
    // Units that need MMX are never offered without it.
    EXPECT_EQ(AllConditions(MPGE_UNIT_SSE | MPGE_UNIT_SSE2 | MPGE_UNIT_3DNOW, 1).size(), 2u);
}

TEST(TestConditionsTest, CurrentSettingsAreTakenAsTheyStand)
{
    RunSettings settings;
    // SSE2 without SSE and E3DNow without 3DNow are sets that AllConditions does not list, so this
    // shows that nothing is added or dropped.
    settings.dwUnits = MPGE_UNIT_MMX | MPGE_UNIT_SSE2 | MPGE_UNIT_E3DNOW;
    settings.bUsePsy = 1;
    settings.bLoopMode = 1;
    settings.nUseCpu = 3;
    EXPECT_EQ(Describe(CurrentSettingsCondition(settings)), "psy cpu3 MMX SSE2 E3DNow loop");
}

} // namespace
} // namespace ravelin
