#pragma once
#include <cstdint>
#include <vector>

#include "bench/run_settings.h"
#include "bench/test_condition.h"

namespace ravelin {

// "Test": the one condition of the current settings, taken as they stand.
TestCondition CurrentSettingsCondition(const RunSettings& settings);

// "Test ALL": every combination the unit mask allows, psycho-acoustics outermost, then the
// processor count from 1 to cpuCount, then SSE2, SSE, E3DNow!, 3DNow!, MMX; never loop mode.
std::vector<TestCondition> AllConditions(std::uint32_t unitStates, int cpuCount);

} // namespace ravelin
