/*
 * Checks the processor part of the report: the processor line, the identification lines, the
 * feature list, the cache lines and the rounding of measured figures. Each test fills a
 * CSystemInfo by hand and mostly compares the complete text, so an added or missing line, blank or
 * CRLF fails. Fields left at their defaults must produce no line, which lets a test look at one
 * part alone.
 */
#include "report/processor_report.h"

#include <gtest/gtest.h>

namespace ravelin {
namespace {

// AppendProcessorLines both appends to a string and returns short texts; this keeps the two
// results of one call together.
struct Lines {
    std::string report;
    ProcessorTexts texts;
};

Lines Describe(const CSystemInfo& info, const MeasuredFigures& figures, int cpuCount, ProcessorChecks checks = {})
{
    Lines lines;
    lines.texts = AppendProcessorLines(lines.report, info, figures, cpuCount, checks);
    return lines;
}

// The other figures keep their defaults, so no measurement suffix appears beside a cache.
MeasuredFigures Clock(float mhz)
{
    MeasuredFigures figures;
    figures.fClockMHz = mhz;
    return figures;
}

TEST(ProcessorReportTest, ProcessorLineNameClockAndRatio)
{
    // The first number in parentheses is the clock divided by the ratio: 1002.3 / 7.5 = 133.6. The
    // short text leaves out the maker, and the processor count is shown when it is above one.
    CSystemInfo p3;
    p3.m_strMaker = "Intel";
    p3.m_strName = "Pentium III";
    p3.m_strCodeName = "Coppermine";
    p3.m_fMultiplier = 7.5f;
    const Lines dual = Describe(p3, Clock(1002.3f), 2);
    EXPECT_EQ(dual.report, "[CPU] Intel Pentium III (Coppermine) * 2 / 1002.3MHz (133.6 * 7.5)\r\n");
    EXPECT_EQ(dual.texts.strCpu, "Pentium III (Coppermine) * 2");
    EXPECT_EQ(dual.texts.strClock, "1002.3MHz");

    struct Case {
        float clock;
        float ratio;
        const char* expected;
    };
    // 166.2 / 1.75 gives 95.0, and the ratio keeps its second decimal where it has one. A ratio of
    // 0 drops the parentheses. A clock of 1.0 counts as not measured, like 0, and then the ratio
    // is not shown either.
    const Case cases[] = {
        { 166.2f, 1.75f, "[CPU] Intel Pentium III (Coppermine) / 166.2MHz (95.0 * 1.75)\r\n" },
        { 250.0f, 2.5f, "[CPU] Intel Pentium III (Coppermine) / 250.0MHz (100.0 * 2.5)\r\n" },
        { 250.0f, 0.0f, "[CPU] Intel Pentium III (Coppermine) / 250.0MHz\r\n" },
        { 1.0f, 7.5f, "[CPU] Intel Pentium III (Coppermine) / ? MHz\r\n" },
        { 0.0f, 7.5f, "[CPU] Intel Pentium III (Coppermine) / ? MHz\r\n" },
    };
    for (const Case& c : cases) {
        p3.m_fMultiplier = c.ratio;
        EXPECT_EQ(Describe(p3, Clock(c.clock), 1).report, c.expected);
    }
    EXPECT_EQ(Describe(p3, Clock(0.0f), 1).texts.strClock, "? MHz");
}

TEST(ProcessorReportTest, BrandOrUnknownWhenThereIsNoName)
{
    CSystemInfo branded;
    branded.m_strVendor = "GenuineIntel";
    branded.m_strBrand = "Intel(R) Xeon(R) CPU";
    branded.m_nFamily = 6;
    branded.m_nModel = 15;
    branded.m_nStepping = 11;
    branded.m_nModelEx = 0;
    const Lines lines = Describe(branded, Clock(2400.0f), 8, { 1, 1 });
    // Without a name the brand takes its place in the first line and is still listed below. The
    // slashed line ends with family 6, model 15 and stepping 11.
    EXPECT_EQ(lines.report,
        "[CPU] Intel(R) Xeon(R) CPU * 8 / 2400.0MHz\r\n"
        " GenuineIntel\r\n"
        " Intel(R) Xeon(R) CPU\r\n"
        " 0/0/0/6/15/11\r\n");
    EXPECT_EQ(lines.texts.strCpu, "Intel(R) Xeon(R) CPU * 8");

    // With nothing known, the report says "Unknown CPU" but the short text only "Unknown".
    const Lines empty = Describe(CSystemInfo {}, MeasuredFigures {}, 4);
    EXPECT_EQ(empty.report, "[CPU] Unknown CPU * 4 / ? MHz\r\n");
    EXPECT_EQ(empty.texts.strCpu, "Unknown * 4");
}

TEST(ProcessorReportTest, ProcessorWithoutCpuidKeepsTheMakersBlank)
{
    CSystemInfo i386;
    i386.m_strName = "386?";
    // The maker is empty, yet the blank after it stays, hence two blanks before the name.
    EXPECT_EQ(Describe(i386, MeasuredFigures {}, 1).report, "[CPU]  386? / ? MHz\r\n");
}

TEST(ProcessorReportTest, FeatureFlagsInTheirOrder)
{
    CSystemInfo info;
    // Bit 25 brings both MMXE and SSE, so MMXE appears although extended bit 22 is clear. The list
    // has its own order: 3DN, bit 31, comes before 3DNE, bit 30.
    info.m_dwFeatures
        = (1u << 0) | (1u << 4) | (1u << 5) | (1u << 15) | (1u << 23) | (1u << 25) | (1u << 26) | (1u << 28);
    info.m_dwExtFeatures = (1u << 30) | (1u << 31);
    info.m_nLogicalCount = 2;
    EXPECT_EQ(FeatureList(info), " FPU TSC MSR CMOV MMX MMXE SSE SSE2 3DN 3DNE HT(2)");

    CSystemInfo athlon;
    athlon.m_dwFeatures = 1u << 23;
    athlon.m_dwExtFeatures = (1u << 22) | (1u << 31);
    athlon.m_nLogicalCount = 1;
    EXPECT_EQ(FeatureList(athlon), " MMX MMXE 3DN");
    athlon.m_dwFeatures |= 1u << 28;
    EXPECT_EQ(FeatureList(athlon), " MMX MMXE 3DN") << "one logical processor shows no HT";
    EXPECT_EQ(FeatureList(CSystemInfo {}), "");
}

TEST(ProcessorReportTest, EachFeatureBitAloneShowsOnlyItsName)
{
    struct Case {
        std::uint32_t dwFeatures; // leaf 1 EDX
        std::uint32_t dwExtFeatures; // leaf 0x80000001 EDX
        const char* expected;
    };
    // MMXE has two sources, extended bit 22 and leaf 1 bit 25; the second also gives SSE.
    const Case cases[] = {
        { 1u << 0, 0, " FPU" },
        { 1u << 4, 0, " TSC" },
        { 1u << 5, 0, " MSR" },
        { 1u << 15, 0, " CMOV" },
        { 1u << 23, 0, " MMX" },
        { 0, 1u << 22, " MMXE" },
        { 1u << 25, 0, " MMXE SSE" },
        { 1u << 26, 0, " SSE2" },
        { 0, 1u << 31, " 3DN" },
        { 0, 1u << 30, " 3DNE" },
        { 1u << 28, 0, " HT(4)" },
        // Bits the list does not name: PAE, self-snoop, the extended leaf's SYSCALL.
        { (1u << 6) | (1u << 27), 1u << 11, "" },
    };
    for (const Case& c : cases) {
        CSystemInfo info;
        info.m_dwFeatures = c.dwFeatures;
        info.m_dwExtFeatures = c.dwExtFeatures;
        // Set in each row, so a row without bit 28 also shows that the count alone does not print
        // HT.
        info.m_nLogicalCount = 4;
        EXPECT_EQ(FeatureList(info), c.expected) << std::hex << c.dwFeatures << " " << c.dwExtFeatures;
    }
}

TEST(ProcessorReportTest, CacheLinesLabelsAndSuffixes)
{
    // With neither a code nor a trace cache the L1 line is labelled L1Cache; beside one of them,
    // as in the cases below, the same figure is labelled L1DataCache.
    CSystemInfo unified;
    unified.m_nL1DataKB = 8;
    EXPECT_EQ(Describe(unified, MeasuredFigures {}, 1).report, "[CPU] Unknown CPU / ? MHz\r\n L1Cache      8KB\r\n");
    unified.m_nL1DataWays = 4;
    EXPECT_EQ(
        Describe(unified, MeasuredFigures {}, 1).report, "[CPU] Unknown CPU / ? MHz\r\n L1Cache      8KB, 4Way\r\n");

    CSystemInfo p4;
    p4.m_nTraceKuops = 12;
    p4.m_nTraceWays = 8;
    p4.m_nL1DataKB = 8;
    p4.m_nL1DataWays = 4;
    p4.m_nL2KB = 512;
    p4.m_nL2Ways = 8;
    p4.m_nL3KB = 2048;
    p4.m_nL3Ways = 8;
    // Latency is rounded to whole clocks, and a zero result is left out: L2's 0.4 prints nothing,
    // L3's 0.5 prints 1clk. Bandwidth keeps two decimals, so 12345.678 becomes 12345.68.
    MeasuredFigures figures;
    figures.fL1Bandwidth = 12345.678f;
    figures.fL1Latency = 2.0f;
    figures.fL2Latency = 0.4f;
    figures.fL3Bandwidth = 3000.0f;
    figures.fL3Latency = 0.5f;
    EXPECT_EQ(Describe(p4, figures, 1).report,
        "[CPU] Unknown CPU / ? MHz\r\n"
        " L1TraceCache 12Kuop, 8Way\r\n"
        " L1DataCache  8KB, 4Way, 12345.68MB/s, 2clk\r\n"
        " L2Cache      512KB, 8Way\r\n"
        " L3Cache      2048KB, 8Way, 3000.00MB/s, 1clk\r\n");

    CSystemInfo athlon;
    athlon.m_nL1CodeKB = 64;
    athlon.m_nL1CodeWays = 2;
    athlon.m_nL1DataKB = 64;
    athlon.m_nL1DataWays = 2;
    EXPECT_EQ(Describe(athlon, MeasuredFigures {}, 1).report,
        "[CPU] Unknown CPU / ? MHz\r\n L1CodeCache  64KB, 2Way\r\n L1DataCache  64KB, 2Way\r\n");
}

TEST(ProcessorReportTest, SuffixAndMemorySize)
{
    EXPECT_EQ(MeasurementSuffix(0.0f, 0.4f), "");
    EXPECT_EQ(MeasurementSuffix(0.0f, 0.5f), ", 1clk");
    EXPECT_EQ(MeasurementSuffix(812.5f, 0.0f), ", 812.50MB/s");
    EXPECT_EQ(MeasurementSuffix(812.5f, 150.49f), ", 812.50MB/s, 150clk");

    const std::uint64_t mb = 1u << 20;
    // The expected sizes are multiples of 4 MB: 130 becomes 132, 127 becomes 128, and one byte
    // less than 256 MB is still 256. The last case, 16384 - 300 = 16084, is 4021 * 4 already and
    // stays.
    EXPECT_EQ(MemorySizeMB(130 * mb), 132);
    EXPECT_EQ(MemorySizeMB(127 * mb), 128);
    EXPECT_EQ(MemorySizeMB(256 * mb), 256);
    EXPECT_EQ(MemorySizeMB(256 * mb - 1), 256);
    EXPECT_EQ(MemorySizeMB(16ull * 1024 * mb - 300 * mb), 16084);
}

} // namespace
} // namespace ravelin
