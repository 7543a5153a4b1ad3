#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/memory_sweep.h"
#include "cli/cli_options.h"
#include "cli/system_check_console.h"

namespace ravelin {

// The table of a sweep on standard output: a line with the conditions, a header, then one row
// per point as it is measured.
std::string SweepConditionsLine(const MemorySweepSetup& setup, const std::vector<std::uint32_t>& sizes, int timerMethod,
    const std::string& buildType);
std::string SweepTableHeader();
std::string SweepTableRow(const MemorySweepPoint& point);

struct SweepConsoleRequest {
    std::uint64_t qwCapBytes = 0;
    std::optional<std::string> csvPath; // also write the points there
    std::string buildType; // printed with the figures
};

// ravelin-cli --sweep: identifies the processor, measures its clock, then runs the sweep on a
// worker with the table on out, progress on progress (redrawn in place when bInPlace) and
// errors on err. A stop request ends it between sizes; the points measured so far are kept in
// the table and the file. 0 after a sweep, 1 when the file cannot be written (checked before
// anything is measured).
int RunMemorySweepOnConsole(ISystemCheckProbes& probes, const SweepConsoleRequest& request, std::ostream& out,
    std::ostream& err, std::ostream& progress, bool bInPlace, const std::function<int()>& isStopRequested,
    StopLine stopLine = StopLine::WrittenWhenSeen);

// The same with the machine's probes, Ctrl-C as the stop request with its "Wait" at once (a
// second one ends the program at once), the table on standard output and progress on standard
// error as display asks.
int RunMemorySweepOnConsole(const SweepConsoleRequest& request, ProgressDisplay display);

} // namespace ravelin
