/*
 * Relates each measured speed to the one at the smallest processor count, which sorting brings to
 * the front. The sort is stable, so among equal counts the first one given becomes the base.
 */
#include "bench/scaling_table.h"

#include <algorithm>

namespace ravelin {

std::vector<ScalingRow> ScalingTable(std::vector<ProcessorSpeed> speeds)
{
    std::stable_sort(speeds.begin(), speeds.end(),
        [](const ProcessorSpeed& a, const ProcessorSpeed& b) { return a.nProcessors < b.nProcessors; });
    std::vector<ScalingRow> rows;
    if (speeds.empty())
        return rows;
    const ProcessorSpeed base = speeds.front();
    for (const ProcessorSpeed& entry : speeds) {
        ScalingRow row { entry.nProcessors, entry.dSpeed, std::nullopt, std::nullopt };
        if (base.dSpeed > 0.0 && base.nProcessors > 0) {
            row.speedUp = entry.dSpeed / base.dSpeed;
            // Speed 2.0 on 1 processor and 6.0 on 4 give speed-up 3 and efficiency 3 * 1 / 4 =
            // 0.75.
            row.efficiency = *row.speedUp * base.nProcessors / entry.nProcessors;
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace ravelin
