/*
 * Gathers what is known about a finished run into a RunRecord, the type ResultDocumentText writes
 * out. DescribeRun is the entry: it takes the system check, the report, the CPUID source and the
 * operating system's facts from its sources and hands parts of them to the Describe helpers. The
 * processor line and the report's time are taken from the report's text and not worked out again,
 * so they depend on its layout. The memory size must be set before the levels are described,
 * because DescribeLevels reads it from the half-filled SystemRecord.
 */
#include "results/run_description.h"

#include <cstdio>
#include <sstream>

#include "cpu/cpu_features.h"
#include "cpu/hypervisor.h"
#include "measure/system_check.h"
#include "platform/visible_text.h"
#include "report/os_text.h"
#include "report/processor_report.h"
#include "text/format_text.h"
#include "text/strings.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

// Turns CR LF into LF: "a\r\nb" becomes "a\nb". A CR without LF after it is kept, also at the very
// end of the text.
std::string PlainText(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain += text[i];
    return plain;
}

// The line of the report that starts with label, without the label; empty when none does.
std::string ReportLine(const std::string& report, const std::string& label)
{
    // The line ends are made plain first, as getline cuts only at LF and would leave a CR at the
    // end of the result.
    std::istringstream lines(PlainText(report));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(label, 0) == 0)
            return line.substr(label.size());
    return std::string();
}

// The report's title carries the time it was built: "--- Ravelin 1.28 [2026/3/2 9:15:00] ---".
// The title has no UTC offset, so the one in force now is added: "2026-03-02 09:15:00+01:00".
std::string ReportTime(const std::string& report, int utcOffsetMinutes)
{
    const std::size_t open = report.find(" [");
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Six converted numbers are required; a title without them gives an empty text instead of a
    // partly filled time.
    if (open == std::string::npos
        || std::sscanf(report.c_str() + open, " [%d/%d/%d %d:%d:%d]", &year, &month, &day, &hour, &minute, &second)
            != 6)
        return std::string();
    // The sign is printed on its own, because both the quotient and the remainder of a negative
    // offset would carry one. For -90 minutes this gives 90, then 90 / 60 = 1 and 90 % 60 = 30,
    // printed as "-01:30".
    const int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
    return FormatText("%04d-%02d-%02d %02d:%02d:%02d%c%02d:%02d", year, month, day, hour, minute, second,
        utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
}

// Splits at any run of white space, so there are no empty words and an empty text gives an empty
// list.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

ProcessorRecord DescribeProcessor(const CSystemInfo& info, const SystemReport& report, ICpuidSource& cpuid)
{
    ProcessorRecord processor;
    processor.strLine = ReportLine(report.strText, "[CPU] ");
    processor.strVendor = info.m_strVendor;
    processor.strBrand = info.m_strBrand;
    processor.strMaker = info.m_strMaker;
    processor.strName = info.m_strName;
    processor.strCodeName = info.m_strCodeName;
    // The family, model and stepping come from CPUID, so without it the optional stays empty and
    // the document shows null.
    if (info.IsCpuidSupported(cpuid))
        processor.signature = SignatureRecord { info.m_nFamilyEx, info.m_nModelEx, info.m_nType, info.m_nFamily,
            info.m_nModel, info.m_nStepping };
    processor.features = Words(FeatureList(info));
    processor.bSseEnabled = info.IsSseEnabled(cpuid);
    processor.nLogicalCount = info.m_nLogicalCount;
    processor.dMultiplier = FigureValue(info.m_fMultiplier);
    return processor;
}

// The probe sizes are those the system check measured with; the cap keeps them within an int.
std::vector<LevelRecord> DescribeLevels(
    const SystemCheckRecord& check, const SystemRecord& system, std::uint64_t memoryBytes)
{
    const CSystemInfo& info = check.sysInfo;
    const MeasuredFigures& figures = check.figures;
    const SystemCheckProbeSizes probes = ProbeSizesKB(info, memoryBytes);
    std::vector<LevelRecord> levels;
    // A size of 0 means the level was not found, and it is left out of the list instead of being
    // written with zeros.
    if (info.m_nL1DataKB != 0) {
        // The first level is labelled as a data cache only when a separate code or trace cache is
        // known; otherwise it is plain "L1Cache".
        const bool split = info.m_nL1CodeKB != 0 || info.m_nTraceKuops != 0;
        levels.push_back({ "L1", split ? "L1DataCache" : "L1Cache", info.m_nL1DataKB, info.m_nL1DataWays,
            static_cast<int>(probes.qwL1KB), FigureValue(figures.fL1Latency), FigureValue(figures.fL1Bandwidth) });
    }
    if (info.m_nL2KB != 0)
        levels.push_back({ "L2", "L2Cache", info.m_nL2KB, info.m_nL2Ways, static_cast<int>(probes.qwL2KB),
            FigureValue(figures.fL2Latency), FigureValue(figures.fL2Bandwidth) });
    if (info.m_nL3KB != 0)
        levels.push_back({ "L3", "L3Cache", info.m_nL3KB, info.m_nL3Ways, static_cast<int>(probes.qwL3KB),
            FigureValue(figures.fL3Latency), FigureValue(figures.fL3Bandwidth) });
    // Added on any machine, always last. The 0 stands for ways, which memory has none of.
    levels.push_back({ "memory", "Memory", system.nMemoryMB * 1024, 0, static_cast<int>(probes.qwMemoryKB),
        FigureValue(figures.fMemLatency), FigureValue(figures.fMemBandwidth) });
    return levels;
}

ClockRecord DescribeClock(const SystemCheckRecord& check, std::optional<float> instructionLoopClockMHz)
{
    ClockRecord clock;
    clock.dReportMHz = FigureValue(check.figures.fClockMHz);
    // The system check measures with the counter whenever the processor has one.
    if (check.sysInfo.m_dwFeatures & kFeatureTsc) {
        // The report's rate is then the counter's rate. The instruction loop's figure is a second,
        // separate measurement and stays empty when the caller has none.
        clock.reportMethod = ClockMethod::Counter;
        clock.counterMHz = clock.dReportMHz;
        if (instructionLoopClockMHz)
            clock.instructionLoopMHz = FigureValue(*instructionLoopClockMHz);
    } else {
        // Without a counter the report's rate itself came from the instruction loop, so the
        // separate argument is not used here.
        clock.reportMethod = ClockMethod::InstructionLoop;
        clock.instructionLoopMHz = clock.dReportMHz;
    }
    return clock;
}

} // namespace

