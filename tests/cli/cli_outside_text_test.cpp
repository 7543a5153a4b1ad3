// Texts that come from outside the program (a library, a document, a CPUID dump) reach standard
// output, standard error and the result document with their control characters replaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/cli_runner.h"
#include "support/fake_encoders.h"

namespace ravelin {
namespace {

using testing::CliRunner;
using testing::FakeEncoderPath;

const std::string kStandIn = "\xEF\xBF\xBD";
const std::string kJapanese = "\xe6\x97\xa5\xe6\x9c\xac";

// The first control character but the line break (and tab) in text, as its offset.
std::string::size_type ControlCharacterAt(const std::string& text)
{
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F
            || (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0
                && static_cast<unsigned char>(text[i + 1]) >= 0x80))
            return i;
    }
    return std::string::npos;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::size_t LinesStartingWith(const std::string& text, const std::string& start)
{
    std::size_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    return count;
}

TEST(CliOutsideTextTest, ALibrarysVersionTextCannotDriveTheTerminal)
{
    CliRunner cli;
    const std::string document = (cli.WorkDir() / "out.json").string();
    const CliRunner::Result run
        = cli.Run({ "--library", FakeEncoderPath("fake_hostile_version.so"), "--cpus", "1", "--json", document });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ControlCharacterAt(run.out), std::string::npos) << run.out;
    EXPECT_EQ(ControlCharacterAt(run.err), std::string::npos) << run.err;
    const std::string dll = "[DLL] LUMO DLL lumo " + kStandIn + "]0;owned" + kStandIn + kStandIn + "[31mred" + kStandIn
        + kStandIn + "[RESULT] 999.00x  / PSY No" + kStandIn + kStandIn + "2J " + kJapanese + "\tend\n";
    EXPECT_NE(run.out.find(dll), std::string::npos) << run.out;
    EXPECT_EQ(LinesStartingWith(run.out, "[RESULT]"), 1u) << "no forged result line\n" << run.out;

    const nlohmann::json written = nlohmann::json::parse(ReadFile(document));
    const std::string versionText = written["library"]["version_text"];
    EXPECT_EQ(ControlCharacterAt(versionText), std::string::npos) << versionText;
    EXPECT_NE(versionText.find(kJapanese), std::string::npos) << versionText;
    const std::string report = written["system"]["report_text"];
    EXPECT_EQ(ControlCharacterAt(report), std::string::npos) << report;
}

TEST(CliOutsideTextTest, ADocumentsTextsAndACpuidBrandCannotDriveTheTerminal)
{
    CliRunner cli;
    cli.AsGiven();
    const char* root = std::getenv("RAVELIN_TEST_DATA");
    const std::string data = root ? root : "tests/data";

    // A document whose program name ends its line and forges the B line.
    std::string text = ReadFile(data + "/results/machine_a.json");
    const std::string name = "\"name\": \"Ravelin\"";
    text.replace(text.find(name), name.size(),
        "\"name\": \"Ravelin\\u001b[2J\\r\\nB: forged.json: \\u009b31m" + kJapanese + "\"");
    const std::filesystem::path forged = cli.WorkDir() / "forged.json";
    std::ofstream(forged) << text;
    const CliRunner::Result compared = cli.Run({ "compare", forged.string(), data + "/results/machine_b.json" });
    ASSERT_EQ(compared.exitCode, 0) << compared.err;
    EXPECT_EQ(ControlCharacterAt(compared.out), std::string::npos) << compared.out;
    EXPECT_EQ(LinesStartingWith(compared.out, "B: "), 1u) << compared.out;
    EXPECT_NE(compared.out.find("Ravelin" + kStandIn + "[2J" + kStandIn + kStandIn + "B: forged.json: " + kStandIn
                  + "31m" + kJapanese + " 1.28, "),
        std::string::npos)
        << compared.out;

    // Option values and file names echoed in a refusal.
    for (const std::vector<std::string>& args : { std::vector<std::string> { "--cpus", "\x1b[2J" },
             std::vector<std::string> { "--library", "/no/such\x1b]0;x\x07.so" },
             std::vector<std::string> { "--cpuid-dump", "/no/such\r\n[CPU] dump.txt" } }) {
        const CliRunner::Result refused = cli.Run(args);
        EXPECT_NE(refused.exitCode, 0) << args.back();
        EXPECT_EQ(ControlCharacterAt(refused.err), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(kStandIn), std::string::npos) << refused.err;
    }

    // A recorded processor whose brand text holds ESC [ 2 J and a line break.
    std::string dump = ReadFile(data + "/cpuid/amd-athlon-xp-palomino.txt");
    const std::string brandWords = "0x80000002 0x00: eax=0x6c687441";
    dump.replace(dump.find(brandWords), brandWords.size(), "0x80000002 0x00: eax=0x0a4a5b1b");
    const std::filesystem::path dumpFile = cli.WorkDir() / "dump.txt";
    std::ofstream(dumpFile) << dump;
    const CliRunner::Result identified = cli.Run({ "--cpuid-dump", dumpFile.string() });
    ASSERT_EQ(identified.exitCode, 0) << identified.err;
    EXPECT_EQ(ControlCharacterAt(identified.out), std::string::npos) << identified.out;
    EXPECT_NE(identified.out.find(kStandIn + "[J" + kStandIn + "on XP"), std::string::npos) << identified.out;
}

