#include "bench/repeat_statistics.h"

#include <algorithm>

namespace ravelin {

SampleStatistics Summarise(std::vector<double> values)
{
    SampleStatistics statistics;
    if (values.empty())
        return statistics;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    statistics.dMinimum = values.front();
    statistics.dMaximum = values.back();
    statistics.dMedian = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
    if (statistics.dMedian > 0.0)
        statistics.dRelativeSpread = (statistics.dMaximum - statistics.dMinimum) / statistics.dMedian;
    return statistics;
}

} // namespace ravelin
