/*
 * Widens a float to double by way of its shortest round-tripping decimal text.
 */
#include "results/run_record.h"

#include <charconv>

namespace ravelin {

double FigureValue(float value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = 0.0;
    std::from_chars(text, written.ptr, result);
    return result;
}

} // namespace ravelin
