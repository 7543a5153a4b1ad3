/*
 * Weighs two separate signs that a run's figures are unreliable, the spread within each condition
 * and the machine's load at the start, and words each sign twice. Both lists grow together, so
 * equal indexes hold the same reason.
 */
#include "bench/noise_check.h"

#include <algorithm>

#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {

NoiseAssessment AssessNoise(const std::vector<double>& spreads, std::optional<double> loadAverage, int processorCount)
{
    NoiseAssessment assessment;
    const auto noisy
        = std::count_if(spreads.begin(), spreads.end(), [](double spread) { return spread > kNoisySpread; });
    // Also keeps max_element away from an empty list, whose end must not be dereferenced.
    if (noisy > 0) {
        const double largest = *std::max_element(spreads.begin(), spreads.end());
        assessment.reasons.push_back(FormatText("the spread of %d of %d conditions exceeds %.0f %% (largest %.1f %%)",
            static_cast<int>(noisy), static_cast<int>(spreads.size()), kNoisySpread * 100.0, largest * 100.0));
        assessment.shownReasons.push_back(FormatString(kStrNoiseSpread, static_cast<int>(noisy),
            static_cast<int>(spreads.size()), kNoisySpread * 100.0, largest * 100.0));
    }
    // With 4 processors the bound is 1.0: a load of 1.0 passes, 1.01 gives a reason. An unknown
    // load gives none.
    const double busy = kNoisyLoadPerProcessor * processorCount;
    if (loadAverage && *loadAverage > busy) {
        assessment.reasons.push_back(
            FormatText("the load average at the start was %.2f, above a quarter of the %d processors", *loadAverage,
                processorCount));
        assessment.shownReasons.push_back(FormatString(kStrNoiseLoad, *loadAverage, processorCount));
    }
    return assessment;
}

} // namespace ravelin
