// Every console path under a Japanese locale: no English sentence may be left in what a person
// reads, beyond option names, units, values and file names.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/noise_check.h"
#include "cli/cli_runner.h"
#include "cli/memory_sweep_console.h"
#include "cli/run_summary.h"
#include "support/fake_encoders.h"
#include "support/fake_system_check_probes.h"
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

// The first two English words in a row, or an empty text. The system report's lines and
// compare's document lines hold what the machine calls itself, and the C library's reasons
// (strerror) are its own.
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
        // compare's lines naming a document: its file, program and processor as recorded.
        const std::size_t letter = line.rfind("- ", 0) == 0 ? 2 : 0;
        if (line.size() > letter + 2 && std::isupper(static_cast<unsigned char>(line[letter]))
            && line.compare(letter + 1, 2, ": ") == 0)
            continue;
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
        { "--no-system-check", "--library", library, "--repeat", "3", "--cpus", "1,2", "--progress" },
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

TEST(JapaneseOutput, CompareSpeaksJapanese)
{
    CliRunner cli;
    cli.AsGiven();
    const std::string data = std::string(std::getenv("RAVELIN_TEST_DATA")) + "/results/";
    const std::string a = data + "machine_a.json", b = data + "machine_b.json";
    const std::vector<std::vector<std::string>> runs = {
        { "compare", a, b },
        { "compare", a },
        { "compare", a, b, "--format", "markdown" },
        { "compare", a, b, "--reference", "9" },
    };
    for (const std::vector<std::string>& arguments : runs) {
        const CliRunner::Result result = cli.Run(arguments, kJapanese);
        EXPECT_EQ(EnglishSentence(result.err), "") << arguments.back() << "\n" << result.err;
        EXPECT_EQ(EnglishSentence(result.out), "") << arguments.back() << "\n" << result.out;
    }
    // Why a file is refused: a folder, a file that is not JSON, a document that is not a result,
    // one whose member is missing. Their English names few words of two letters or more in a
    // row, so the check is for the Japanese reason itself.
    std::ofstream(cli.WorkDir() / "not_json.json") << "this is not json";
    std::ofstream(cli.WorkDir() / "no_format.json") << "{}";
    std::ofstream(cli.WorkDir() / "no_program.json") << R"({"format": "ravelin-result", "format_version": 1})";
    for (const std::string& refused : { data, (cli.WorkDir() / "not_json.json").string(),
             (cli.WorkDir() / "no_format.json").string(), (cli.WorkDir() / "no_program.json").string() }) {
        const CliRunner::Result result = cli.Run({ "compare", a, refused }, kJapanese);
        EXPECT_EQ(result.exitCode, 2) << refused;
        EXPECT_NE(result.err.find("ありません"), std::string::npos) << refused << "\n" << result.err;
        EXPECT_EQ(EnglishSentence(result.err), "") << refused << "\n" << result.err;
    }
}

// The line naming a library that crashed the program is prepared in the process language too (the
// shell's own "Segmentation fault" after it is not the program's).
TEST(JapaneseOutput, ALibraryThatCrashesIsNamedInJapanese)
{
    CliRunner cli;
    const std::string crashing = FakeEncoderPath("fake_crash_in_frame.so");
    const CliRunner::Result crashed = cli.Run({ "--library", crashing, "--no-system-check", "-q" }, kJapanese);
    EXPECT_EQ(crashed.exitCode, 128 + 11) << crashed.err;
    EXPECT_NE(crashed.err.find("ravelin-cli: SIGSEGV (セグメンテーション違反) (エンコーダライブラリ " + crashing
                  + " の使用中に発生)\n"),
        std::string::npos)
        << crashed.err;
}

TEST(JapaneseOutput, TheSweepsTableAndProgressSpeakJapanese)
{
    SetProcessLanguageForTesting(Language::Japanese);
    testing::FakeSystemCheckProbes probes;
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

// The warning is read by a person, the document's reasons by programs: only the warning changes.
TEST(JapaneseOutput, TheNoiseWarningIsJapaneseWhileTheDocumentsReasonsStayEnglish)
{
    SetProcessLanguageForTesting(Language::Japanese);
    const NoiseAssessment noise = AssessNoise({ 0.2, 0.05 }, 9.0, 15);
    const std::string warning = NoiseWarningText(noise);
    SetProcessLanguageForTesting(Language::English);
    ASSERT_EQ(noise.reasons.size(), 2u);
    EXPECT_EQ(noise.reasons[0], "the spread of 1 of 2 conditions exceeds 10 % (largest 20.0 %)");
    EXPECT_EQ(noise.reasons[1], "the load average at the start was 9.00, above a quarter of the 15 processors");
    EXPECT_EQ(warning,
        "ravelin-cli: 警告: 測定値のばらつきが大きい: 1 / 2 条件のばらつきが 10 % を超えています (最大 20.0 %); "
        "開始時のロードアベレージが 9.00 で、プロセッサ 15 個の 4 分の 1 を超えています\n");
}

std::string Iconv(const std::string& text, const char* to)
{
    iconv_t conversion = iconv_open(to, "UTF-8");
    std::string in = text;
    std::string out(text.size() * 4, '\0');
    char* from = in.data();
    char* into = out.data();
    std::size_t fromLeft = in.size(), intoLeft = out.size();
    iconv(conversion, &from, &fromLeft, &into, &intoLeft);
    iconv_close(conversion);
    out.resize(out.size() - intoLeft);
    return out;
}

// Under an EUC-JP locale the console's text is EUC-JP (the locale need not be installed for its
// name to say so); the result document stays UTF-8.
TEST(JapaneseOutput, AnEucJpLocaleGetsEucJpOnTheConsoleAndUtf8InDocuments)
{
    CliRunner cli;
    SetProcessLanguageForTesting(Language::Japanese);
    const std::string expected
        = "ravelin-cli: " + FormatString(kStrOptUnknown, "--bogus") + "\n" + LoadString(kStrOptTryHelp) + "\n";
    SetProcessLanguageForTesting(Language::English);
    const CliRunner::Result refused = cli.Run({ "--bogus" }, "LANG=ja_JP.eucJP");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, Iconv(expected, "EUC-JP"));
    EXPECT_NE(refused.err, expected);
    EXPECT_EQ(cli.Run({ "--bogus" }, "LANG=ja_JP.UTF-8").err, expected);

    const std::string document = (cli.WorkDir() / "out.json").string();
    const CliRunner::Result run
        = cli.Run({ "--no-system-check", "--library", FakeEncoderPath("fake_ends_at_once.so"), "--json", document },
            "LANG=ja_JP.eucJP");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(Iconv("[結果]", "EUC-JP")), std::string::npos) << run.out;
    std::ifstream file(document);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("[結果]"), std::string::npos);
}

} // namespace
} // namespace ravelin
