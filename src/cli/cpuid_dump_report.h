#pragma once
#include <string>

namespace ravelin {

// --cpuid-dump FILE: identifies the processor of a recorded `cpuid -1 -r` dump and prints the
// processor lines of the report on standard output. 0, or 2 with one line on standard error
// when the file is not such a dump.
int PrintCpuidDumpReport(const std::string& path);

} // namespace ravelin
