/*
 * Runs the processor identification on a recorded dump and prints its report, or stops with one
 * error line before anything is written to standard output.
 */
#include "cli/cpuid_dump_report.h"

#include <cstdio>

#include "cli/cli_front_end.h"
#include "cpu/cpuid_dump.h"
#include "cpu/processor_identification.h"
#include "platform/visible_text.h"
#include "report/processor_report.h"
#include "text/strings.h"

namespace ravelin {

int PrintCpuidDumpReport(const std::string& path)
{
    PinThreadLocale();
    std::string error;
    std::optional<CRecordedCpuidSource> dump = ReadCpuidDump(path, error);
    if (!dump) {
        std::fprintf(stderr, "ravelin-cli: %s\n", VisibleText(error).c_str());
        return 2;
    }
    const CSystemInfo info = IdentifyProcessorOf(*dump);
    // The checks get the same dump as the identification, so that both describe the recorded
    // machine.
    const ProcessorChecks checks = CheckProcessor(info, *dump);
    // Nothing is measured and the dump does not say how many processors its machine had.
    std::string lines;
    AppendProcessorLines(lines, info, MeasuredFigures {}, 1, checks);
    std::fputs(PlainLineBreaks(lines).c_str(), stdout);
    return 0;
}

} // namespace ravelin
