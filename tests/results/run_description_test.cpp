/*
 * Checks that DescribeRun turns a system check, its printed report and the machine's facts into a
 * RunRecord with the right fields. The fixture fills the inputs with fixed values and builds the
 * report from them once, in its constructor. A test may then change an input or the report and
 * call Describe() again, which shows where a field is taken from. Language and locale are
 * process-wide, so they are set before the report is built and put back afterwards.
 */
#include "results/run_description.h"

#include <gtest/gtest.h>

#include "cpu/cpu_features.h"
#include "measure/system_check.h"
#include "platform/recorded_cpuid_source.h"
#include "report/fake_system_facts.h"
#include "report/system_report.h"
#include "support/fake_environment_facts.h"
#include "text/strings.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

// A two-processor Pentium 4 with a trace cache under a hypervisor; the report is built from the
// same facts the description reads.
class RunDescriptionTest : public ::testing::Test {
protected:
    RunDescriptionTest()
    {
        SetProcessLanguageForTesting(Language::English);
        PinThreadLocale();
        m_facts.m_version = { kPlatformLinux, 0, 0, 0, "", "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm)" };
        m_facts.m_nProcessors = 2;
        // 130 MiB is expected back as 132 MB, which tells the report's rounded size from the plain
        // figure.
        m_facts.m_qwMemoryBytes = 130ull << 20;
        m_facts.m_now = { 2026, 3, 7, 9, 5, 3, 60 };
        m_environment.m_strHugePages = "madvise";
        m_cpuid.SetLeaf(0, { 2, 0, 0, 0 });
        // EAX 0xf27 reads as family 15, model 2, stepping 7, as in sysInfo below; bit 31 of ECX
        // says that a hypervisor is present.
        m_cpuid.SetLeaf(1, { 0xf27, 0, 0x80000000u, 0 });
        // The vendor name lies in EBX, ECX and EDX, lowest byte first: KVMK, VMKV, then M and
        // three zero bytes, which the expected name leaves out.
        m_cpuid.SetLeaf(0x40000000, { 0x40000001, 0x4b4d564b, 0x564b4d56, 0x0000004d });

        CSystemInfo& info = m_check.sysInfo;
        info.m_strVendor = "GenuineIntel";
        info.m_strMaker = "Intel";
        info.m_strName = "Pentium 4";
        info.m_strCodeName = "Northwood";
        info.m_nFamily = 15;
        info.m_nModel = 2;
        info.m_nStepping = 7;
        info.m_dwFeatures = kFeatureTsc | kFeatureMmx | kFeatureSse | kFeatureSse2 | 1u;
        info.m_nTraceKuops = 12;
        info.m_nTraceWays = 8;
        info.m_nL1DataKB = 8;
        info.m_nL1DataWays = 4;
        info.m_nL2KB = 512;
        info.m_nL2Ways = 8;
        info.m_fMultiplier = 13.0f;
        m_check.figures.fClockMHz = 2600.0f;
        m_check.figures.fL1Latency = 2.2f;
        m_check.figures.fL1Bandwidth = 41000.5f;
        m_check.figures.fL2Latency = 18.4f;
        m_check.figures.fMemLatency = 390.0f;
        m_check.figures.fMemBandwidth = 2048.25f;

        m_report = BuildSystemReport({ info, m_check.figures, { 1, 1 }, ReadLibraryIdentity(m_library), m_facts });
    }
    ~RunDescriptionTest() override
    {
        SetProcessLanguageForTesting(LanguageFromEnvironment());
        PinThreadLocale();
    }

    // Without an argument the loop's clock counts as not measured. Changing m_facts or m_check
    // between calls does not rebuild m_report.
    RunRecord Describe(std::optional<float> loopClock = std::nullopt)
    {
        return DescribeRun({ m_check, m_report, loopClock, m_facts, m_environment, m_cpuid });
    }

    SystemCheckRecord m_check;
    CEncoderLib m_library;
    SystemReport m_report;
    testing::FakeSystemFacts m_facts;
    testing::FakeEnvironmentFacts m_environment;
    CRecordedCpuidSource m_cpuid;
};

// The local time carries its offset from UTC, so that two machines' times can be set in order.
TEST_F(RunDescriptionTest, TheLocalTimeCarriesItsUtcOffset)
{
    // For -330, division gives -5 hours and a remainder of -30, yet the sign must appear just
    // once: -05:30. The clock digits stay put, since the time is already local.
    const std::pair<int, const char*> cases[]
        = { { 0, "+00:00" }, { 60, "+01:00" }, { -330, "-05:30" }, { 345, "+05:45" } };
    for (const auto& [minutes, suffix] : cases) {
        m_facts.m_now.nUtcOffsetMinutes = minutes;
        EXPECT_EQ(Describe().program.strLocalTime, std::string("2026-03-07 09:05:03") + suffix) << minutes;
    }
}

