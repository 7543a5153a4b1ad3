/*
 * Turns run settings or a mask of offered units into benchmark conditions. One path copies the
 * settings into a single condition without checking its units; the other counts through the flag
 * combinations and keeps those that pass the validity check. Both rely on the unit table's helpers
 * to move between flags and mask bits.
 */
#include "bench/test_conditions.h"

#include "bench/units.h"

namespace ravelin {
namespace {

bool IsValidUnitCombination(const TestCondition& c, std::uint32_t unitStates)
{
    const std::uint32_t chosen = ChosenUnits(c);
    if ((chosen & ~unitStates) != 0)
        return false;
    // Every other unit builds on MMX, and an extension needs its base.
    if (!c.bMMX && (c.b3DNow || c.bSSE || c.bE3DNow))
        return false;
    // SSE2 without SSE fails here, because adding the base changes the mask; with SSE, the test
    // above has already required MMX.
    return WithBaseUnits(chosen) == chosen;
}

} // namespace

TestCondition CurrentSettingsCondition(const RunSettings& settings)
{
    TestCondition condition;
    ChooseUnits(condition, settings.dwUnits);
    condition.bUsePsy = settings.bUsePsy;
    condition.bLoopMode = settings.bLoopMode;
    condition.nCpuCount = static_cast<std::uint32_t>(settings.nUseCpu);
    return condition;
}

std::vector<TestCondition> AllConditions(std::uint32_t unitStates, int cpuCount)
{
    std::vector<TestCondition> conditions;
    TestCondition c;
    c.bLoopMode = 0;
    for (c.bUsePsy = 0; c.bUsePsy <= 1; ++c.bUsePsy)
        for (int cpu = 1; cpu <= cpuCount; ++cpu) {
            c.nCpuCount = static_cast<std::uint32_t>(cpu);
            // With MMX, SSE and SSE2 offered, four sets pass: none, MMX, MMX+SSE and all three.
            // Two processors then give 2 * 2 * 4 = 16 conditions.
            for (c.bSSE2 = 0; c.bSSE2 <= 1; ++c.bSSE2)
                for (c.bSSE = 0; c.bSSE <= 1; ++c.bSSE)
                    for (c.bE3DNow = 0; c.bE3DNow <= 1; ++c.bE3DNow)
                        for (c.b3DNow = 0; c.b3DNow <= 1; ++c.b3DNow)
                            for (c.bMMX = 0; c.bMMX <= 1; ++c.bMMX)
                                if (IsValidUnitCombination(c, unitStates))
                                    conditions.push_back(c);
        }
    return conditions;
}

} // namespace ravelin
