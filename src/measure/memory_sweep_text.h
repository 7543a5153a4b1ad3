#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ravelin {

// A size as the chart and the table show it: "48 KB", "2 MB", "1.19 MB", "1 GB".
std::string SweepSizeText(std::uint64_t bytes);

// The progress text of a sweep while size number index (from 0) of count is being measured.
std::string SweepMeasuringText(std::size_t index, std::size_t count, std::uint32_t size);
// The text after the end: every size measured, or how many were before a stop.
std::string SweepEndText(std::size_t measured, std::size_t count);

} // namespace ravelin
