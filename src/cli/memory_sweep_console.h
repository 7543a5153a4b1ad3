#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/log_output.h"
#include "cli/system_check_console.h"
#include "measure/memory_sweep.h"
#include "platform/environment_facts.h"
#include "platform/processor_affinity.h"

namespace ravelin {

// The table of a sweep on standard output: a line with the conditions, a header, then one row
// per point as it is measured.
std::string SweepConditionsLine(const MemorySweepSetup& setup, const std::vector<std::uint32_t>& sizes, int timerMethod,
    const std::string& buildType);
std::string SweepTableHeader();
std::string SweepTableRow(const MemorySweepPoint& point);

struct SweepConsoleRequest {
    std::optional<std::string> csvPath; // also write the points there
    std::optional<std::string> jsonPath; // also write the result document there; "-": to document
    std::string buildType; // printed with the figures
    std::optional<LoadAverages> loadAtStart; // for the result document
    std::optional<MemorySweepRange> range = {}; // --sweep-range
    std::vector<int> bandwidthProcessors = {}; // --threads: one bandwidth thread on each
};

// Where a sweep on the console writes.
struct SweepConsoleStreams {
    std::ostream& table;
    std::ostream& document; // the result document of --json -
    std::ostream& errors;
    std::ostream& progress;
    bool bInPlace; // progress is one line redrawn in place
};

// The status of a sweep that failed or could measure none of its sizes.
inline constexpr int kExitNothingMeasured = 6;

// ravelin-cli --sweep: identifies the processor, measures its clock, then runs the sweep on a
// worker, one table row per size as it is measured. A stop request ends it between sizes; the
// points measured so far are kept in the table and the files; a size that could not be measured
// is named in the table, left out of the CSV and has null figures in the document. 0 after a
// sweep, 2 when a file cannot be written (checked before anything is measured),
// kExitNothingMeasured when no size could be measured.
int RunMemorySweepOnConsole(ISystemCheckProbes& probes, const SweepConsoleRequest& request,
    const SweepConsoleStreams& streams, const std::function<int()>& isStopRequested,
    StopLine stopLine = StopLine::WrittenWhenSeen);

// The same with the machine's probes and Ctrl-C as the stop request, with its "Wait" at once (a
// second one ends the program at once): the table on the log's standard output (standard error
// when the document goes there), progress on standard error as display asks.
int RunMemorySweepOnConsole(const SweepConsoleRequest& request, ProgressDisplay display, CLogOutput& log);

} // namespace ravelin
