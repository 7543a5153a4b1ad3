#pragma once
#include <optional>
#include <vector>

namespace ravelin {

// One processor count's speed (a multiple of real time) and how it compares with the fewest
// processors measured: speed-up = speed / base speed, efficiency = speed-up / (processors /
// base processors). Both are absent when the base speed is not above 0.
struct ScalingRow {
    int nProcessors = 0;
    double dSpeed = 0.0;
    std::optional<double> speedUp;
    std::optional<double> efficiency;
};

struct ProcessorSpeed {
    int nProcessors = 0;
    double dSpeed = 0.0;
};

// Rows in order of processor count; the base is the smallest count (1 when it was measured).
std::vector<ScalingRow> ScalingTable(std::vector<ProcessorSpeed> speeds);

} // namespace ravelin
