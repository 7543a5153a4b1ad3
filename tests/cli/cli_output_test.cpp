/*
 * Runs the real console program against small fake encoder libraries and checks its exit code, its
 * log on standard output and its messages on standard error. CliRunner gives a run its working and
 * settings folders; helpers split the output, pick the result lines and count messages. Expected
 * exit codes are 0 for a finished run, 1 when no library can be bound, 2 for refused options, 3
 * for a log that cannot be written, 5 for a library failure, and 128 plus the signal number after
 * a signal. Later tests send Ctrl-C at moments chosen by the text shown so far.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/bench_app.h"
#include "cli/cli_runner.h"
#include "support/fake_encoders.h"

namespace ravelin {
namespace {

using testing::CliRunner;
using testing::FakeEncoderPath;

// A line break at the end opens no further line: "a\nb\n" gives "a" and "b", and empty text gives
// nothing. That is why back() on the result is the last printed line. Empty lines in between are
// kept.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // An unfinished last line is kept too, so output that breaks off is not lost from the
        // comparison.
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Matches the English heading at the start of a line; a Japanese run prints another heading and
// gives an empty list here.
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
    // The expression below captures into this object, which refers to the searched text and does
    // not copy it.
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
    // Fragments of the messages are enough here. The cases mix unknown options, bad values,
    // missing values and combinations that exclude each other; in "-al", -a takes no value and -l
    // is left without one.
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
        { { "-c", "0" }, "--cpus: '0' is not a processor count; give an integer from 1" },
        { { "-pqx" }, "unknown option '-x'" },
        { { "--", "--all" }, "unexpected argument '--all'" },
        { { "-al" }, "--library needs a value" },
    };
    for (const Case& c : cases) {
        const CliRunner::Result result = cli.Run(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // A refusal must leave standard output empty, so a script that reads the log does not take
        // the error for a result.
        EXPECT_EQ(result.out, "") << c.message;
    }
}

TEST(CliOutputTest, HelpAndVersion)
{
    CliRunner cli;
    const CliRunner::Result help = cli.Run({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(help.out.rfind("Usage: ravelin-cli", 0), 0u);
    for (const char* option :
        { "--all", "--units", "--psy", "--cpus", "--loop", "--library", "--timer-method", "--report", "--version" })
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // What the exit statuses below are.
    EXPECT_NE(help.out.find("0 after a run, or after --report (which needs no encoder library)"), std::string::npos)
        << help.out;
    const CliRunner::Result version = cli.Run({ "--version" });
    EXPECT_EQ(version.out, "Ravelin ver. 1.28\n");
    EXPECT_EQ(version.exitCode, 0);

    const CliRunner::Result shortHelp = cli.Run({ "-h" });
    // The short forms are compared with the long forms' own output, which keeps the two from
    // drifting apart.
    EXPECT_EQ(shortHelp.out, help.out);
    EXPECT_EQ(shortHelp.exitCode, 0);
    const CliRunner::Result shortVersion = cli.Run({ "-V" });
    EXPECT_EQ(shortVersion.out, version.out);
    EXPECT_EQ(shortVersion.exitCode, 0);
}

// Counts matches that do not overlap. The part must not be empty: the search would then stay at
// the same position and not end.
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(CliOutputTest, ALogThatCannotBeWrittenIsOneLineAndExitCode3)
{
    CliRunner cli;
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    struct Case {
        std::vector<std::string> args;
        const char* output;
        const char* reason;
    };
    // The second field is a shell redirection. Writing to /dev/full fails with a full disk, and
    // ">&-" starts the program with standard output closed, so both kinds of failure are covered,
    // for a report, a measurement and the help.
    const Case cases[] = {
        { { "--report" }, ">/dev/full", "No space left on device" },
        { { "--all", "--library", library }, ">/dev/full", "No space left on device" },
        { { "--help" }, ">/dev/full", "No space left on device" },
        { { "--report" }, ">&-", "Bad file descriptor" },
        { { "--library", library }, ">&-", "Bad file descriptor" },
    };
    for (const Case& c : cases) {
        const CliRunner::Result result = cli.RunWithOutput(c.args, c.output);
        SCOPED_TRACE(c.args.front() + " " + c.output);
        EXPECT_EQ(result.exitCode, 3);
        // The closing line break is part of the searched text, so nothing may follow the reason on
        // its line. Exactly one match shows that the error is not reported again for later writes.
        EXPECT_EQ(Occurrences(result.err,
                      std::string("ravelin-cli: cannot write the log to standard output: ") + c.reason + "\n"),
            1u)
            << result.err;
        // Nothing is measured for a log that nobody gets.
        EXPECT_EQ(result.err.find('['), std::string::npos) << result.err;
    }
}

TEST(CliOutputTest, AFifoAtTheSettingsPathIsNoSettingsFile)
{
    CliRunner cli;
    // Opening a FIFO for reading waits for a writer, which never comes.
    std::filesystem::create_directories(cli.ConfigDir() / "Tidewolf");
    const std::string fifo = (cli.ConfigDir() / "Tidewolf" / "LUMO_DLL.conf").string();
    // The test needs the FIFO in place: without it the report would succeed for the wrong reason.
    ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
    const CliRunner::Result report = cli.Run({ "--report" });
    // Reaching this line at all is part of the check, since a program that opened the FIFO would
    // wait there.
    EXPECT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(Lines(report.out).back(), "[DLL] Not Found");
}

// A library that crashes the program in MPGE_initializeWork (while it is bound) or in
// MPGE_processFrame (on the worker thread): one line names it and the signal, and the signal
// then ends the program as it would have without the line.
TEST(CliOutputTest, ALibraryThatCrashesIsNamedOnStandardError)
{
    CliRunner cli;
    for (const char* file : { "fake_crash_in_init.so", "fake_crash_in_frame.so" }) {
        const std::string library = FakeEncoderPath(file);
        const CliRunner::Result result = cli.Run({ "--library", library });
        // 128 + 11 = 139, the status for an end by signal 11. A handler that printed its line and
        // then exited normally would give another value.
        EXPECT_EQ(result.exitCode, 128 + 11) << file << " ends by SIGSEGV\n" << result.err;
        EXPECT_EQ(Occurrences(result.err,
                      "ravelin-cli: SIGSEGV (segmentation fault) while using the encoder library " + library + "\n"),
            1u)
            << result.err;
    }
}

// A library that throws, aborts, overflows its stack or calls exit() is named in one line, and the
// program ends with a status other than 0.
TEST(CliOutputTest, ALibraryThatThrowsAbortsOverflowsOrExitsIsNamed)
{
    CliRunner cli;
    struct Case {
        const char* file;
        int exitCode;
        const char* words;
    };
    // The %s stands for the library's path, filled in below. A stack overflow arrives as SIGSEGV
    // like any bad memory access. The last library asks for exit(0), yet the program must report
    // 5, so that a run cut short does not look like a success.
    const Case cases[] = {
        { "fake_throws_in_frame.so", 5, "The encoder library %s failed with an exception: fake encoder failure" },
        { "fake_aborts_in_frame.so", 128 + 6, "SIGABRT (abort) while using the encoder library %s" },
        { "fake_overflows_in_frame.so", 128 + 11, "SIGSEGV (segmentation fault) while using the encoder library %s" },
        { "fake_exits_in_init.so", 5, "the encoder library %s ended the program with exit(0) during one of its calls" },
    };
    for (const Case& c : cases) {
        const std::string library = FakeEncoderPath(c.file);
        const CliRunner::Result result = cli.Run({ "--library", library, "--cpus", "1" });
        SCOPED_TRACE(c.file);
        std::string line = c.words;
        // Each text holds one %s; replace would throw if it were missing.
        line.replace(line.find("%s"), 2, library);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(Occurrences(result.err, "ravelin-cli: " + line + "\n"), 1u) << result.err;
        // The comparison with an empty list shows that a broken library leaves no result line
        // behind.
        EXPECT_EQ(ResultLines(result.out), std::vector<std::string> {}) << result.out;
    }
}

// Once the library starts failing (1.5 s after its first pass), the run ends by itself with the
// line of a failing library, after a few progress lines.
TEST(CliOutputTest, ALibraryFailingDuringTheRunEndsIt)
{
    CliRunner cli;
    const std::string library = FakeEncoderPath("fake_fails_after_time.so");
    // Loop mode has no end of its own, so it shows that the failure itself stops the run.
    for (const bool loop : { false, true }) {
        std::vector<std::string> args = { "--library", library, "--cpus", "1" };
        if (loop)
            args.push_back("--loop");
        const CliRunner::Result result = cli.Run(args);
        SCOPED_TRACE(loop ? "loop mode" : "one condition");
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ResultLines(result.out), std::vector<std::string> { "[RESULT]  0x  / PSY No / UNIT MMX SSE SSE2" });
        // A run that kept going would print progress again and again, and this limit catches that.
        // The message is cut to 2000 characters for the same reason.
        EXPECT_LT(Lines(result.err).size(), 10u) << result.err.substr(0, 2000);
    }
}

TEST(CliOutputTest, WithoutLibraryTheReportEndsNotFoundAndATestFails)
{
    CliRunner cli;
    // No arguments means a measurement, which needs a library; the report further down does not,
    // and ends with 0 in the same folder.
    const CliRunner::Result test = cli.Run({});
    EXPECT_EQ(test.exitCode, 1);
    EXPECT_NE(test.err.find("Ravelin: Can't read LUMO-DLL.\nInstall LumoCoder for Windows again.\n"), std::string::npos)
        << test.err;
    const std::vector<std::string> lines = Lines(test.out);
    // The checks below index the first three lines and the last but one, so the test stops here if
    // the log is shorter.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(--- Ravelin 1\.28 \[\d{4}/\d\d/\d\d \d+:\d\d:\d\d\] ---)")))
        << lines[0];
    EXPECT_EQ(lines[1].rfind("[OS] ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("[CPU] ", 0), 0u);
    // The memory line comes directly before the library line, which closes the report.
    EXPECT_TRUE(std::regex_match(lines[lines.size() - 2], std::regex(R"( Memory       \d+MB)")));
    EXPECT_EQ(lines.back(), "[DLL] Not Found");
    EXPECT_EQ(test.out.find('\r'), std::string::npos) << "plain line breaks";

    const CliRunner::Result report = cli.Run({ "--report" });
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(Lines(report.out).back(), "[DLL] Not Found");

    // The second argument sets the environment of this one run, here to choose the language.
    const CliRunner::Result japanese = cli.Run({ "--report" }, "LANG=ja_JP.UTF-8");
    EXPECT_EQ(Lines(japanese.out).back(), "[DLL] 見つかりませんでした");
}

TEST(CliOutputTest, LibraryInTheWorkingDirectoryMeasuresTheDialogsInitialSettings)
{
    CliRunner cli;
    // The fake library gets a name that the program looks for in its working directory, so no
    // option is needed to find it.
    std::filesystem::copy_file(FakeEncoderPath("fake_ends_at_once.so"), cli.WorkDir() / "lumo.so");
    const CliRunner::Result result = cli.Run({});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The number of processors depends on the machine, so it is read from the report. The result
    // line shows it as CPU[n], and leaves it out when it is 1.
    const int processors = ReportedProcessors(result.out);
    const std::string cpu = processors > 1 ? " CPU[" + std::to_string(processors) + "]" : "";
    EXPECT_EQ(ResultLines(result.out), std::vector<std::string> { "[RESULT]  0x  / PSY No / UNIT MMX SSE SSE2" + cpu });
    EXPECT_NE(result.out.find("\n[DLL] LUMO DLL fake encoder 1.0\n[RESULT]"), std::string::npos);
    EXPECT_EQ(result.out.back(), '\n');
}

TEST(CliOutputTest, TestAllPrintsOneLinePerConditionInOrder)
{
    CliRunner cli;
    // The progress has to be asked for, because standard error is captured here and is no
    // terminal.
    const CliRunner::Result result
        = cli.Run({ "--all", "--progress", "--library", FakeEncoderPath("fake_ends_at_once.so") });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const int processors = ReportedProcessors(result.out);
    std::vector<std::string> expected;
    // The loops give the order of the run: psy outermost, then processors, then units. The fake
    // library offers MMX, SSE and SSE2, which makes four unit sets, so 4 processors give 2 * 4 * 4
    // = 32 lines.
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
    // Each step names its condition and the time the run still needs.
    EXPECT_NE(result.err.find("1 / " + std::to_string(expected.size()) + ": units none / psy off / cpus 1, about "),
        std::string::npos)
        << result.err;
    // The last step combines the end of each loop: most units, psy on, most processors. The
    // counter holds digits, spaces and a slash, so it can go into the expression without escapes.
    const std::regex lastStep(
        last + ": units mmx,sse,sse2 / psy on / cpus " + std::to_string(processors) + R"(, about \d+:\d\d left \[#)");
    EXPECT_TRUE(std::regex_search(result.err, lastStep)) << result.err;
}

TEST(CliOutputTest, SettingsForOneCondition)
{
    CliRunner cli;
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    // Naming sse2 brings in SSE, which it builds on, but not MMX; the result line shows just those
    // two.
    const CliRunner::Result chosen = cli.Run({ "--library", library, "--units", "sse2", "--psy", "--cpus", "1" });
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_EQ(ResultLines(chosen.out), std::vector<std::string> { "[RESULT]  0x  / PSY Yes / UNIT SSE SSE2" });

    // "none" clears the units that a run without --units would use, so nothing follows UNIT.
    const CliRunner::Result none = cli.Run({ "--library", library, "--units", "none", "--cpus", "1" });
    EXPECT_EQ(ResultLines(none.out), std::vector<std::string> { "[RESULT]  0x  / PSY No / UNIT" });

    // e3dnow needs 3dnow, so the message names both although one was given; mmx is offered and is
    // not named.
    const CliRunner::Result notOffered = cli.Run({ "--library", library, "--units", "mmx,e3dnow" });
    EXPECT_EQ(notOffered.exitCode, 2);
    EXPECT_NE(
        notOffered.err.find("the library does not offer 3dnow, e3dnow; it offers mmx, sse, sse2"), std::string::npos)
        << notOffered.err;
    EXPECT_EQ(notOffered.out, "");

    // The upper end of the range depends on the machine, so the expected text stops before it.
    const CliRunner::Result tooMany = cli.Run({ "--library", library, "--cpus", "100000" });
    EXPECT_EQ(tooMany.exitCode, 2);
    EXPECT_NE(
        tooMany.err.find("--cpus: 100000 is beyond the processors this process may run on; give counts from 1 to "),
        std::string::npos)
        << tooMany.err;

    const CliRunner::Result timer = cli.Run({ "--library", library, "--timer-method", "2", "--report" });
    EXPECT_EQ(timer.exitCode, 0) << timer.err;
}

// The LAME library (lumo-lame.so) offers no unit, so naming one is refused in one line before anything is measured.
TEST(CliOutputTest, LumoOffersNoUnit)
{
    // LUMO_LIBRARY must be set for this test: its value goes straight into an argument string,
    // which cannot be made from null.
    CliRunner cli;
    const CliRunner::Result refused = cli.Run({ "--library", std::getenv("LUMO_LIBRARY"), "--units", "mmx" });
    EXPECT_EQ(refused.exitCode, 2);
    // The whole of standard error is compared, so the refusal is the one line written.
    EXPECT_EQ(refused.err, "ravelin-cli: --units: the library does not offer mmx; it offers none\n");
    EXPECT_EQ(refused.out, "");
}

TEST(CliOutputTest, ShortOptionsAndTheEndOfTheOptionsRunTheSameCondition)
{
    CliRunner cli;
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    const std::vector<std::string> expected { "[RESULT]  0x  / PSY Yes / UNIT SSE SSE2" };
    // The second list packs the same settings: "-pqc1" is -p, -q and -c with 1, "-usse2" and "-l"
    // carry their values in the same word, and the closing "--" adds nothing.
    for (const std::vector<std::string>& args : {
             std::vector<std::string> { "-l", library, "-u", "sse2", "-p", "-c", "1", "-q" },
             std::vector<std::string> { "-pqc1", "-usse2", "-l" + library, "--" },
         }) {
        const CliRunner::Result result = cli.Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ResultLines(result.out), expected) << args.front();
    }
}

TEST(CliOutputTest, ProgressOnlyOnATerminalUnlessAsked)
{
    CliRunner cli;
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    struct Case {
        std::vector<std::string> args;
        bool bProgress;
    };
    // In the third case -q follows --progress, and the later of the two decides.
    const Case cases[] = {
        { { "--all", "-l", library }, false },
        { { "--all", "-l", library, "--progress" }, true },
        { { "--all", "-l", library, "--progress", "-q" }, false },
    };
    for (const Case& c : cases) {
        const CliRunner::Result result = cli.Run(c.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_FALSE(ResultLines(result.out).empty());
        if (c.bProgress) {
            EXPECT_NE(result.err.find("1 / "), std::string::npos) << result.err;
        } else {
            // Without progress, one line remains: the library in use. Its path is resolved by
            // canonical(), so the expected text has to be resolved in the same way.
            EXPECT_EQ(result.err, "ravelin-cli: encoder library " + std::filesystem::canonical(library).string() + "\n")
                << c.args.back();
        }
    }
}

TEST(CliOutputTest, WithoutALibraryEveryPathTriedIsListedInOrder)
{
    CliRunner cli;
    const std::string work = cli.WorkDir().string() + "/";
    const std::string settings = (cli.ConfigDir() / "Tidewolf" / "LUMO_DLL.conf").string();
    // This candidate is relative to the program's folder. The path is normalised as text, without
    // touching the disk, because the file does not exist.
    const std::string beside = (std::filesystem::path(std::getenv("RAVELIN_CLI")).parent_path() / kEncoderBesideProgram)
                                   .lexically_normal()
                                   .string();
    // The names are listed in the order in which they are tried, and the order is part of the
    // check: with several libraries present, it decides which one is used.
    const std::vector<std::string> tried = {
        work + "dll/Lumo2Bench.so: no such file",
        work + "Lumo2Bench.so: no such file",
        work + "Lumo3Bench.so: no such file",
        work + "LumoBench.so: no such file",
        work + "Bench.so: no such file",
        work + "lumo.so: no such file",
    };
    const std::string head = "Ravelin: Can't read LUMO-DLL.\nInstall LumoCoder for Windows again.\n"
                             "ravelin-cli: looked for an encoder library in this order:\n";
    const std::string tail = "  " + beside + " (installed with the program): no such file\n"
        + "  lumo.so: not found in the loader's search path\n"
        + "ravelin-cli: name the library file with --library PATH\n";
    std::string listed;
    for (const std::string& line : tried)
        listed += "  " + line + "\n";

    const CliRunner::Result unset = cli.Run({ "--report" });
    EXPECT_EQ(unset.exitCode, 0);
    // INSTPATH is tried after the working directory and before the library installed with the
    // program. Even when it is not set, it keeps its line, which tells the user where it could be
    // set.
    EXPECT_EQ(unset.err, head + listed + "  INSTPATH in " + settings + ": not set\n" + tail);

    // The output stream creates the file but not its folder, so the folder has to come first.
    std::filesystem::create_directories(cli.ConfigDir() / "Tidewolf");
    const std::string notALibrary = FakeEncoderPath("not_a_library.so");
    // The stream is a temporary that closes at the end of this statement, so the settings are on
    // disk before the program starts.
    std::ofstream(settings) << "[General]\nINSTPATH=" << notALibrary << "\n";
    const CliRunner::Result set = cli.Run({});
    EXPECT_EQ(set.exitCode, 1);
    const std::string instpath = "  " + notALibrary + " (INSTPATH): not a shared library (";
    // The reason in the brackets comes from the system's loader and can differ, so the text is
    // compared up to the opening bracket and again from the closing one.
    EXPECT_EQ(set.err.rfind(head + listed + instpath, 0), 0u) << set.err;
    EXPECT_NE(set.err.find(")\n" + tail), std::string::npos) << set.err;
}

TEST(CliOutputTest, LibraryOptionSaysWhyBindingFailed)
{
    CliRunner cli;
    struct Case {
        std::string path;
        std::string reason;
    };
    // The cases go through the stages of binding in turn: finding the file, loading it, looking up
    // its functions, and calling its initialisation. Where the loader adds its own words, the
    // expected text ends at the bracket.
    const Case cases[] = {
        { FakeEncoderPath("missing.so"), "no such file" },
        { FakeEncoderPath("not_a_library.so"), "not a shared library (" },
        { FakeEncoderPath("fake_missing_export.so"), "a required function is missing: MPGE_getUnitStates" },
        { FakeEncoderPath("fake_init_fails.so"), "initialisation refused (MPGE_initializeWork returned an error)" },
    };
    for (const Case& c : cases) {
        const CliRunner::Result result = cli.Run({ "--library", c.path });
        EXPECT_EQ(result.exitCode, 1) << c.path;
        EXPECT_EQ(result.out, "");
        const std::string line = "ravelin-cli: cannot bind the encoder library " + c.path + ": " + c.reason;
        EXPECT_EQ(result.err.rfind(line, 0), 0u) << result.err;
        // A library named by the user is the one candidate, so there must be no list of other
        // paths after the reason.
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
    }
}

TEST(CliOutputTest, WithoutTheSystemCheckTheProcessorIsStillIdentified)
{
    CliRunner cli;
    const CliRunner::Result result = cli.Run({ "--report" });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.find("Unknown CPU"), std::string::npos) << result.out;
    // The question mark stands for a clock that was not measured, while the name, signature and
    // caches must still be filled in.
    EXPECT_NE(result.out.find(" / ? MHz\n"), std::string::npos) << "nothing measured\n" << result.out;
    std::smatch signature;
    // The test stops if nothing matched, because the captured group is read next.
    ASSERT_TRUE(std::regex_search(result.out, signature, std::regex(R"(\n (\d+/\d+/\d+/\d+/\d+/\d+)\n)")))
        << result.out;
    EXPECT_NE(signature[1], "0/0/0/0/0/0");
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(\n L1\w*Cache +\d+KB)"))) << result.out;
    // Speeds are printed in MB/s, so none may appear when nothing was measured.
    EXPECT_EQ(result.out.find("MB/s"), std::string::npos) << result.out;
}

TEST(CliOutputTest, LibraryOptionBindsOrFails)
{
    CliRunner cli;
    std::filesystem::copy_file(FakeEncoderPath("fake_init_fails_after_bind.so"), cli.WorkDir() / "mine.so");
    // A bare name is the file in the working directory; its refusal gives the one failure line.
    const CliRunner::Result failing = cli.Run({ "--all", "--library", "mine.so" });
    // This library binds and then refuses to initialise for the run, which counts as a library
    // failure (5) and leaves a result line. The missing file below is not bound at all, which
    // gives 1 and an empty log.
    EXPECT_EQ(failing.exitCode, 5) << failing.err;
    // One line in spite of --all: the failure ends the run and is not repeated for each condition.
    EXPECT_EQ(ResultLines(failing.out), std::vector<std::string> { "[RESULT] Initialize Failed" });
    EXPECT_EQ(failing.err.find("Can't read LUMO-DLL"), std::string::npos);

    const CliRunner::Result missing = cli.Run({ "--library", "missing.so" });
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("ravelin-cli: cannot bind the encoder library missing.so"), std::string::npos);
    EXPECT_EQ(missing.out, "");
}

TEST(CliOutputTest, CtrlCInLoopModeStopsThenVerifies)
{
    // The interrupt waits for the text " sec: ", so it arrives when there is something measured to
    // verify.
    CliRunner cli;
    // The loop caption starts with the measured time once the first chunk is done.
    const CliRunner::Result result = cli.RunAndInterrupt(
        { "--loop", "--progress", "--cpus", "1", "--library", FakeEncoderPath("fake_complete.so") }, { " sec: " });
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = ResultLines(result.out);
    ASSERT_EQ(lines.size(), 1u) << result.out;
    // The pattern asks for a speed with two decimals, the units and, at the end, the verification
    // that follows the stop. The numbers themselves vary from run to run.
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
    // The notice and the result heading are both translated, so each language brings its own pair
    // of texts to search for.
    const Case cases[] = {
        { "LANG=C", "Wait", "[RESULT]" },
        { "LANG=ja_JP.UTF-8", "処理中", "[結果]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszEnvironment);
        // A new runner for each language keeps the two runs in separate folders.
        CliRunner cli;
        // The library holds the first condition's warm-up until "Wait" has shown; the step counter
        // shows before it starts.
        const CliRunner::Result result
            = cli.RunInterruptWhileHeld({ "--all", "--progress", "--library", FakeEncoderPath("fake_held.so") }, "1 / ",
                c.strWait, c.pszEnvironment);
        // The notice stands on a line of its own, and it is in the output collected while the
        // library was still held. That proves it did not wait for the step to finish.
        EXPECT_NE(result.errWhileHeld.find("\n" + c.strWait + "\n"), std::string::npos) << result.errWhileHeld;
        // No result heading yet, so the step was indeed still running when the notice appeared.
        EXPECT_EQ(result.outWhileHeld.find(c.strResultHead), std::string::npos) << result.outWhileHeld;

        // Released, the step ends with its result line and the run stops after it.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::size_t wait = result.err.find(c.strWait);
        // The search goes on one place behind the first notice and must find nothing, since
        // releasing the step must not print the notice again.
        EXPECT_EQ(result.err.find(c.strWait, wait + 1), std::string::npos) << "shown once: " << result.err;
        EXPECT_LT(wait, result.err.find("stopping after this condition")) << result.err;
        std::size_t results = 0;
        // Counts the translated heading, which ResultLines would not recognise. One result means
        // that the interrupted step was completed and the next one was not started.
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
        { "--loop", "--progress", "--cpus", "1", "--library", FakeEncoderPath("fake_complete.so") },
        { "[", "stopping" });
    // 128 + 2, the status for an end by SIGINT, in contrast to the 0 after a single Ctrl-C.
    EXPECT_EQ(twice.exitCode, 130);
    // Nothing is verified or reported after the second interrupt, even though the loop had
    // started.
    EXPECT_TRUE(ResultLines(twice.out).empty());
}

} // namespace
} // namespace ravelin
