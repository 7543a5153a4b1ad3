/*
 * Turns the record of a finished run into the JSON text of a result document. ResultDocumentText
 * builds the top-level object and calls one builder for each section; the builders take their
 * record by const reference, return a Json value and share no state. The values are ordered_json,
 * so members appear in the text in the order the braces list them. A figure that was not taken is
 * written as null rather than left out. The reader in result_summary.cpp looks members up by the
 * names spelled here, so a changed name has to be changed there too.
 */
#include "results/result_document.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "bench/units.h"

namespace ravelin {
namespace {

using Json = nlohmann::ordered_json;

// Measurements of 0 were not taken.
Json Measured(double value)
{
    // The comparison with 0.0 is exact, so a tiny measured figure is still written as a number.
    // FigureOrZero in the reader turns the null back into 0.0.
    return value != 0.0 ? Json(value) : Json(nullptr);
}

Json TextOrNull(const std::string& text)
{
    return text.empty() ? Json(nullptr) : Json(text);
}

Json LoadJson(const std::optional<LoadAverages>& load)
{
    if (!load)
        return nullptr;
    // nlohmann::json makes an object of a braced list when each entry is a pair that starts with a
    // string; the builders below rely on this.
    return { { "1min", load->d1Minute }, { "5min", load->d5Minutes }, { "15min", load->d15Minutes } };
}

Json UnitNames(std::uint32_t mask)
{
    // Starting from an explicit array makes a mask without known units come out as [] and not as
    // null.
    Json names = Json::array();
    // A unit is named as soon as one of its bits is in the mask. The names follow the order of
    // kUnits, not the order of the bits.
    for (const UnitInfo& unit : kUnits)
        if (mask & unit.dwMask)
            names.push_back(UnitName(unit));
    return names;
}

Json ProgramJson(const ProgramRecord& program)
{
    return { { "name", program.strName }, { "version", program.strVersion }, { "build_type", program.strBuildType },
        { "timer_method", program.nTimerMethod }, { "timer_method_name", program.strTimerMethod },
        { "clock_source", program.strClockSource }, { "local_time", program.strLocalTime } };
}

Json ProcessorJson(const ProcessorRecord& processor)
{
    // Stays null when the record holds no signature, which DescribeProcessor leaves out on a
    // processor without CPUID.
    Json signature = nullptr;
    if (processor.signature) {
        const SignatureRecord& s = *processor.signature;
        signature = { { "family_ex", s.nFamilyEx }, { "model_ex", s.nModelEx }, { "type", s.nType },
            { "family", s.nFamily }, { "model", s.nModel }, { "stepping", s.nStepping } };
    }
    return { { "line", processor.strLine }, { "vendor", processor.strVendor }, { "brand", processor.strBrand },
        { "maker", processor.strMaker }, { "name", processor.strName }, { "code_name", processor.strCodeName },
        { "signature", signature }, { "features", processor.features }, { "sse_enabled", processor.bSseEnabled != 0 },
        { "logical_count", processor.nLogicalCount }, { "multiplier", Measured(processor.dMultiplier) } };
}

Json ClockJson(const ClockRecord& clock)
{
    // An empty optional and a stored 0 both end as null, because a value that is present still
    // goes through Measured.
    const auto optional = [](const std::optional<double>& value) { return value ? Measured(*value) : Json(nullptr); };
    return { { "report_method", clock.reportMethod == ClockMethod::Counter ? "counter" : "instruction_loop" },
        { "report_mhz", Measured(clock.dReportMHz) }, { "counter_mhz", optional(clock.counterMHz) },
        { "instruction_loop_mhz", optional(clock.instructionLoopMHz) },
        { "clk_unit", ClockUnitText(clock.reportMethod) } };
}

Json LevelJson(const LevelRecord& level, double reportMHz)
{
    Json latencyNs = nullptr;
    // Clocks divided by MHz give microseconds, so the factor 1000 makes nanoseconds: 4 clocks at
    // 4000 MHz are 4 * 1000 / 4000 = 1 ns. Without a latency or a clock rate the result stays
    // null, which also keeps the division away from 0.
    if (level.dLatencyClk > 0.0 && reportMHz > 0.0)
        latencyNs = level.dLatencyClk * 1000.0 / reportMHz;
    // 0 ways means that no associativity is known or that it does not apply, as for the memory
    // level, and is written as null.
    return { { "level", level.strLevel }, { "label", level.strLabel }, { "size_kb", level.nSizeKB },
        { "ways", level.nWays != 0 ? Json(level.nWays) : Json(nullptr) }, { "probe_size_kb", level.nProbeKB },
        { "latency_clk", Measured(level.dLatencyClk) }, { "latency_ns", latencyNs },
        { "bandwidth_mb_per_s", Measured(level.dBandwidthMBs) } };
}

Json SystemJson(const SystemRecord& system)
{
    // The two caches differ only in the unit of their size, KB or kuops, so the caller passes the
    // name of the size member.
    const auto instructionCache = [](const std::optional<InstructionCacheRecord>& cache, const char* sizeKey) {
        if (!cache)
            return Json(nullptr);
        return Json { { sizeKey, cache->nSize }, { "ways", cache->nWays } };
    };
    Json levels = Json::array();
    // The levels share the clock rate of the report, so their nanoseconds are consistent with the
    // report_mhz written in the clock section.
    for (const LevelRecord& level : system.levels)
        levels.push_back(LevelJson(level, system.clock.dReportMHz));
    // Core and package numbers start at 0, so only a negative number stands for unknown. Measured
    // would wrongly turn core 0 into null.
    const auto known = [](int value) { return value >= 0 ? Json(value) : Json(nullptr); };
    Json allowed = Json::array();
    for (const ProcessorPlaceRecord& place : system.allowedProcessors)
        allowed.push_back(
            { { "processor", place.nProcessor }, { "core", known(place.nCore) }, { "package", known(place.nPackage) },
                { "smt_siblings", place.siblings }, { "core_kind", TextOrNull(place.strCoreKind) } });
    return { { "report_text", system.strReportText },
        { "os", { { "text", system.strOS }, { "version", system.strOSVersion } } },
        { "processor_count", system.nProcessorCount },
        { "online_processor_count",
            system.nOnlineProcessorCount > 0 ? Json(system.nOnlineProcessorCount) : Json(nullptr) },
        { "memory_mb", system.nMemoryMB }, { "processor", ProcessorJson(system.processor) },
        { "clock", ClockJson(system.clock) }, { "l1_code_cache", instructionCache(system.l1Code, "size_kb") },
        { "l1_trace_cache", instructionCache(system.l1Trace, "size_kuops") }, { "levels", levels },
        { "allowed_processors", allowed } };
}

Json EnvironmentJson(const EnvironmentRecord& environment)
{
    return { { "kernel", environment.strKernel }, { "distribution", TextOrNull(environment.strDistribution) },
        { "hypervisor",
            { { "present", environment.bHypervisor != 0 },
                { "vendor", TextOrNull(environment.strHypervisorVendor) } } },
        { "transparent_hugepages", TextOrNull(environment.strTransparentHugePages) },
        { "cpu_governor", TextOrNull(environment.strCpuGovernor) },
        { "load_average_before", LoadJson(environment.loadBefore) },
        { "load_average_after", LoadJson(environment.loadAfter) } };
}

Json LibraryJson(const LibraryRecord& library)
{
    // The member "library" is still written, with null as its value, when no library was bound.
    if (!library.bBound)
        return nullptr;
    return { { "path", library.strPath }, { "version_text", library.strVersionText },
        { "unit_mask", library.dwUnitStates }, { "units", UnitNames(library.dwUnitStates) } };
}

// The line as it stands in the log, without the line break before it.
std::string LoggedLine(const std::string& line)
{
    std::string text = line;
    // Only leading breaks go: "\r\nabc" becomes "abc", while breaks further on stay. A line of
    // nothing but breaks becomes empty.
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n'))
        text.erase(0, 1);
    return text;
}

const char* SampleStatusName(SampleStatus status)
{
    // ReadCondition in result_summary.cpp keeps only samples whose status is "complete", so these
    // spellings are part of the format.
    switch (status) {
    case SampleStatus::Stopped:
        return "stopped";
    case SampleStatus::Refused:
        return "refused";
    case SampleStatus::Complete:
        break;
    }
    return "complete";
}

Json ConditionJson(const ConditionResult& result)
{
    const TestCondition& c = result.condition;
    const SampleStatistics& speed = result.speed;
    Json samples = Json::array();
    // The statistics and their outliers' indexes are of the complete samples only.
    std::size_t complete = 0;
    // complete is the index of the current sample among the complete ones and moves on only after
    // the lookup. With the statuses complete, stopped, complete and an outlier index of 1, the
    // third sample is marked, although its position in the list is 2.
    for (const BenchSample& sample : result.samples) {
        const bool bComplete = sample.status == SampleStatus::Complete;
        const bool outlier
            = bComplete && std::find(speed.outliers.begin(), speed.outliers.end(), complete) != speed.outliers.end();
        if (bComplete)
            ++complete;
        samples.push_back({ { "speed_x", sample.dRealTimeMultiple }, { "measured_seconds", sample.dSeconds },
            { "outlier", outlier }, { "status", SampleStatusName(sample.status) } });
    }
    Json confidence = nullptr;
    if (speed.confidence95)
        confidence = { { "low", speed.confidence95->dLow }, { "high", speed.confidence95->dHigh } };
    // Each unit under the name --units takes.
    Json settings = Json::object();
    // pCondition is a pointer to the member of TestCondition that holds the unit's switch.
    // ReadCondition walks the same table and demands each of these names as true or false.
    for (const UnitInfo& unit : kUnits)
        settings[unit.szOptionName] = c.*unit.pCondition != 0;
    settings["psy"] = c.bUsePsy != 0;
    settings["loop"] = c.bLoopMode != 0;
    settings["cpus"] = c.nCpuCount;
    // "outliers" is only their number; which samples they are is told by the "outlier" flag of
    // each sample.
    return { { "settings", settings }, { "samples", samples }, { "complete_samples", result.CompleteSamples() },
        { "minimum_x", result.speed.dMinimum }, { "median_x", result.speed.dMedian },
        { "maximum_x", result.speed.dMaximum }, { "relative_spread", result.speed.dRelativeSpread },
        { "mean_x", speed.dMean },
        { "standard_deviation_x", speed.standardDeviation ? Json(*speed.standardDeviation) : Json(nullptr) },
        { "confidence_95_x", confidence }, { "outliers", speed.outliers.size() },
        { "result_text", LoggedLine(result.strResultLine) } };
}

Json ScalingJson(const ScalingRow& row)
{
    // Unlike the helper in ClockJson, this one keeps a stored 0 as 0; only an empty optional
    // becomes null.
    const auto optional = [](const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); };
    return { { "processors", row.nProcessors }, { "speed_x", row.dSpeed }, { "speed_up", optional(row.speedUp) },
        { "efficiency", optional(row.efficiency) } };
}

Json SweepJson(const SweepRecord& sweep)
{
    Json points = Json::array();
    for (const SweepPointRecord& point : sweep.points)
        points.push_back({ { "size_kb", point.nSizeKB }, { "latency_clk", Measured(point.dLatencyClk) },
            { "latency_ns", Measured(point.dLatencyNs) }, { "bandwidth_mb_per_s", Measured(point.dBandwidthMBs) } });
    // A sweep counts as stopped when it holds fewer points than planned, for example 25 points of
    // 40 planned sizes.
    return { { "points_per_octave", sweep.nPointsPerOctave }, { "cap_kb", sweep.qwCapKB },
        { "planned_sizes", sweep.nPlannedSizes },
        { "stopped", sweep.points.size() < static_cast<std::size_t>(sweep.nPlannedSizes) },
        { "range_kb",
            sweep.rangeKB ? Json { { "min", sweep.rangeKB->first }, { "max", sweep.rangeKB->second } }
                          : Json(nullptr) },
        { "bandwidth_processors", sweep.bandwidthProcessors }, { "points", points } };
}

} // namespace

