// What the console leaves behind when a run fails, is stopped by a signal or loses its pipe: every
// file the user named is either as it was or complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/cli_runner.h"
#include "support/fake_encoders.h"

namespace ravelin {
namespace {

using nlohmann::json;
using testing::CliRunner;
using testing::FakeEncoderPath;

const char kPrevious[] = "a previous document that must survive\n";

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Only the named files, and no temporary file beside them.
std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CliFilesTest, ARunThatFailsLeavesTheNamedFilesAsTheyWere)
{
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        { { "--json", "old.json" }, 1 }, // no library
        { { "--library", library, "--cpus", "100000", "--json", "old.json" }, 2 },
        { { "--library", library, "--units", "3dnow", "--json", "old.json" }, 2 },
        // One file for both is refused before the sweep measures.
        { { "--sweep", "--csv", "old.json", "--json", "old.json" }, 2 },
        { { "--sweep", "--csv", "old.json", "--json", "./old.json" }, 2 },
    };
    for (const Case& c : cases) {
        CliRunner cli;
        // The sweep measures no system check of its own to leave out.
        if (c.args.front() == "--sweep")
            cli.WithSystemCheck();
        const std::filesystem::path old = cli.WorkDir() / "old.json";
        WriteFile(old, kPrevious);
        const CliRunner::Result result = cli.Run(c.args);
        SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : c.args.front());
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(ReadFile(old), kPrevious);
        EXPECT_EQ(FilesIn(cli.WorkDir()), std::vector<std::string> { "old.json" });
    }
    CliRunner sweep;
    sweep.WithSystemCheck();
    const CliRunner::Result same = sweep.Run({ "--sweep", "--csv", "same.csv", "--json", "same.csv" });
    EXPECT_NE(same.err.find("ravelin-cli: --csv and --json name the same file same.csv"), std::string::npos)
        << same.err;
}

TEST(CliFilesTest, AFinishedRunReplacesTheDocumentWholeAndKeepsItsPermissions)
{
    CliRunner cli;
    const std::filesystem::path old = cli.WorkDir() / "old.json";
    WriteFile(old, kPrevious);
    std::filesystem::permissions(old, std::filesystem::perms(0640));
    const CliRunner::Result result
        = cli.Run({ "--library", FakeEncoderPath("fake_ends_at_once.so"), "--cpus", "1", "--json", "old.json" });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const json document = json::parse(ReadFile(old));
    EXPECT_EQ(document["conditions"].size(), 1u);
    EXPECT_EQ(std::filesystem::status(old).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(FilesIn(cli.WorkDir()), std::vector<std::string> { "old.json" });
}

// The library holds its first frame, so the signal comes while the condition is measured and its
// bar is on the terminal.
TEST(CliSignalsTest, TerminationEndsTheOpenLineAndKeepsTheFiles)
{
    CliRunner cli;
    const std::filesystem::path old = cli.WorkDir() / "old.json";
    const std::string library = FakeEncoderPath("fake_held.so");
    struct Case {
        const char* signal;
        int number;
    };
    for (const Case c : { Case { "TERM", 15 }, Case { "HUP", 1 } }) {
        SCOPED_TRACE(c.signal);
        WriteFile(old, kPrevious);
        const CliRunner::Result result = cli.RunOnTerminalAndSignal(
            { "--library", library, "--cpus", "1", "--json", "old.json" }, "]   0%", c.signal);
        EXPECT_EQ(result.exitCode, 128 + c.number) << result.out;
        ASSERT_FALSE(result.out.empty());
        // The bar stays as it was, and the terminal's next line starts on a line of its own.
        EXPECT_EQ(result.out.back(), '\n') << result.out;
        EXPECT_NE(result.out.find("]   0%"), std::string::npos) << result.out;
        EXPECT_EQ(ReadFile(old), kPrevious);
        EXPECT_EQ(FilesIn(cli.WorkDir()), std::vector<std::string> { "old.json" });
    }

    // Off a terminal the log's last line, which waits for its result, is ended too.
    const CliRunner::Result logged
        = cli.RunAndSignal({ "--library", library, "--cpus", "1", "--progress" }, "]   0%", "TERM");
    EXPECT_EQ(logged.exitCode, 128 + 15);
    ASSERT_FALSE(logged.out.empty());
    EXPECT_EQ(logged.out.back(), '\n') << logged.out;
}

TEST(CliSignalsTest, AClosedPipeIsALostLogAndTheDocumentIsStillWritten)
{
    CliRunner cli;
    const CliRunner::Result result = cli.RunIntoClosedPipe(
        { "--library", FakeEncoderPath("fake_ends_at_once.so"), "--cpus", "1", "--json", "y.json" });
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_EQ(Occurrences(result.err, "ravelin-cli: cannot write the log to standard output: Broken pipe\n"), 1u)
        << result.err;
    const json document = json::parse(ReadFile(cli.WorkDir() / "y.json"));
    EXPECT_NE(document["system"]["report_text"].get<std::string>().find("[DLL] LUMO DLL fake encoder 1.0"),
        std::string::npos);

    // The document itself on standard output: longer than the stream's buffer, it fails while it
    // is written, and the line names that write's error.
    const CliRunner::Result piped
        = cli.RunIntoClosedPipe({ "--library", FakeEncoderPath("fake_ends_at_once.so"), "--cpus", "1", "--json", "-" });
    EXPECT_EQ(piped.exitCode, 3) << piped.err;
    EXPECT_EQ(Occurrences(piped.err, "ravelin-cli: cannot write the log to standard output: Broken pipe\n"), 1u)
        << piped.err;
}

// Nothing is measured before every option has been checked: no step of the system check shows.
TEST(CliOptionsCheckTest, ABadSettingOrAMissingLibraryIsRefusedBeforeTheSystemCheck)
{
    CliRunner cli;
    cli.WithSystemCheck();
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        { { "--library", "missing.so" }, 1, "ravelin-cli: cannot bind the encoder library missing.so" },
        { { "--library", library, "--cpus", "1,100000" }, 2,
            "ravelin-cli: --cpus: 100000 is beyond the processors this process may run on; give counts from 1 to " },
        { { "--library", library, "--units", "3dnow" }, 2, "ravelin-cli: --units: the library does not offer 3dnow" },
        { {}, 1, "Can't read LUMO-DLL." },
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--progress");
        const CliRunner::Result result = cli.Run(args);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("CPU Clock"), std::string::npos) << result.err;
    }
}

TEST(CliProcessorCountTest, TheCountIsTheProcessorsThisProcessMayRunOn)
{
    CliRunner cli;
    cli.WithLauncher("taskset -c 0");
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    const CliRunner::Result report = cli.Run({ "--report", "--json", "r.json" });
    EXPECT_EQ(report.exitCode, 0) << report.err;
    // One processor: the report's processor line has no count.
    const std::string cpuLine = report.out.substr(report.out.find("[CPU] "));
    EXPECT_EQ(cpuLine.substr(0, cpuLine.find('\n')).find(" * "), std::string::npos) << cpuLine;
    const json document = json::parse(ReadFile(cli.WorkDir() / "r.json"));
    EXPECT_EQ(document["system"]["processor_count"], 1);
    ASSERT_TRUE(document["system"].contains("online_processor_count"));
    EXPECT_GE(document["system"]["online_processor_count"].get<int>(), 1);

    const CliRunner::Result two = cli.Run({ "--library", library, "--cpus", "1,2" });
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_NE(two.err.find("give counts from 1 to 1\n"), std::string::npos) << two.err;
}

} // namespace
} // namespace ravelin
