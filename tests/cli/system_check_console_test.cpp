#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/system_check_console.h"
#include "measure/system_check.h"
#include "platform/console.h"
#include "text/strings.h"

namespace ravelin {
namespace {

class QuickProbes final : public ISystemCheckProbes {
public:
    bool m_bInterruptInL1 = false;
    bool m_bThrowInL2 = false;
    std::uint64_t m_qwFailsFrom = 0; // from this size on the buffers cannot be allocated: both probes give 0
    std::vector<std::uint64_t> m_latencySizes;
    int m_nL1KB = 32, m_nL2KB = 1024, m_nL3KB = 0;
    std::uint64_t m_nMemoryBytes = 8ull << 30;

    void IdentifyProcessor(CSystemInfo& info) override
    {
        info.m_nL1DataKB = m_nL1KB;
        info.m_nL2KB = m_nL2KB;
        info.m_nL3KB = m_nL3KB;
    }
    float MeasureClock(int) override { return 1000.0f; }
    void DetectMultiplier(CSystemInfo&) override { }
    int IsSseEnabled(const CSystemInfo&) override { return 0; }
    std::uint64_t PhysicalMemoryBytes() override { return m_nMemoryBytes; }
    float MeasureLatency(std::uint64_t size, int, float) override
    {
        m_latencySizes.push_back(size);
        if (m_bThrowInL2 && size == 128 * 1024)
            throw std::runtime_error("probe failure");
        if (m_bInterruptInL1 && size == 16 * 1024) {
            std::raise(SIGINT);
            // Standard error shows what came before the step ended.
            std::cerr << "(L1 step ends)\n";
        }
        return Fails(size) ? 0.0f : 4.0f;
    }
    float MeasureBandwidth(std::uint64_t size, int) override { return Fails(size) ? 0.0f : 100.0f; }
    bool Fails(std::uint64_t size) const { return m_qwFailsFrom > 0 && size >= m_qwFailsFrom; }
};

class SystemCheckConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { SetProcessLanguageForTesting(Language::English); }
    SystemCheckRecord m_check;
    QuickProbes m_probes;
    std::ostringstream m_out;
};

TEST_F(SystemCheckConsoleTest, PipedOutputHasOneLinePerStep)
{
    RunSystemCheckOnConsole(m_check, m_probes, m_out, false, [] { return 0; });
    // Each measuring step shows its probe size; the L3 step, with no L3 to measure, none.
    EXPECT_EQ(m_out.str(),
        "1 / 5 CPU Clock\n2 / 5 L1 Cache (16 KB)\n3 / 5 L2 Cache (128 KB)\n4 / 5 L3 Cache\n5 / 5 Memory (4 MB)\n");
}

TEST_F(SystemCheckConsoleTest, TerminalLineIsRewrittenInPlaceAndEndedAtTheClose)
{
    RunSystemCheckOnConsole(m_check, m_probes, m_out, true, [] { return 0; });
    const std::string text = m_out.str();
    EXPECT_NE(text.find("\r3 / 5 L2 Cache (128 KB) [############--------]\x1b[K"), std::string::npos);
    const std::string last = "\r5 / 5 Memory (4 MB) [####################]\x1b[K\n";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_EQ(text.find('\n'), text.size() - 1);
}

// The README's first run shows the line the check leaves on a terminal; on that machine's caches
// and memory the program draws exactly that line.
TEST_F(SystemCheckConsoleTest, TheReadmeShowsTheLastLineAsTheProgramDrawsIt)
{
    std::ifstream file(std::string(std::getenv("RAVELIN_SOURCE_DIR")) + "/README.md");
    ASSERT_TRUE(file);
    std::stringstream readme;
    readme << file.rdbuf();
    std::smatch sample;
    const std::string text = readme.str();
    ASSERT_TRUE(std::regex_search(text, sample, std::regex(R"(stays at its last step[^`]*`([^`]*)`)")));
    std::smatch machine;
    ASSERT_TRUE(std::regex_search(text, machine,
        std::regex(
            R"( L1DataCache +(\d+)KB[^\n]*\n L2Cache +(\d+)KB[^\n]*\n L3Cache +(\d+)KB[^\n]*\n Memory +(\d+)MB)")));
    m_probes.m_nL1KB = std::stoi(machine[1]);
    m_probes.m_nL2KB = std::stoi(machine[2]);
    m_probes.m_nL3KB = std::stoi(machine[3]);
    m_probes.m_nMemoryBytes = std::stoull(machine[4]) << 20;
    RunSystemCheckOnConsole(m_check, m_probes, m_out, true, [] { return 0; });
    const std::string drawn = m_out.str();
    const std::size_t lastLine = drawn.rfind('\r');
    ASSERT_NE(lastLine, std::string::npos);
    EXPECT_EQ(drawn.substr(lastLine + 1), sample[1].str() + "\x1b[K\n");
}

TEST_F(SystemCheckConsoleTest, StopShowsWaitAndSkipsLaterSteps)
{
    int calls = 0;
    RunSystemCheckOnConsole(m_check, m_probes, m_out, false, [&] { return ++calls > 2 ? 1 : 0; });
    EXPECT_EQ(m_out.str(), "1 / 5 CPU Clock\n2 / 5 L1 Cache (16 KB)\n3 / 5 L2 Cache (128 KB)\nWait\n");
    EXPECT_EQ(m_check.figures.fMemLatency, 0.0f);
}

TEST_F(SystemCheckConsoleTest, CtrlCActsAsStopAndTheRunAfterItStartsWithNoInterruptCounted)
{
    m_probes.m_bInterruptInL1 = true;
    ::testing::internal::CaptureStderr();
    RunSystemCheckOnConsole(m_check, m_out, false, m_probes);
    // "Wait" shows at the interrupt, once; the L1 step finishes and nothing after it runs.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Wait\n(L1 step ends)\n");
    EXPECT_EQ(m_probes.m_latencySizes, (std::vector<std::uint64_t> { 16 * 1024 }));
    EXPECT_EQ(m_out.str(), "1 / 5 CPU Clock\n2 / 5 L1 Cache (16 KB)\n");
    EXPECT_EQ(m_check.figures.fL1Latency, 4.0f);
    EXPECT_EQ(InterruptCount(), 0);
}

TEST_F(SystemCheckConsoleTest, CtrlCOnATerminalPutsWaitAfterTheLineThatKeepsIt)
{
    m_probes.m_bInterruptInL1 = true;
    ::testing::internal::CaptureStderr();
    RunSystemCheckOnConsole(m_check, m_out, true, m_probes);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), " Wait(L1 step ends)\n");
    const std::string last = "\r2 / 5 L1 Cache (16 KB) [########------------] Wait\x1b[K\n";
    const std::string text = m_out.str();
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
}

