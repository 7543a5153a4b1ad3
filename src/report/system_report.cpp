#include "report/system_report.h"

#include "bench/units.h"
#include "cpu/cpu_features.h"
#include "report/os_text.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {

void BuildSystemReport(const SystemReportSources& sources, CBenchDlgFields& dialog)
{
    const CSystemInfo& info = sources.sysInfo;
    std::string& report = dialog.m_strReport;
    report.clear();

    const LocalTime now = sources.facts.Now();
    report += "--- " + LoadString(kStrAppName) + " " + LoadString(kStrAppVersion)
        + FormatText(
            " [%d/%02d/%02d %d:%02d:%02d]", now.nYear, now.nMonth, now.nDay, now.nHour, now.nMinute, now.nSecond)
        + " ---\r\n";

    const OsTexts os = DescribeOperatingSystem(sources.facts.Version());
    dialog.m_strOS = os.strOS;
    report += "[OS] " + os.strOS + " (" + os.strVersion + ")\r\n";

    if ((info.m_dwFeatures & kFeatureSse) != 0 && sources.checks.bSseEnabled == 0)
        report.append(" ").append(LoadString(kStrNoSseSupport)).append("\r\n");

    const int cpuCount = sources.facts.ProcessorCount();
    dialog.m_nCpuCount = cpuCount;
    dialog.m_nUseCpu = cpuCount;
    const ProcessorTexts processor = AppendProcessorLines(report, info, sources.figures, cpuCount, sources.checks);
    dialog.m_strCpu = processor.strCpu;
    dialog.m_strClock = processor.strClock;

    report.append(" ")
        .append(FormatText("Memory       %dMB", MemorySizeMB(sources.facts.TotalMemoryBytes())))
        .append(MeasurementSuffix(sources.figures.fMemBandwidth, sources.figures.fMemLatency))
        .append("\r\n");

    const CEncoderLib& lib = sources.encoderLib;
    std::uint32_t unitStates = 0;
    if (lib.IsBound())
        lib.m_pfnGetUnitStates(&unitStates);
    dialog.m_dwUnitStates = unitStates;
    dialog.m_strUnits.clear();
    for (const UnitInfo& unit : kUnits) {
        const bool offered = (unitStates & unit.dwMask) != 0;
        if (offered)
            dialog.m_strUnits += unit.szReportName;
        dialog.*unit.pField = offered ? 1 : 0;
    }

    report += "[DLL] ";
    if (lib.IsBound()) {
        dialog.m_strDllVersion = ReadVersionText(lib.m_pfnGetVersion);
        report += "LUMO DLL " + dialog.m_strDllVersion;
    } else {
        dialog.m_strDllVersion = LoadString(kStrNotFound);
        report += dialog.m_strDllVersion;
    }
    dialog.m_strLog += report;
}

} // namespace ravelin
