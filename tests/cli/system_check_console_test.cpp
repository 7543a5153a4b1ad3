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
#include "support/fake_system_check_probes.h"
#include "text/strings.h"

namespace ravelin {
namespace {

using testing::FakeSystemCheckProbes;

// No counter, MMX or SSE; every level measures at once.
void MakeQuick(FakeSystemCheckProbes& probes)
{
    probes.m_nL1KB = 32;
    probes.m_nL2KB = 1024;
    probes.m_nL3KB = 0;
    probes.m_dwFeatures = 0;
    probes.m_nSse = 0;
    probes.m_fClockMHz = 1000.0f;
    probes.m_qwMemoryBytes = 8ull << 30;
    probes.m_latency = [](std::uint64_t) { return 4.0f; };
    probes.m_bandwidth = [](std::uint64_t, int) { return 100.0f; };
}

void InterruptInL1(FakeSystemCheckProbes& probes)
{
    probes.m_onLatency = [](std::uint64_t size) {
        if (size == 16 * 1024) {
            std::raise(SIGINT);
            // Standard error shows what came before the step ended.
            std::cerr << "(L1 step ends)\n";
        }
    };
}

class SystemCheckConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { SetProcessLanguageForTesting(Language::English); }
    SystemCheckConsoleTest() { MakeQuick(m_probes); }
    SystemCheckRecord m_check;
    FakeSystemCheckProbes m_probes;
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
    m_probes.m_qwMemoryBytes = std::stoull(machine[4]) << 20;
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
    InterruptInL1(m_probes);
    ::testing::internal::CaptureStderr();
    RunSystemCheckOnConsole(m_check, m_out, false, m_probes);
    // "Wait" shows at the interrupt, once; the L1 step finishes and nothing after it runs.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Wait\n(L1 step ends)\n");
    EXPECT_EQ(m_probes.LatencySizes(), (std::vector<std::uint64_t> { 16 * 1024 }));
    EXPECT_EQ(m_out.str(), "1 / 5 CPU Clock\n2 / 5 L1 Cache (16 KB)\n");
    EXPECT_EQ(m_check.figures.fL1Latency, 4.0f);
    EXPECT_EQ(InterruptCount(), 0);
}

TEST_F(SystemCheckConsoleTest, CtrlCOnATerminalPutsWaitAfterTheLineThatKeepsIt)
{
    InterruptInL1(m_probes);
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
    m_probes.m_onLatency = [](std::uint64_t size) {
        if (size == 128 * 1024)
            throw std::runtime_error("probe failure");
    };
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
