#pragma once
#include <string>
#include <vector>

#include "bench/noise_check.h"
#include "bench/repeated_run.h"
#include "bench/scaling_table.h"

namespace ravelin {

// What the console adds on standard error after a run, beside the log: each condition's
// samples when they were repeated, the scaling over processor counts, and why the figures are
// noisy. Each text is empty when there is nothing to say, else ends in a line break.
std::string RepeatTableText(const std::vector<ConditionResult>& results, int repeat);
// With three samples or more of each condition: the mean, its 95 % confidence interval, the
// standard deviation and which runs (counted from 1) lie outside 1.5 interquartile ranges.
std::string UncertaintyTableText(const std::vector<ConditionResult>& results, int repeat);
std::string ScalingTableText(const std::vector<ScalingRow>& rows);
std::string NoiseWarningText(const NoiseAssessment& noise);

} // namespace ravelin
