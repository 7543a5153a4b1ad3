#include <gtest/gtest.h>

#include <regex>

#include "cli/cli_runner.h"
#include "support/fake_encoders.h"

namespace ravelin {
namespace {

using testing::CliRunner;

// The real system check on this machine: every step is shown, and the report carries the
// identified processor and a measured figure for every level the processor reports. Only what
// must hold on any machine is asserted.
TEST(CliSystemCheckRun, ReportShowsTheCheckedMachine)
{
    CliRunner cli;
    cli.WithSystemCheck();
    const CliRunner::Result result = cli.Run({ "--report", "--progress" });
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* step : { "CPU Clock", "L1 Cache", "L2 Cache", "L3 Cache", "Memory" })
        EXPECT_NE(result.err.find(step), std::string::npos) << step << "\n" << result.err;
    // The memory step always measures, and says at what size.
    EXPECT_TRUE(std::regex_search(result.err, std::regex(R"(5 / 5 Memory \([1-9][0-9]* [KM]B\)\n)"))) << result.err;
    EXPECT_EQ(result.out.find("Unknown CPU"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("? MHz"), std::string::npos) << result.out;
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(\n \w+\n)"))) << "vendor line\n" << result.out;
    // Memory always measures; each cache line the processor reports carries both figures.
    const std::regex measured(R"(, [0-9]+\.[0-9]{2}MB/s, [0-9]+clk\n)");
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"( Memory +[0-9]+MB, [0-9]+\.[0-9]{2}MB/s, [0-9]+clk\n)")))
        << result.out;
    for (const char* level : { "L1DataCache", "L1Cache ", "L2Cache", "L3Cache" }) {
        const std::size_t at = result.out.find(std::string(" ") + level);
        if (at == std::string::npos)
            continue;
        const std::string line = result.out.substr(at, result.out.find('\n', at) - at + 1);
        EXPECT_TRUE(std::regex_search(line, measured)) << line;
    }
}

// Ctrl-C during the check is the Stop button for the whole run: the rest of the check is left
// out, the report is printed and no condition is measured.
TEST(CliSystemCheckRun, CtrlCDuringTheCheckStopsTheRun)
{
    CliRunner cli;
    cli.WithSystemCheck();
    const CliRunner::Result result = cli.RunAndInterrupt(
        { "--all", "--progress", "--library", testing::FakeEncoderPath("fake_ends_at_once.so") }, { "2 / 5" });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\n[DLL] LUMO DLL fake encoder 1.0\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("[RESULT]"), std::string::npos) << result.out;
    EXPECT_NE(
        result.err.find("ravelin-cli: stopped during the system check; no condition was measured\n"), std::string::npos)
        << result.err;
}

// The sweep's table into a pipe nobody reads: the lost log names the write's own error, although
// the sweep goes on to its first row before the loss is reported.
TEST(CliSystemCheckRun, ASweepIntoAClosedPipeNamesTheBrokenPipe)
{
    CliRunner cli;
    cli.WithSystemCheck();
    const CliRunner::Result result = cli.RunIntoClosedPipe({ "--sweep", "--sweep-range", "4K-8K" });
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_NE(result.err.find("ravelin-cli: cannot write the log to standard output: Broken pipe\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("cannot write the log", result.err.find("cannot write the log") + 1), std::string::npos)
        << "one line\n"
        << result.err;
}

// A crash while no call of the library runs (here during the system check, with a library bound)
// gets a line that names the signal only.
TEST(CliSystemCheckRun, ACrashOutsideTheLibrarysCallsDoesNotBlameIt)
{
    CliRunner cli;
    cli.WithSystemCheck();
    const CliRunner::Result result = cli.RunAndSignal(
        { "--progress", "--library", testing::FakeEncoderPath("fake_ends_at_once.so") }, "2 / 5", "SEGV");
    EXPECT_EQ(result.exitCode, 128 + 11) << result.err;
    EXPECT_NE(result.err.find("ravelin-cli: SIGSEGV (segmentation fault)\n"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("while using the encoder library"), std::string::npos) << result.err;
}

} // namespace
} // namespace ravelin
