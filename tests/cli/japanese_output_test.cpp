// Every console path under a Japanese locale: no English sentence may be left in what a person
// reads, beyond option names, units, values and file names.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/memory_sweep_console.h"
#include "support/fake_encoders.h"
#include "support/fake_sweep_probes.h"
#include "text/strings.h"
#include "text/text_width.h"

namespace ravelin {
namespace {

using testing::CliRunner;
using testing::FakeEncoderPath;

constexpr const char* kJapanese = "LANG=ja_JP.UTF-8";

// Words that stay as they are in Japanese text: names of the program, its subcommand, option
// values, units and a few technical names.
const std::set<std::string> kKeptWords = { "ravelin", "cli", "compare", "json", "csv", "list", "file", "path",
    "options", "mmx", "sse", "sse2", "3dnow", "e3dnow", "none", "ctrl", "kb", "mb", "mib", "ns", "clk", "mhz",
    "instpath", "display", "lumo", "so", "cpuid", "usage", "debug", "release", "result", "psy", "unit", "yes", "no",
    "cpu", "dll", "os", "ravelin-cli", "l1d", "l2", "l3", "x", "lumocoder", "wingui" };

bool IsEnglishWord(std::string token)
{
    while (!token.empty() && std::strchr(",;:.()[]'\"", token.back()))
        token.pop_back();
    while (!token.empty() && std::strchr("()[]'\"", token.front()))
        token.erase(0, 1);
    if (token.size() < 2)
        return false;
    for (const char c : token)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    std::string lower;
    for (const char c : token)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kKeptWords.count(lower) == 0;
}

// The first two English words in a row, or an empty text. The system report's lines hold what
// the machine calls itself, and the C library's reasons (strerror) are its own.
std::string EnglishSentence(std::string text)
{
    for (const char* reason : { std::strerror(ENOENT), std::strerror(ENOTDIR) })
        for (std::size_t at; (at = text.find(reason)) != std::string::npos;)
            text.erase(at, std::strlen(reason));
    std::istringstream lines(text);
    bool report = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("--- Ravelin ", 0) == 0)
            report = true;
        if (report) {
            report = line.rfind("[DLL] ", 0) != 0;
            continue;
        }
        std::istringstream words(line);
        std::string previous;
        for (std::string word; words >> word;) {
            const bool english = IsEnglishWord(word);
            if (english && !previous.empty())
                return previous + " " + word + "   in: " + line;
            previous = english ? word : std::string();
        }
    }
    return {};
}

TEST(JapaneseOutput, TheDetectorFindsAnEnglishSentenceAndLetsNamesThrough)
{
    EXPECT_NE(EnglishSentence("ravelin-cli: the library does not offer mmx"), "");
    EXPECT_EQ(EnglishSentence("ravelin-cli: --units: ライブラリは mmx, sse を提供していません"), "");
    EXPECT_EQ(EnglishSentence("  lumo.so: ファイルがありません"), "");
}

// The help of the Japanese console fits 80 columns too, counting wide characters as two.
TEST(JapaneseOutput, HelpFitsEightyColumns)
{
    CliRunner cli;
    const CliRunner::Result help = cli.Run({ "--help" }, kJapanese);
    EXPECT_EQ(help.exitCode, 0);
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(TerminalWidth(line), 79u) << line;
    EXPECT_EQ(EnglishSentence(help.out), "");
}

TEST(JapaneseOutput, EveryConsolePathSpeaksJapanese)
{
    CliRunner cli;
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    const std::vector<std::vector<std::string>> runs = {
        { "--bogus" },
        { "extra" },
        { "--units=xyz" },
        { "--cpus", "0" },
        { "--cpus", "1,1" },
        { "--repeat", "0" },
        { "--timer-method", "9" },
        { "--psy=1" },
        { "--library" },
        { "--json", "" },
        { "-ap" },
        { "--report", "--all" },
        { "--report", "--repeat", "2" },
        { "--loop", "--repeat", "2" },
        { "--csv", "points.csv" },
        { "--sweep", "--all" },
        { "--cpuid-dump", "dump.txt", "--all" },
        { "--json", "/nonexistent/folder/out.json", "--library", library },
        { "--library", "/nonexistent/lumo.so" },
        { "--library", library, "--units", "3dnow" },
        { "--library", library, "--cpus", "100000" },
        { "--no-system-check" },
        { "--no-system-check", "--library", library, "--progress" },
        { "--no-system-check", "--library", library, "--all", "--progress" },
        { "--no-system-check", "--library", library, "--loop", "--progress" },
        { "--version" },
    };
    for (const std::vector<std::string>& arguments : runs) {
        std::string shown;
        for (const std::string& argument : arguments)
            shown += argument + " ";
        const CliRunner::Result result = cli.Run(arguments, kJapanese);
        EXPECT_EQ(EnglishSentence(result.err), "") << shown << "\n" << result.err;
        EXPECT_EQ(EnglishSentence(result.out), "") << shown << "\n" << result.out;
    }
}

TEST(JapaneseOutput, TheSweepsTableAndProgressSpeakJapanese)
{
    SetProcessLanguageForTesting(Language::Japanese);
    testing::FakeSweepProbes probes;
    probes.m_nL1KB = 16;
    probes.m_nL2KB = 0;
    probes.m_nL3KB = 0;
    std::ostringstream table, document, errors;
    const SweepConsoleRequest request { std::nullopt, std::nullopt, "Debug", std::nullopt };
    EXPECT_EQ(
        RunMemorySweepOnConsole(probes, request, { table, document, errors, errors, false }, [] { return 0; }), 0);
    EXPECT_EQ(EnglishSentence(table.str()), "") << table.str();
    EXPECT_EQ(EnglishSentence(errors.str()), "") << errors.str();
    SetProcessLanguageForTesting(Language::English);
}

} // namespace
} // namespace ravelin
