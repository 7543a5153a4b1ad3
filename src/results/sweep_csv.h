#pragma once
#include <optional>
#include <string>
#include <vector>

#include "measure/memory_sweep.h"

namespace ravelin {

// A sweep as a file: a header line, one line per point, then one comment line with the reported
// caches and the clock:
//   size_kb,latency_clk,latency_ns,bandwidth_mib_s
//   4,4.02,1.546,154933.2
//   # L1D_KB=48 L2_KB=2048 L3_KB=491520 clock_MHz=2600.0
// A point that could not be measured at all is left out.
struct RecordedSweep {
    MemorySweepCaches caches;
    float fClockMHz = 0.0f;
    std::vector<MemorySweepPoint> points;
};

std::string MemorySweepCsv(const RecordedSweep& sweep);
// Nothing when the text is not such a file.
std::optional<RecordedSweep> ParseMemorySweepCsv(const std::string& text);

} // namespace ravelin
