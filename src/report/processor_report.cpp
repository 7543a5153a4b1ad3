/*
 * Formats what is known about a processor, with its measured speeds, as the report's text lines.
 * AppendProcessorLines does the main work: it adds CRLF-ended lines to the caller's report and
 * returns short processor and clock texts separately. CheckProcessor gathers the CPUID answers
 * that it takes as an argument. Zero or empty values stand for unknown or absent, and their lines
 * or parts are left out.
 */
#include "report/processor_report.h"

#include "cpu/cpu_features.h"
#include "text/format_text.h"

namespace ravelin {
namespace {

// One flag of the feature list, in the list's order: shown when any of its bits is set in leaf 1
// EDX (m_dwFeatures) or in leaf 0x80000001 EDX (m_dwExtFeatures).
struct ReportedFeature {
    std::uint32_t dwFeatures;
    std::uint32_t dwExtFeatures;
    const char* szName;
};

// The order here is the order of output. A zero mask matches nothing, so an entry can rely on one
// word alone. A processor with SSE gets both MMXE and SSE.
constexpr ReportedFeature kReportedFeatures[] = {
    { kFeatureFpu, 0, "FPU" },
    { kFeatureTsc, 0, "TSC" },
    { kFeatureMsr, 0, "MSR" },
    { kFeatureCmov, 0, "CMOV" },
    { kFeatureMmx, 0, "MMX" },
    // SSE implies the MMX extensions; AMD flags them on their own in the extended leaf.
    { kFeatureSse, kExtFeatureMmxExtensions, "MMXE" },
    { kFeatureSse, 0, "SSE" },
    { kFeatureSse2, 0, "SSE2" },
    { 0, kExtFeature3DNow, "3DN" },
    { 0, kExtFeatureExtended3DNow, "3DNE" },
};

// Without a usable clock or multiplier only the short text is given, which also avoids dividing by
// zero.
std::string ReportClockText(float clockMHz, float multiplier)
{
    if (clockMHz <= 1.0f || multiplier <= 0.0f)
        return ShortClockText(clockMHz);
    const double clock = clockMHz;
    const double ratio = multiplier;
    // The bus clock is derived, not measured: 1400 MHz at 1.75 gives 800, printed as "1400.0MHz
    // (800.0 * 1.75)".
    const double bus = clock / ratio;
    // Ratios such as 1.75 need both decimals.
    if (static_cast<int>(ratio * 100.0) % 10 != 0)
        return FormatText("%.1fMHz (%.1f * %.2f)", clock, bus, ratio);
    return FormatText("%.1fMHz (%.1f * %.1f)", clock, bus, ratio);
}

// The data cache is named as such only when a code or trace cache is known beside it. Otherwise
// the line says plain L1Cache, without ways if they are 0.
std::string L1Label(const CSystemInfo& info)
{
    if (info.m_nL1CodeKB != 0 || info.m_nTraceKuops != 0)
        return FormatText("L1DataCache  %dKB, %dWay", info.m_nL1DataKB, info.m_nL1DataWays);
    if (info.m_nL1DataWays != 0)
        return FormatText("L1Cache      %dKB, %dWay", info.m_nL1DataKB, info.m_nL1DataWays);
    return FormatText("L1Cache      %dKB", info.m_nL1DataKB);
}

} // namespace

ProcessorChecks CheckProcessor(const CSystemInfo& info, ICpuidSource& cpuid)
{
    ProcessorChecks checks;
    checks.bCpuidSupported = info.IsCpuidSupported(cpuid);
    checks.bSseEnabled = info.IsSseEnabled(cpuid);
    return checks;
}

std::string ShortClockText(float clockMHz)
{
    // A clock of 1 MHz or less counts as not measured.
    if (clockMHz > 1.0f)
        return FormatText("%.1fMHz", static_cast<double>(clockMHz));
    return "? MHz";
}

std::string FeatureList(const CSystemInfo& info)
{
    // Every entry brings its own leading space, so the list starts with one and the caller adds
    // none.
    std::string list;
    for (const ReportedFeature& feature : kReportedFeatures)
        if ((info.m_dwFeatures & feature.dwFeatures) != 0 || (info.m_dwExtFeatures & feature.dwExtFeatures) != 0)
            list += std::string(" ") + feature.szName;
    // The flag alone is not enough: at least two logical processors must be counted as well.
    if ((info.m_dwFeatures & kFeatureHtt) != 0 && info.m_nLogicalCount >= 2)
        list += FormatText(" HT(%d)", info.m_nLogicalCount);
    return list;
}

std::string MeasurementSuffix(float bandwidth, float latency)
{
    std::string suffix;
    if (bandwidth != 0.0f)
        suffix += FormatText(", %.2fMB/s", static_cast<double>(bandwidth));
    // Rounds to whole clocks: 9.6 becomes 10, while 0.4 becomes 0 and is left out.
    const int clocks = static_cast<int>(latency + 0.5f);
    if (clocks != 0)
        suffix += FormatText(", %dclk", clocks);
    return suffix;
}

int MemorySizeMB(std::uint64_t totalBytes)
{
    // Rounds up to a multiple of 4 MB: 510 + 3 = 513, and clearing the two low bits gives 512. An
    // exact 512 stays 512.
    const std::uint64_t megabytes = (totalBytes >> 20) + 3;
    return static_cast<int>(megabytes & ~static_cast<std::uint64_t>(3));
}

// The maker is put only before a known name. The brand string stands alone.
std::string ProcessorLineName(const CSystemInfo& info)
{
    std::string name = info.m_strName;
    if (!info.m_strCodeName.empty())
        name += " (" + info.m_strCodeName + ")";
    if (!name.empty())
        return info.m_strMaker + " " + name;
    if (!info.m_strBrand.empty())
        return info.m_strBrand;
    return "Unknown CPU";
}

ProcessorTexts AppendProcessorLines(std::string& report, const CSystemInfo& info, const MeasuredFigures& figures,
    int cpuCount, const ProcessorChecks& checks)
{
    ProcessorTexts texts;
    // Two processors add " * 2" to both the report line and the returned name; a single one adds
    // nothing.
    const std::string count = cpuCount != 1 ? FormatText(" * %d", cpuCount) : std::string();
    texts.strClock = ShortClockText(figures.fClockMHz);
    const std::string clock = ReportClockText(figures.fClockMHz, info.m_fMultiplier);

    // Built again without the maker, because strCpu leaves it out while the report line includes
    // it.
    std::string name = info.m_strName;
    if (!info.m_strCodeName.empty())
        name += " (" + info.m_strCodeName + ")";
    const std::string line = ProcessorLineName(info);
    if (!name.empty())
        texts.strCpu = name;
    else if (!info.m_strBrand.empty())
        texts.strCpu = info.m_strBrand;
    else
        texts.strCpu = "Unknown";
    texts.strCpu += count;
    report += "[CPU] " + line + count + " / " + clock + "\r\n";

    if (!info.m_strVendor.empty())
        report += " " + info.m_strVendor + "\r\n";
    if (!info.m_strBrand.empty())
        report += " " + info.m_strBrand + "\r\n";
    // These CPUID numbers are printed only when the check for CPUID came back positive.
    if (checks.bCpuidSupported == 1)
        report += " "
            + FormatText("%d/%d/%d/%d/%d/%d", info.m_nFamilyEx, info.m_nModelEx, info.m_nType, info.m_nFamily,
                info.m_nModel, info.m_nStepping)
            + "\r\n";
    const std::string features = FeatureList(info);
    if (!features.empty())
        report += features + "\r\n";
    if (info.m_nL1CodeKB != 0)
        report += " " + FormatText("L1CodeCache  %dKB, %dWay", info.m_nL1CodeKB, info.m_nL1CodeWays) + "\r\n";
    if (info.m_nTraceKuops != 0)
        report += " " + FormatText("L1TraceCache %dKuop, %dWay", info.m_nTraceKuops, info.m_nTraceWays) + "\r\n";
    // The measured figures hang on the cache's line, so a cache of unknown size shows no
    // measurements either.
    if (info.m_nL1DataKB != 0)
        report += " " + L1Label(info) + MeasurementSuffix(figures.fL1Bandwidth, figures.fL1Latency) + "\r\n";
    // 256 KB, 8 ways, 1234.5 MB/s and a latency of 9.6 end the line with "256KB, 8Way,
    // 1234.50MB/s, 10clk".
    if (info.m_nL2KB != 0)
        report += " " + FormatText("L2Cache      %dKB, %dWay", info.m_nL2KB, info.m_nL2Ways)
            + MeasurementSuffix(figures.fL2Bandwidth, figures.fL2Latency) + "\r\n";
    if (info.m_nL3KB != 0)
        report += " " + FormatText("L3Cache      %dKB, %dWay", info.m_nL3KB, info.m_nL3Ways)
            + MeasurementSuffix(figures.fL3Bandwidth, figures.fL3Latency) + "\r\n";
    return texts;
}

} // namespace ravelin
