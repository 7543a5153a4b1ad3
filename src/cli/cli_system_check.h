#pragma once

namespace ravelin {

class CBenchApp;

// The console's system check: identifies the processor and measures the nine figures into the
// application object, with progress on standard error. Not wired yet: the record stays empty
// and the figures 0, so the report shows "Unknown CPU" and "? MHz".
void RunConsoleSystemCheck(CBenchApp& app);

} // namespace ravelin
