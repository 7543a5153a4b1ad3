#pragma once
#include <string>

#include "results/run_record.h"

namespace ravelin {

// The result document's kind and the version of its format; readers refuse a newer version.
inline constexpr const char* kResultFormat = "ravelin-result";
inline constexpr int kResultFormatVersion = 1;

// The document of a run as JSON text (docs/result-format.md), ending in a line break.
std::string ResultDocumentText(const RunRecord& record);

// The texts of the clock section: what a "clk" figure counts under the report's method.
std::string ClockUnitText(ClockMethod method);

} // namespace ravelin