// The memory probe's buffer cannot be allocated (as under "ulimit -v"): its figures are gone
// from the report, and one line on standard error says which level and size could not be measured.
TEST_F(SystemCheckConsoleTest, ALevelThatCouldNotBeMeasuredIsNamed)
{
    m_probes.m_qwFailsFrom = 4ull << 20;
    ::testing::internal::CaptureStderr();
    RunSystemCheckOnConsole(m_check, m_out, false, m_probes);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
        "ravelin-cli: Memory (4 MB) could not be measured: its buffer could not be allocated or the probes failed\n");
    EXPECT_EQ(m_check.figures.fL2Latency, 4.0f);
    EXPECT_EQ(m_check.figures.fMemLatency, 0.0f);
}

// A failure thrown by a probe ends the check there; the application keeps what it said, for the
// front end to show, and the progress line is still ended.
TEST_F(SystemCheckConsoleTest, AFailureThrownDuringTheCheckIsKeptForTheFrontEnd)
{
    m_probes.m_bThrowInL2 = true;
    RunSystemCheckOnConsole(m_check, m_probes, m_out, true, [] { return 0; });
    EXPECT_EQ(m_check.strFailure, "The system check failed: probe failure");
    EXPECT_EQ(m_check.figures.fL1Latency, 4.0f);
    ASSERT_FALSE(m_out.str().empty());
    EXPECT_EQ(m_out.str().back(), '\n') << m_out.str();
}

TEST(ProbeSizeText, WholeMegabytesElseKilobytes)
{
    EXPECT_EQ(ProbeSizeText(24 * 1024), "24 KB");
    EXPECT_EQ(ProbeSizeText(1024 * 1024), "1 MB");
    EXPECT_EQ(ProbeSizeText(1072 * 1024), "1072 KB");
    EXPECT_EQ(ProbeSizeText(256ull << 20), "256 MB");
    EXPECT_EQ(ProbeSizeText(4096ull << 20), "4096 MB");
}

} // namespace
} // namespace ravelin
