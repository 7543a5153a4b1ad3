/*
 * Reduces repeated measurements to order statistics, mean, confidence interval and outliers,
 * filling the later figures only when there are enough samples to define them. Summarise sorts its
 * own copy of the values, which is what SortedQuantile needs to read the quartiles by position.
 */
#include "bench/repeat_statistics.h"

#include <algorithm>
#include <cmath>

#include "bench/student_t.h"

namespace ravelin {

double SortedQuantile(const std::vector<double>& sorted, double q)
{
    if (sorted.empty())
        return 0.0;
    // For 1, 2, 3, 4 and q = 0.25 the position is 0.75, giving 1 + 0.75 * (2 - 1) = 1.75.
    const double position = q * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(std::floor(position));
    // At q = 1 there is no next element; the clamp keeps the index inside the vector.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (position - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

SampleStatistics Summarise(std::vector<double> values)
{
    SampleStatistics statistics;
    if (values.empty())
        return statistics;
    // Sorting loses the caller's order, which the outlier indexes refer to.
    const std::vector<double> given = values;
    std::sort(values.begin(), values.end());
    const std::size_t count = values.size();
    const std::size_t middle = count / 2;
    statistics.nSamples = static_cast<int>(count);
    statistics.dMinimum = values.front();
    statistics.dMaximum = values.back();
    statistics.dMedian = count % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    if (statistics.dMedian > 0.0)
        statistics.dRelativeSpread = (statistics.dMaximum - statistics.dMinimum) / statistics.dMedian;

    double sum = 0.0;
    for (const double value : values)
        sum += value;
    statistics.dMean = sum / static_cast<double>(count);
    if (count >= 2) {
        double squares = 0.0;
        for (const double value : values)
            squares += (value - statistics.dMean) * (value - statistics.dMean);
        const double deviation = std::sqrt(squares / static_cast<double>(count - 1));
        statistics.standardDeviation = deviation;
        // 0.975 leaves 2.5 % in each tail, so 95 % lies between the two ends.
        const double half = StudentTQuantile(0.975, static_cast<double>(count - 1)) * deviation
            / std::sqrt(static_cast<double>(count));
        statistics.confidence95 = ConfidenceInterval { statistics.dMean - half, statistics.dMean + half };
    }
    if (count >= 3) {
        const double lower = SortedQuantile(values, 0.25);
        const double upper = SortedQuantile(values, 0.75);
        // For 10, 10, 11, 11, 30 the quartiles are 10 and 11 and the reach is 1.5, so only 30 lies
        // outside 8.5 to 12.5.
        const double reach = 1.5 * (upper - lower);
        for (std::size_t i = 0; i < given.size(); ++i)
            if (given[i] < lower - reach || given[i] > upper + reach)
                statistics.outliers.push_back(i);
    }
    return statistics;
}

} // namespace ravelin
