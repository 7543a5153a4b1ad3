#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "cli/cli_runner.h"
#include "support/fake_encoders.h"

namespace ravelin {
namespace {

using testing::CliRunner;
using testing::FakeEncoderPath;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> ResultLines(const std::string& out)
{
    std::vector<std::string> results;
    for (const std::string& line : Lines(out))
        if (line.rfind("[RESULT]", 0) == 0)
            results.push_back(line);
    return results;
}

// The processor count the report shows: "[CPU] Unknown CPU * N / ..." or no count for one.
int ReportedProcessors(const std::string& out)
{
    std::smatch match;
    const std::regex count(R"(\[CPU\] .* \* (\d+) / )");
    return std::regex_search(out, match, count) ? std::stoi(match[1]) : 1;
}

TEST(CliOutputTest, InvalidOptionsAreRefusedWithExitCode2)
{
    CliRunner cli;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        { { "--units", "mmx,avx" }, "valid units are mmx, sse, sse2, 3dnow, e3dnow" },
        { { "--cpus", "0" }, "--cpus: '0' is not a processor count; give an integer from 1" },
        { { "--cpus=two" }, "--cpus: 'two' is not a processor count" },
        { { "--timer-method", "4" }, "valid methods are 0 to 3" },
        { { "--timer-method" }, "--timer-method needs a value" },
        { { "--fast" }, "unknown option '--fast'" },
        { { "--all", "--loop" }, "cannot be combined with --loop" },
        { { "--report", "--all" }, "cannot be combined with --all" },
        { { "--psy=1" }, "--psy takes no value" },
    };
    for (const Case& c : cases) {
        const CliRunner::Result result = cli.Run(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "") << c.message;
    }
}

TEST(CliOutputTest, HelpAndVersion)
{
    CliRunner cli;
    const CliRunner::Result help = cli.Run({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: ravelin-cli", 0), 0u);
    for (const char* option :
        { "--all", "--units", "--psy", "--cpus", "--loop", "--library", "--timer-method", "--report", "--version" })
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const CliRunner::Result version = cli.Run({ "--version" });
    EXPECT_EQ(version.out, "Ravelin ver. 1.28\n");
    EXPECT_EQ(version.exitCode, 0);
}

TEST(CliOutputTest, WithoutLibraryTheReportEndsNotFoundAndATestFails)
{
    CliRunner cli;
    const CliRunner::Result test = cli.Run({});
    EXPECT_EQ(test.exitCode, 1);
    EXPECT_NE(test.err.find("Ravelin: Can't read LUMO-DLL.\nInstall LumoCoder for Windows again.\n"), std::string::npos)
        << test.err;
    const std::vector<std::string> lines = Lines(test.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(--- Ravelin 1\.28 \[\d{4}/\d\d/\d\d \d+:\d\d:\d\d\] ---)")))
        << lines[0];
    EXPECT_EQ(lines[1].rfind("[OS] ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("[CPU] ", 0), 0u);
    EXPECT_TRUE(std::regex_match(lines[lines.size() - 2], std::regex(R"( Memory       \d+MB)")));
    EXPECT_EQ(lines.back(), "[DLL] Not Found");
    EXPECT_EQ(test.out.find('\r'), std::string::npos) << "plain line breaks";

    const CliRunner::Result report = cli.Run({ "--report" });
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(Lines(report.out).back(), "[DLL] Not Found");

    const CliRunner::Result japanese = cli.Run({ "--report" }, "LANG=ja_JP.UTF-8");
    EXPECT_EQ(Lines(japanese.out).back(), "[DLL] 見つかりませんでした");
}

TEST(CliOutputTest, LibraryInTheWorkingDirectoryMeasuresTheDialogsInitialSettings)
{
    CliRunner cli;
    std::filesystem::copy_file(FakeEncoderPath("fake_ends_at_once.so"), cli.WorkDir() / "lumo.so");
    const CliRunner::Result result = cli.Run({});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const int processors = ReportedProcessors(result.out);
    const std::string cpu = processors > 1 ? " CPU[" + std::to_string(processors) + "]" : "";
    EXPECT_EQ(ResultLines(result.out), std::vector<std::string> { "[RESULT]  0x  / PSY No / UNIT MMX SSE SSE2" + cpu });
    EXPECT_NE(result.out.find("\n[DLL] LUMO DLL fake encoder 1.0\n[RESULT]"), std::string::npos);
    EXPECT_EQ(result.out.back(), '\n');
}

TEST(CliOutputTest, TestAllPrintsOneLinePerConditionInOrder)
{
    CliRunner cli;
    const CliRunner::Result result = cli.Run({ "--all", "--library", FakeEncoderPath("fake_ends_at_once.so") });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const int processors = ReportedProcessors(result.out);
    std::vector<std::string> expected;
    for (const char* psy : { "No", "Yes" })
        for (int cpu = 1; cpu <= processors; ++cpu)
            for (const char* units : { "", " MMX", " MMX SSE", " MMX SSE SSE2" })
                expected.push_back(std::string("[RESULT]  0x  / PSY ") + psy + " / UNIT" + units
                    + (cpu > 1 ? " CPU[" + std::to_string(cpu) + "]" : ""));
    EXPECT_EQ(ResultLines(result.out), expected);

    // Standard output holds the log only; the step counter went to standard error.
    for (const std::string& line : Lines(result.out))
        EXPECT_TRUE(line.rfind("[RESULT]", 0) == 0 || line.rfind("---", 0) == 0 || line.rfind("[", 0) == 0
            || line.rfind(" ", 0) == 0)
            << line;
    const std::string last = std::to_string(expected.size()) + " / " + std::to_string(expected.size());
    EXPECT_NE(result.err.find("1 / " + std::to_string(expected.size()) + " ["), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(last + " [###"), std::string::npos) << result.err;
}

TEST(CliOutputTest, SettingsForOneCondition)
{
    CliRunner cli;
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    const CliRunner::Result chosen = cli.Run({ "--library", library, "--units", "sse2", "--psy", "--cpus", "1" });
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_EQ(ResultLines(chosen.out), std::vector<std::string> { "[RESULT]  0x  / PSY Yes / UNIT SSE SSE2" });

    const CliRunner::Result none = cli.Run({ "--library", library, "--units", "none", "--cpus", "1" });
    EXPECT_EQ(ResultLines(none.out), std::vector<std::string> { "[RESULT]  0x  / PSY No / UNIT" });

    const CliRunner::Result notOffered = cli.Run({ "--library", library, "--units", "mmx,e3dnow" });
    EXPECT_EQ(notOffered.exitCode, 2);
    EXPECT_NE(
        notOffered.err.find("the library does not offer 3dnow, e3dnow; it offers mmx, sse, sse2"), std::string::npos)
        << notOffered.err;
    EXPECT_EQ(notOffered.out, "");

    const CliRunner::Result tooMany = cli.Run({ "--library", library, "--cpus", "100000" });
    EXPECT_EQ(tooMany.exitCode, 2);
    EXPECT_NE(tooMany.err.find("--cpus: Please enter an integer between 1 and "), std::string::npos) << tooMany.err;

    const CliRunner::Result timer = cli.Run({ "--library", library, "--timer-method", "2", "--report" });
    EXPECT_EQ(timer.exitCode, 0) << timer.err;
}

TEST(CliOutputTest, LibraryOptionBindsOrFails)
{
    CliRunner cli;
    std::filesystem::copy_file(FakeEncoderPath("fake_init_fails_after_bind.so"), cli.WorkDir() / "mine.so");
    // A bare name is the file in the working directory; its refusal gives the one failure line.
    const CliRunner::Result failing = cli.Run({ "--all", "--library", "mine.so" });
    EXPECT_EQ(failing.exitCode, 0) << failing.err;
    EXPECT_EQ(ResultLines(failing.out), std::vector<std::string> { "[RESULT] Initialize Failed" });
    EXPECT_EQ(failing.err.find("Can't read LUMO-DLL"), std::string::npos);

    const CliRunner::Result missing = cli.Run({ "--library", "missing.so" });
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("ravelin-cli: cannot bind the encoder library missing.so"), std::string::npos);
    EXPECT_EQ(missing.out, "");
}

TEST(CliOutputTest, CtrlCInLoopModeStopsThenVerifies)
{
    CliRunner cli;
    // The loop caption shows the measured time once the first chunk is done.
    const CliRunner::Result result = cli.RunAndInterrupt(
        { "--loop", "--cpus", "1", "--library", FakeEncoderPath("fake_complete.so") }, { " sec [" });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = ResultLines(result.out);
    ASSERT_EQ(lines.size(), 1u) << result.out;
    EXPECT_TRUE(std::regex_match(lines[0],
        std::regex(R"(\[RESULT\]  \d+\.\d\dx  / PSY No / UNIT MMX SSE SSE2 /  [0-9.a-z]+ / VERIFY No error)")))
        << lines[0];
}

TEST(CliOutputTest, CtrlCShowsWaitAtOnceWhileTheRunningStepGoesOn)
{
    struct Case {
        const char* pszEnvironment;
        std::string strWait;
        std::string strResultHead;
    };
    const Case cases[] = {
        { "LANG=C", "Wait", "[RESULT]" },
        { "LANG=ja_JP.UTF-8", "処理中", "[結果]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszEnvironment);
        CliRunner cli;
        // The library holds the first condition's warm-up until "Wait" has shown; the step counter
        // shows before it starts.
        const CliRunner::Result result = cli.RunInterruptWhileHeld(
            { "--all", "--library", FakeEncoderPath("fake_held.so") }, "1 / ", c.strWait, c.pszEnvironment);
        EXPECT_NE(result.errWhileHeld.find("\n" + c.strWait + "\n"), std::string::npos) << result.errWhileHeld;
        EXPECT_EQ(result.outWhileHeld.find(c.strResultHead), std::string::npos) << result.outWhileHeld;

        // Released, the step ends with its result line and the run stops after it.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::size_t wait = result.err.find(c.strWait);
        EXPECT_EQ(result.err.find(c.strWait, wait + 1), std::string::npos) << "shown once: " << result.err;
        EXPECT_LT(wait, result.err.find("stopping after this condition")) << result.err;
        std::size_t results = 0;
        for (std::size_t at = result.out.find(c.strResultHead); at != std::string::npos;
             at = result.out.find(c.strResultHead, at + 1))
            ++results;
        EXPECT_EQ(results, 1u) << result.out;
    }
}

TEST(CliOutputTest, SecondCtrlCEndsAtOnce)
{
    CliRunner cli;
    // The bar shows once the run has started; the second Ctrl-C follows the first one's notice.
    const CliRunner::Result twice = cli.RunAndInterrupt(
        { "--loop", "--cpus", "1", "--library", FakeEncoderPath("fake_complete.so") }, { "[", "stopping" });
    EXPECT_EQ(twice.exitCode, 130);
    EXPECT_TRUE(ResultLines(twice.out).empty());
}

} // namespace
} // namespace ravelin
