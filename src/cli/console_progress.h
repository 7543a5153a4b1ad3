#pragma once
#include <cstdint>
#include <string>

namespace ravelin {

// The dialog's progress bar and caption as one terminal line, e.g. "3 / 20 [#####.......]  41%".
// Positions run to 1000 for a full bar; higher ones (loop mode) show a full bar. The bar is 30
// characters wide, narrower (to 10) where the caption would push the line past 79 columns.
std::string ProgressLine(const std::string& caption, std::intptr_t position);

// What the console shows the moment a stop is requested: "Wait" after the line that is redrawn in
// place, or as a line of its own.
std::string StopRequestNotice(bool bInPlace);

} // namespace ravelin