// A library planted in the working folder is bound, as the search order says, and named on
// standard error and in the result document with its full path.
TEST(CliOutsideTextTest, ALibraryFoundInTheWorkingFolderIsNamed)
{
    CliRunner cli;
    const std::filesystem::path planted = cli.WorkDir() / "Bench.so";
    std::filesystem::copy_file(FakeEncoderPath("fake_ends_at_once.so"), planted);
    const std::string document = (cli.WorkDir() / "out.json").string();
    const CliRunner::Result run = cli.Run({ "--cpus", "1", "-q", "--json", document });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string file = std::filesystem::canonical(planted).string();
    // The first line; a warning about a busy machine may follow.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
        "ravelin-cli: encoder library " + file
            + " (found in the working folder; not the lumo.so that comes with Ravelin)\n");
    EXPECT_EQ(nlohmann::json::parse(ReadFile(document))["library"]["path"], file);

    const CliRunner::Result report = cli.Run({ "--report" }, "LANG=ja_JP.UTF-8");
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.err.find("ravelin-cli: エンコーダライブラリ " + file + "（作業フォルダーにあったもので"),
        std::string::npos)
        << report.err;
}

// A library that does not come back from its call after a stop: the line it measured is out
// before the verification starts, and the console says how the run can still be ended.
TEST(CliOutsideTextTest, ALibraryThatDoesNotReturnAfterAStopIsNamedAndTheLineKept)
{
    CliRunner cli;
    const std::string notReturning = "ravelin-cli: the encoder library does not return; press Ctrl-C again to end\n";
    const CliRunner::Result result = cli.RunInterruptWhileHeld(
        { "--loop", "--progress", "--cpus", "1", "--library", FakeEncoderPath("fake_held_in_verification.so") },
        "1 sec", notReturning.substr(0, notReturning.size() - 1));
    EXPECT_NE(result.errWhileHeld.find(notReturning), std::string::npos) << result.errWhileHeld;
    const std::string measured = " / PSY No / UNIT MMX SSE SSE2";
    EXPECT_NE(result.outWhileHeld.find(measured), std::string::npos) << result.outWhileHeld;
    EXPECT_EQ(result.outWhileHeld.find("VERIFY"), std::string::npos) << result.outWhileHeld;

    // Released, the verification ends the same line.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(LinesStartingWith(result.out, "[RESULT]"), 1u) << result.out;
    EXPECT_NE(result.out.find(measured + " / "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("sec / VERIFY No error\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find(notReturning), result.err.rfind(notReturning)) << "said once: " << result.err;
}

// An INSTPATH that cannot be used says why, and without a settings folder the search names what
// it would have read.
TEST(CliOutsideTextTest, TheSearchSaysWhyItHadNoInstallPath)
{
    CliRunner cli;
    const std::filesystem::path settings = cli.ConfigDir() / "Tidewolf" / "LUMO_DLL.conf";
    std::filesystem::create_directories(settings.parent_path());
    struct Case {
        std::string settingsLine;
        std::string listed;
    };
    const Case cases[] = {
        { "INSTPATH=/" + std::string(299, 'a'),
            "  INSTPATH in " + settings.string() + ": too long (300 bytes; at most 267)\n" },
        { "INSTPATH=/a.so, /b.so", "  INSTPATH in " + settings.string() + ": not a plain text\n" },
        { "OTHER=/a.so", "  INSTPATH in " + settings.string() + ": not set\n" },
    };
    for (const Case& c : cases) {
        std::ofstream(settings) << "[General]\n" << c.settingsLine << "\n";
        const CliRunner::Result result = cli.Run({ "--report" });
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.err.find("\n" + c.listed), std::string::npos) << result.err;
    }

    cli.WithLauncher("env -u XDG_CONFIG_HOME -u HOME");
    const CliRunner::Result homeless = cli.Run({ "--report" });
    EXPECT_NE(homeless.err.find("\n  INSTPATH in $XDG_CONFIG_HOME/Tidewolf/LUMO_DLL.conf or "
                                "$HOME/.config/Tidewolf/LUMO_DLL.conf: not looked for, as neither "
                                "XDG_CONFIG_HOME nor HOME is set\n"),
        std::string::npos)
        << homeless.err;
}

// On a terminal shared with the bar, the measured part and its verification stay one line on the
// screen: nothing is drawn between them, and nothing erases the part already shown.
TEST(CliOutsideTextTest, OnATerminalTheMeasuredPartAndItsVerificationAreOneLine)
{
    CliRunner cli;
    const CliRunner::Result result = cli.RunOnTerminalAndSignal(
        { "--loop", "--cpus", "1", "--library", FakeEncoderPath("fake_complete.so") }, "1 sec", "INT");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    const std::size_t at = result.out.find("[RESULT]");
    ASSERT_NE(at, std::string::npos) << result.out;
    const std::string line = result.out.substr(at, result.out.find('\n', at) - at);
    EXPECT_EQ(line.find('\r'), line.size() - 1) << "no return to the line's start but its end: " << line;
    EXPECT_TRUE(line.find(" / VERIFY No error") != std::string::npos) << line;
}

} // namespace
} // namespace ravelin
