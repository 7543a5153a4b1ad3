#pragma once
#include <optional>

#include "cpu/core_kind.h"
#include "measure/system_check_record.h"
#include "platform/cpuid_source.h"
#include "platform/environment_facts.h"
#include "platform/system_facts.h"
#include "report/system_report.h"
#include "results/run_record.h"

namespace ravelin {

// What a result document describes beyond the run itself, read after the system check and
// the report.
struct RunDescriptionSources {
    const SystemCheckRecord& systemCheck;
    const SystemReport& report; // the report the run's log starts with, and the library it names
    // The core clock by the instruction loop, when the report's clock came from the counter and
    // the loop was measured as well.
    std::optional<float> instructionLoopClockMHz;
    ISystemFacts& facts = SystemFacts();
    IEnvironmentFacts& environment = SystemEnvironmentFacts();
    ICpuidSource& cpuid = SystemCpuidSource();
};

// The program, system, environment and library parts of a run's record; the load averages,
// the settings of the run and its results are the caller's to fill.
RunRecord DescribeRun(const RunDescriptionSources& sources);

// The processors a run may use as the document records them; DescribeRun gives this machine's.
std::vector<ProcessorPlaceRecord> ProcessorPlaceRecords(const std::vector<AllowedProcessorRecord>& processors);

// The names of an interval timer method and of the Linux clock behind it.
const char* TimerMethodName(int method);
const char* TimerClockSource(int method);

} // namespace ravelin
