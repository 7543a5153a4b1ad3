#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace ravelin {

struct ConfidenceInterval {
    double dLow = 0.0;
    double dHigh = 0.0;
};

// Minimum, median and maximum of a condition's repeated speeds, and their relative spread:
// (maximum - minimum) / median, 0 for one sample or a median of 0. The median of an even
// count is the mean of the two middle values. No samples give all zeros.
// Beside them the mean; from two samples the standard deviation (of n - 1) and the 95 %
// confidence interval of the mean by Student's t; from three the outliers: the samples beyond
// 1.5 interquartile ranges outside the quartiles (linear interpolation between order statistics).
struct SampleStatistics {
    double dMinimum = 0.0;
    double dMedian = 0.0;
    double dMaximum = 0.0;
    double dRelativeSpread = 0.0;
    int nSamples = 0;
    double dMean = 0.0;
    std::optional<double> standardDeviation;
    std::optional<ConfidenceInterval> confidence95;
    std::vector<std::size_t> outliers; // indexes into the values as given, ascending
};

SampleStatistics Summarise(std::vector<double> values);

// The q-th quantile (0 to 1) of sorted values, interpolated linearly between order statistics.
double SortedQuantile(const std::vector<double>& sorted, double q);

} // namespace ravelin
