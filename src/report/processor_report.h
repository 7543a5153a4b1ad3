#pragma once
#include <cstdint>
#include <string>

#include "cpu/system_info.h"
#include "measure/system_check_record.h"
#include "platform/cpuid_source.h"

namespace ravelin {

// What executing instructions told about the processor, beyond the record's fields.
struct ProcessorChecks {
    int bCpuidSupported = 0; // the CPUID instruction executes
    int bSseEnabled = 0; // SSE is flagged and an SSE instruction executes
};

// Runs the two checks on the processor cpuid answers for (this machine's by default).
ProcessorChecks CheckProcessor(const CSystemInfo& info, ICpuidSource& cpuid = SystemCpuidSource());

// The processor and clock texts that go with the report's processor line, for the front ends to show.
struct ProcessorTexts {
    std::string strCpu;
    std::string strClock;
};

// Appends the processor's lines of the report, each ending in "\r\n": the "[CPU]" line, the
// vendor, the brand, the signature, the feature list and one line per known cache level (not
// main memory). cpuCount is the number of processors the system reports.
ProcessorTexts AppendProcessorLines(std::string& report, const CSystemInfo& info, const MeasuredFigures& figures,
    int cpuCount, const ProcessorChecks& checks);

// The processor as the report's "[CPU]" line names it: maker and name (with the core's code
// name), else the brand text, else "Unknown CPU".
std::string ProcessorLineName(const CSystemInfo& info);

// The pieces, for their own tests.
std::string ShortClockText(float clockMHz);
std::string FeatureList(const CSystemInfo& info);
std::string MeasurementSuffix(float bandwidth, float latency);
// Whole megabytes rounded up to a multiple of 4.
int MemorySizeMB(std::uint64_t totalBytes);

} // namespace ravelin
