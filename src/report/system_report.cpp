/*
 * Assembles the system report as one text, from the title with the local time through the
 * operating system, processor and memory to the library. The same pass fills the separate fields
 * of SystemReport, so those texts and the report come from the same readings. ChooseAllOffered
 * later turns a finished report into run settings, relying on the library identity and processor
 * count stored here.
 */
#include "report/system_report.h"

#include "bench/units.h"
#include "cpu/cpu_features.h"
#include "report/os_text.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {

SystemReport BuildSystemReport(const SystemReportSources& sources)
{
    const CSystemInfo& info = sources.sysInfo;
    SystemReport result;
    // An alias of result.strText, so each append lands in the returned object.
    std::string& report = result.strText;

    const LocalTime now = sources.facts.Now();
    report += "--- " + LoadString(kStrAppName) + " " + LoadString(kStrAppVersion)
        + FormatText(
            " [%d/%02d/%02d %d:%02d:%02d]", now.nYear, now.nMonth, now.nDay, now.nHour, now.nMinute, now.nSecond)
        + " ---\r\n";

    const OsTexts os = DescribeOperatingSystem(sources.facts.Version());
    result.strOS = os.strOS;
    report += "[OS] " + os.strOS + " (" + os.strVersion + ")\r\n";

    // A processor that doesn't flag SSE gets no note; only flagged SSE that failed to execute
    // does.
    if ((info.m_dwFeatures & kFeatureSse) != 0 && sources.checks.bSseEnabled == 0)
        report.append(" ").append(LoadString(kStrNoSseSupport)).append("\r\n");

    const int cpuCount = sources.facts.ProcessorCount();
    result.nCpuCount = cpuCount;
    const ProcessorTexts processor = AppendProcessorLines(report, info, sources.figures, cpuCount, sources.checks);
    result.strCpu = processor.strCpu;
    result.strClock = processor.strClock;

    report.append(" ")
        .append(FormatText("Memory       %dMB", MemorySizeMB(sources.facts.TotalMemoryBytes())))
        .append(MeasurementSuffix(sources.figures.fMemBandwidth, sources.figures.fMemLatency))
        .append("\r\n");

    const LibraryIdentity& library = sources.library;
    result.library = library;
    // The names are joined without a separator, so any spacing has to be part of szReportName.
    for (const UnitInfo& unit : kUnits)
        if ((library.dwUnitStates & unit.dwMask) != 0)
            result.strUnits += unit.szReportName;

    report += "[DLL] ";
    if (library.bBound) {
        result.strDllVersion = library.strVersion;
        report += "LUMO DLL " + result.strDllVersion;
    } else {
        result.strDllVersion = LoadString(kStrNotFound);
        report += result.strDllVersion;
    }
    return result;
}

void ChooseAllOffered(RunSettings& settings, const SystemReport& report)
{
    // The mask keeps state bits outside kAllUnits from becoming chosen units.
    settings.dwUnits = report.library.dwUnitStates & kAllUnits;
    settings.nUseCpu = report.nCpuCount;
}

} // namespace ravelin