TEST_F(RunDescriptionTest, TheReportsFieldsWithTheirProbeSizes)
{
    const RunRecord record = Describe();
    EXPECT_EQ(record.program.strName, "Ravelin");
    EXPECT_EQ(record.program.strVersion, "1.28");
    EXPECT_EQ(record.program.strLocalTime, "2026-03-07 09:05:03+01:00");
    EXPECT_EQ(record.program.strTimerMethod, TimerMethodName(g_nTimerMethod));

    const SystemRecord& system = record.system;
    EXPECT_EQ(system.strReportText.find('\r'), std::string::npos);
    // rfind from position 0 can match only at the start, so this tests for a prefix. The hour is
    // unpadded here, unlike in strLocalTime.
    EXPECT_EQ(system.strReportText.rfind("--- Ravelin 1.28 [2026/03/07 9:05:03] ---\n[OS] ", 0), 0u);
    EXPECT_EQ(system.strOS, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(system.strOSVersion, "6.1.0-18-amd64");
    EXPECT_EQ(system.nProcessorCount, 2);
    EXPECT_EQ(system.nMemoryMB, 132);
    EXPECT_EQ(system.processor.strLine, "Intel Pentium 4 (Northwood) * 2 / 2600.0MHz (200.0 * 13.0)");
    ASSERT_TRUE(system.processor.signature);
    EXPECT_EQ(system.processor.signature->nFamily, 15);
    EXPECT_EQ(system.processor.features, (std::vector<std::string> { "FPU", "TSC", "MMX", "MMXE", "SSE", "SSE2" }));
    EXPECT_EQ(system.processor.bSseEnabled, 1);
    EXPECT_EQ(system.processor.dMultiplier, 13.0);
    ASSERT_TRUE(system.l1Trace);
    // Counted in thousands of micro-operations, not KB; with a trace cache no L1 code cache is
    // expected.
    EXPECT_EQ(system.l1Trace->nSize, 12);
    EXPECT_FALSE(system.l1Code);

    const SystemCheckProbeSizes probes = ProbeSizesKB(m_check.sysInfo, m_facts.m_qwMemoryBytes);
    ASSERT_EQ(system.levels.size(), 3u) << "no L3: the report has no line for it";
    struct Expected {
        const char* level;
        const char* label;
        int sizeKB;
        int probeKB;
        double latency;
        double bandwidth;
    };
    // The L2 bandwidth was never set in the fixture, hence 0.0. The memory row starts from the
    // rounded 132 MB, not from 130.
    const Expected expected[] = {
        { "L1", "L1DataCache", 8, static_cast<int>(probes.qwL1KB), 2.2, 41000.5 },
        { "L2", "L2Cache", 512, static_cast<int>(probes.qwL2KB), 18.4, 0.0 },
        { "memory", "Memory", 132 * 1024, static_cast<int>(probes.qwMemoryKB), 390.0, 2048.25 },
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(system.levels[i].strLevel, expected[i].level);
        EXPECT_EQ(system.levels[i].strLabel, expected[i].label);
        EXPECT_EQ(system.levels[i].nSizeKB, expected[i].sizeKB);
        EXPECT_EQ(system.levels[i].nProbeKB, expected[i].probeKB);
        EXPECT_GT(system.levels[i].nProbeKB, 0);
        // Exact equality is meant: 2.2f merely widened to double is about 2.20000005 and would
        // fail against 2.2, so the record must hold the decimal figure.
        EXPECT_EQ(system.levels[i].dLatencyClk, expected[i].latency);
        EXPECT_EQ(system.levels[i].dBandwidthMBs, expected[i].bandwidth);
    }

    EXPECT_EQ(record.environment.strKernel, "6.1.0-18-amd64");
    EXPECT_EQ(record.environment.strDistribution, "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(record.environment.bHypervisor, 1);
    EXPECT_EQ(record.environment.strHypervisorVendor, "KVMKVMKVM");
    EXPECT_EQ(record.environment.strTransparentHugePages, "madvise");
    EXPECT_EQ(record.environment.strCpuGovernor, "");
    EXPECT_EQ(record.library.bBound, 0);
}

// The library part is the library the report named, its path shown as outside text is.
TEST_F(RunDescriptionTest, TheLibraryIsTheOneTheReportNamed)
{
    // m_library stays unbound, so a bound result can only have come from the report.
    m_report.library = { true, "/opt/e\x1b[2Jngine.so", "engine 2.0", MPGE_UNIT_MMX | MPGE_UNIT_SSE };
    const LibraryRecord library = Describe().library;
    EXPECT_EQ(library.bBound, 1);
    // The escape byte 0x1b becomes U+FFFD, three bytes in UTF-8; the harmless rest of the terminal
    // sequence, [2J, stays as text.
    EXPECT_EQ(library.strPath, "/opt/e\xEF\xBF\xBD[2Jngine.so");
    EXPECT_EQ(library.strVersionText, "engine 2.0");
    EXPECT_EQ(library.dwUnitStates, MPGE_UNIT_MMX | MPGE_UNIT_SSE);
}

TEST_F(RunDescriptionTest, TheClockBothWays)
{
    const ClockRecord counter = Describe(3447.5f).system.clock;
    EXPECT_EQ(counter.reportMethod, ClockMethod::Counter);
    EXPECT_EQ(counter.dReportMHz, 2600.0);
    EXPECT_EQ(counter.counterMHz, 2600.0);
    EXPECT_EQ(counter.instructionLoopMHz, 3447.5);

    EXPECT_FALSE(Describe().system.clock.instructionLoopMHz) << "not measured";

    // Without a time-stamp counter the report's own clock is the loop's.
    m_check.sysInfo.m_dwFeatures &= ~kFeatureTsc;
    // No loop clock is passed, yet 2600 appears as the loop's: it is the report's figure, filed
    // under the other method once the feature bit is gone.
    const ClockRecord loop = Describe().system.clock;
    EXPECT_EQ(loop.reportMethod, ClockMethod::InstructionLoop);
    EXPECT_FALSE(loop.counterMHz);
    EXPECT_EQ(loop.instructionLoopMHz, 2600.0);
}

} // namespace
} // namespace ravelin