const char* TimerMethodName(int method)
{
    // Indexed by the same method number as the table in TimerClockSource, so a new method needs an
    // entry at the same place in both and a higher bound in both tests.
    constexpr const char* kNames[] = { "PerformanceCounter", "MultimediaTimer", "TickCount", "ProcessClock" };
    // An unknown number gives an empty text and not a null pointer, so the result can be assigned
    // to a std::string.
    return method >= 0 && method < 4 ? kNames[method] : "";
}

const char* TimerClockSource(int method)
{
    constexpr const char* kClocks[] = { "CLOCK_MONOTONIC_RAW", "CLOCK_MONOTONIC", "CLOCK_MONOTONIC_COARSE", "times" };
    return method >= 0 && method < 4 ? kClocks[method] : "";
}

std::vector<ProcessorPlaceRecord> ProcessorPlaceRecords(const std::vector<AllowedProcessorRecord>& processors)
{
    std::vector<ProcessorPlaceRecord> records;
    for (const AllowedProcessorRecord& processor : processors)
        records.push_back({ processor.nProcessor, processor.nCore, processor.nPackage, processor.siblings,
            CoreKindName(processor.kind) });
    return records;
}

RunRecord DescribeRun(const RunDescriptionSources& sources)
{
    const SystemCheckRecord& check = sources.systemCheck;
    const SystemReport& report = sources.report;
    RunRecord record;

    // Filled by position. Several neighbours are texts, so two swapped entries would still
    // compile.
    record.program = { LoadString(kStrAppName), LoadString(kStrAppVersion), RAVELIN_BUILD_TYPE, g_nTimerMethod,
        TimerMethodName(g_nTimerMethod), TimerClockSource(g_nTimerMethod),
        ReportTime(report.strText, sources.facts.Now().nUtcOffsetMinutes) };

    const OsVersionRecord version = sources.facts.Version();
    SystemRecord& system = record.system;
    system.strReportText = PlainText(report.strText);
    const OsTexts os = DescribeOperatingSystem(version);
    system.strOS = os.strOS;
    system.strOSVersion = os.strVersion;
    system.nProcessorCount = report.nCpuCount;
    system.nOnlineProcessorCount = sources.facts.OnlineProcessorCount();
    // Must stay ahead of DescribeLevels below, which takes the size of the memory level from this
    // member.
    system.nMemoryMB = MemorySizeMB(sources.facts.TotalMemoryBytes());
    system.processor = DescribeProcessor(check.sysInfo, report, sources.cpuid);
    system.clock = DescribeClock(check, sources.instructionLoopClockMHz);
    const CSystemInfo& info = check.sysInfo;
    // The optional stays empty for a size of 0, and SystemJson then writes null for the cache.
    if (info.m_nL1CodeKB != 0)
        system.l1Code = InstructionCacheRecord { info.m_nL1CodeKB, info.m_nL1CodeWays };
    if (info.m_nTraceKuops != 0)
        system.l1Trace = InstructionCacheRecord { info.m_nTraceKuops, info.m_nTraceWays };
    system.levels = DescribeLevels(check, system, sources.facts.TotalMemoryBytes());
    system.allowedProcessors = ProcessorPlaceRecords(DescribeThisMachinesAllowedProcessors());

    EnvironmentRecord& environment = record.environment;
    environment.strKernel = version.strRelease;
    environment.strDistribution = version.strPrettyName;
    const HypervisorInfo hypervisor = DetectHypervisor(sources.cpuid);
    environment.bHypervisor = hypervisor.bPresent;
    environment.strHypervisorVendor = hypervisor.strVendor;
    environment.strTransparentHugePages = sources.environment.TransparentHugePages();
    environment.strCpuGovernor = sources.environment.CpuGovernor();

    // An unbound library leaves record.library as it was constructed. The version text is passed
    // on unchanged, while the file name goes through VisibleText.
    if (const LibraryIdentity& library = report.library; library.bBound)
        record.library = { 1, VisibleText(library.strFile), library.strVersion, library.dwUnitStates };
    return record;
}

} // namespace ravelin