std::string ClockUnitText(ClockMethod method)
{
    if (method == ClockMethod::Counter)
        return "latency_clk counts time-stamp counter ticks at report_mhz, the counter's rate; where the counter "
               "runs at a constant rate these are not core clocks (instruction_loop_mhz measures the cores)";
    return "latency_clk counts core clocks at report_mhz, measured with a chain of dependent register XORs";
}

std::string ResultDocumentText(const RunRecord& record)
{
    // Explicit arrays, so that a run without conditions or scaling rows writes []. The reader's
    // Array refuses null for "conditions".
    Json conditions = Json::array();
    for (const ConditionResult& result : record.conditions)
        conditions.push_back(ConditionJson(result));
    Json scaling = Json::array();
    for (const ScalingRow& row : record.scaling)
        scaling.push_back(ScalingJson(row));
    Json document = { { "format", kResultFormat }, { "format_version", kResultFormatVersion },
        { "program", ProgramJson(record.program) }, { "system", SystemJson(record.system) },
        { "environment", EnvironmentJson(record.environment) }, { "library", LibraryJson(record.library) },
        { "run", { { "repeat", record.nRepeat }, { "pause_ms", record.nPauseMilliseconds } } },
        { "conditions", conditions }, { "scaling", scaling },
        { "noise", { { "noisy", record.noise.IsNoisy() }, { "reasons", record.noise.reasons } } } };
    // This member is absent, not null, in a run without a sweep; ReadSummary tests for its
    // presence.
    if (record.sweep)
        document["memory_sweep"] = SweepJson(*record.sweep);
    // Texts that are not UTF-8 (a library's version text) are replaced rather than refused.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace ravelin
