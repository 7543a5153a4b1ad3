#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/noise_check.h"
#include "bench/repeated_run.h"
#include "bench/scaling_table.h"
#include "platform/environment_facts.h"

namespace ravelin {

// Everything one run writes into its result document (docs/result-format.md).

struct ProgramRecord {
    std::string strName;
    std::string strVersion;
    std::string strBuildType; // CMake's build type, e.g. "Release"
    int nTimerMethod = 0;
    std::string strTimerMethod; // "PerformanceCounter", ...
    std::string strClockSource; // the Linux clock behind the method, e.g. "CLOCK_MONOTONIC_RAW"
    std::string strLocalTime; // when the report was built, "2026-01-31 14:05:09"
};

struct SignatureRecord {
    int nFamilyEx = 0;
    int nModelEx = 0;
    int nType = 0;
    int nFamily = 0;
    int nModel = 0;
    int nStepping = 0;
};

struct ProcessorRecord {
    std::string strLine; // the report's processor line after "[CPU] "
    std::string strVendor;
    std::string strBrand;
    std::string strMaker;
    std::string strName;
    std::string strCodeName;
    std::optional<SignatureRecord> signature; // without CPUID: none
    std::vector<std::string> features; // as the report lists them: "FPU", "TSC", ..., "HT(2)"
    int bSseEnabled = 0;
    int nLogicalCount = 0;
    double dMultiplier = 0.0; // core clock / bus clock; 0 unknown
};

// The core clock measured both ways. The report shows one of them; its latencies in "clk" are
// counted in that method's unit.
enum class ClockMethod { Counter, InstructionLoop };

struct ClockRecord {
    ClockMethod reportMethod = ClockMethod::Counter;
    double dReportMHz = 0.0; // 0: not measured
    std::optional<double> counterMHz; // time-stamp counter ticks per microsecond of the timer
    std::optional<double> instructionLoopMHz; // dependent register XORs per microsecond
};

// One measured level of the report: a cache level or main memory.
struct LevelRecord {
    std::string strLevel; // "L1", "L2", "L3" or "memory": what comparisons match
    std::string strLabel; // as the report names it: "L1DataCache", "L1Cache", "L2Cache", ..., "Memory"
    int nSizeKB = 0;
    int nWays = 0; // 0: unknown (and for memory)
    int nProbeKB = 0; // the size the probes covered; 0: not measured
    double dLatencyClk = 0.0;
    double dBandwidthMBs = 0.0; // MB of 2^20 bytes per second
};

struct InstructionCacheRecord {
    int nSize = 0; // KB, or for a trace cache thousands of micro-operations
    int nWays = 0;
};

// A logical processor the run was allowed, and where it sits.
struct ProcessorPlaceRecord {
    int nProcessor = 0; // the kernel's number
    int nCore = -1; // -1: the kernel does not say
    int nPackage = -1;
    std::vector<int> siblings; // the SMT threads of its core, itself included
    std::string strCoreKind; // on a hybrid part: "performance" or "efficiency"; else empty
};

struct SystemRecord {
    std::string strReportText; // the report as logged, with plain line breaks
    std::string strOS;
    std::string strOSVersion;
    int nProcessorCount = 0; // those the process may run on
    int nOnlineProcessorCount = 0; // 0: not known
    int nMemoryMB = 0; // as the report rounds it
    ProcessorRecord processor;
    ClockRecord clock;
    std::optional<InstructionCacheRecord> l1Code;
    std::optional<InstructionCacheRecord> l1Trace;
    std::vector<LevelRecord> levels;
    std::vector<ProcessorPlaceRecord> allowedProcessors;
};

struct EnvironmentRecord {
    std::string strKernel;
    std::string strDistribution;
    int bHypervisor = 0;
    std::string strHypervisorVendor;
    std::string strTransparentHugePages;
    std::string strCpuGovernor;
    std::optional<LoadAverages> loadBefore;
    std::optional<LoadAverages> loadAfter;
};

struct LibraryRecord {
    int bBound = 0;
    std::string strPath;
    std::string strVersionText;
    std::uint32_t dwUnitStates = 0;
};

// A figure kept as float, as the double it reads as: 4.1f becomes 4.1, not 4.099999904632568.
double FigureValue(float value);

// One buffer size of a memory sweep (ravelin-cli --sweep); 0 where a probe failed.
struct SweepPointRecord {
    int nSizeKB = 0;
    double dLatencyClk = 0.0;
    double dLatencyNs = 0.0;
    double dBandwidthMBs = 0.0; // MB of 2^20 bytes per second, with the widest loads supported
};

struct SweepRecord {
    int nPointsPerOctave = 0;
    std::uint64_t qwCapKB = 0; // the largest size the machine allowed
    int nPlannedSizes = 0;
    std::vector<SweepPointRecord> points; // fewer than planned after a stop
    std::optional<std::pair<std::uint64_t, std::uint64_t>> rangeKB = {}; // --sweep-range, KB
    std::vector<int> bandwidthProcessors = {}; // --threads: one bandwidth thread on each; else empty
};

struct RunRecord {
    ProgramRecord program;
    SystemRecord system;
    EnvironmentRecord environment;
    LibraryRecord library;
    int nRepeat = 1;
    unsigned nPauseMilliseconds = 0;
    std::vector<ConditionResult> conditions;
    std::vector<ScalingRow> scaling;
    NoiseAssessment noise;
    std::optional<SweepRecord> sweep; // a sweep's document only
};

} // namespace ravelin
