#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/memory_sweep.h"

namespace ravelin {

// A size as the chart and the table show it: "48 KB", "2 MB", "1.19 MB", "1 GB".
std::string SweepSizeText(std::uint64_t bytes);

// The progress text of a sweep while size number index (from 0) of count is being measured.
std::string SweepMeasuringText(std::size_t index, std::size_t count, std::uint32_t size);
// The text after the end: every size measured, or how many were before a stop.
std::string SweepEndText(std::size_t measured, std::size_t count);

// A sweep as a file: one comment line with the reported caches and the clock, a header line,
// then one line per point:
//   # L1D_KB=48 L2_KB=2048 L3_KB=491520 clock_MHz=2600.0
//   size_kb,latency_clk,latency_ns,bandwidth_mib_s
//   4,4.02,1.546,154933.2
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
