#pragma once
#include <vector>

namespace ravelin {

// Minimum, median and maximum of a condition's repeated speeds, and their relative spread:
// (maximum - minimum) / median, 0 for one sample or a median of 0. The median of an even
// count is the mean of the two middle values. No samples give all zeros.
struct SampleStatistics {
    double dMinimum = 0.0;
    double dMedian = 0.0;
    double dMaximum = 0.0;
    double dRelativeSpread = 0.0;
};

SampleStatistics Summarise(std::vector<double> values);

} // namespace ravelin
