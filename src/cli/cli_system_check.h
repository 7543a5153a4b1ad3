#pragma once

namespace ravelin {

class CBenchApp;

// The console's system check: identifies the processor and measures the nine figures into the
// application object, with progress on standard error; Ctrl-C acts as the Stop button.
void RunConsoleSystemCheck(CBenchApp& app);

} // namespace ravelin
