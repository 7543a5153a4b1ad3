#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ravelin {

// Above this relative spread a condition's figures count as noisy.
inline constexpr double kNoisySpread = 0.10;
// A load average at the start above this share of the processors makes every figure noisy.
inline constexpr double kNoisyLoadPerProcessor = 0.25;

// Why a run's figures should not be trusted; no reasons when nothing speaks against them.
struct NoiseAssessment {
    std::vector<std::string> reasons; // in English, as the result document keeps them
    std::vector<std::string> shownReasons; // the same in the language of the process, for a person

    bool IsNoisy() const { return !reasons.empty(); }
};

// spreads: the relative spread of each measured condition. loadAverage: the one-minute load
// average when the run started, if known.
NoiseAssessment AssessNoise(const std::vector<double>& spreads, std::optional<double> loadAverage, int processorCount);

} // namespace ravelin
