/*
 * Runs the program with fake encoder libraries or stored result documents and checks that its
 * accounts of a run agree: the [RESULT] lines of the log, the tables on standard error, the JSON
 * document and the exit status. Each test has its own CliRunner, and the runs within a test share
 * its working directory, so a document written by one run can be read back by the test or handed
 * to a later `compare`. The helpers at the top pick lines and figures out of the captured text.
 * Expected texts are compared literally, down to column widths, so a change of wording in the
 * program needs a change here too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "cli/cli_runner.h"
#include "support/fake_encoders.h"
#include "support/json_schema_check.h"

namespace ravelin {
namespace {

using nlohmann::json;
using testing::CliRunner;
using testing::FakeEncoderPath;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Keeps the lines that begin with "[RESULT]", in the order of the log; the same text further along
// a line does not count.
std::vector<std::string> ResultLines(const std::string& text)
{
    std::vector<std::string> results;
    for (const std::string& line : Lines(text))
        if (line.rfind("[RESULT]", 0) == 0)
            results.push_back(line);
    return results;
}

// Reads the number between " * " and " / " in the report's [CPU] line: "[CPU] name * 4 / 8" gives
// 4. A report without such a figure counts as one processor.
int ReportedProcessors(const std::string& log)
{
    std::smatch match;
    return std::regex_search(log, match, std::regex(R"(\[CPU\] .* \* (\d+) / )")) ? std::stoi(match[1]) : 1;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Only builds the path and does not look whether the file is there, so a test can also use it to
// name a document that does not exist.
std::string Fixture(const std::string& name)
{
    const char* root = std::getenv("RAVELIN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/results/" + name;
}

// The ASSERT here leaves only this helper, not the test that called it, so the caller's own checks
// still run after a failure. A schema that could not be loaded is a failure, not a silent pass.
void ExpectDocumentedFormat(const json& document)
{
    const testing::JsonSchemaCheck schema = testing::JsonSchemaCheck::ResultFormat();
    ASSERT_TRUE(schema.IsLoaded());
    const std::vector<std::string> violations = schema.Violations(document);
    EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations);
}

TEST(CliResultsTest, RepeatsOverAProcessorListGiveTablesAndADocument)
{
    CliRunner cli;
    const CliRunner::Result probe = cli.Run({ "--report" });
    // On a machine with one processor the list "1-2" would be refused with exit status 2, so there
    // would be nothing to check.
    if (ReportedProcessors(probe.out) < 2)
        GTEST_SKIP() << "a scaling needs two processors";
    // Two conditions, 1 and 2 processors, with two runs each: four runs in all.
    const CliRunner::Result run = cli.Run({ "--library", FakeEncoderPath("fake_ends_at_once.so"), "--repeat", "2",
        "--cpus", "1-2", "--json", "out.json", "--progress" });
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The log is what it always was: one line per condition.
    const std::vector<std::string> lines = ResultLines(run.out);
    EXPECT_EQ(lines,
        (std::vector<std::string> {
            "[RESULT]  0x  / PSY No / UNIT MMX SSE SSE2", "[RESULT]  0x  / PSY No / UNIT MMX SSE SSE2 CPU[2]" }));
    // The tables are matched as one string, so row order and column widths count as well. Every
    // speed is 0.00x with this library, and a speed-up over zero cannot be worked out, which is
    // why the scaling rows show dashes.
    EXPECT_NE(run.err.find("2 runs of each condition; the log shows the median\n"
                           "condition                                 minimum      median     maximum   spread  runs\n"
                           "units mmx,sse,sse2 / psy off / cpus 1       0.00x       0.00x       0.00x    0.0 %     2\n"
                           "units mmx,sse,sse2 / psy off / cpus 2       0.00x       0.00x       0.00x    0.0 %     2\n"
                           "scaling: speed-up over 1 processor, efficiency = speed-up / processors\n"
                           "processors       speed  speed-up  efficiency\n"
                           "         1       0.00x         -           -\n"
                           "         2       0.00x         -           -\n"),
        std::string::npos)
        << run.err;
    // The first of two conditions, in its second run of two.
    EXPECT_NE(run.err.find("1 / 2, run 2 / 2: units mmx,sse,sse2 / psy off / cpus 1, about "), std::string::npos)
        << "the caption names the sample and its condition";

    // With the last argument false, a malformed document gives a discarded value in place of an
    // exception, so the next line reports it as an ordinary test failure.
    const json document = json::parse(ReadFile(cli.WorkDir() / "out.json"), nullptr, false);
    ASSERT_FALSE(document.is_discarded());
    ExpectDocumentedFormat(document);
    EXPECT_EQ(document["run"]["repeat"], 2);
    ASSERT_EQ(document["conditions"].size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The document keeps the conditions in the order of the log, so index 0 is the run on 1
        // processor and index 1 the run on 2.
        EXPECT_EQ(document["conditions"][i]["result_text"], lines[i]);
        EXPECT_EQ(document["conditions"][i]["samples"].size(), 2u);
        EXPECT_EQ(document["conditions"][i]["settings"]["cpus"], i + 1);
    }
    EXPECT_EQ(document["scaling"].size(), 2u);
    EXPECT_EQ(document["library"]["path"], FakeEncoderPath("fake_ends_at_once.so"));
    EXPECT_EQ(document["library"]["version_text"], "fake encoder 1.0");
    // The report text in the document must stand in the log word for word.
    EXPECT_NE(run.out.find(document["system"]["report_text"].get<std::string>()), std::string::npos);
    EXPECT_FALSE(document["environment"]["load_average_before"].is_null());

    // A run compared with itself: every condition within noise.
    const CliRunner::Result same = cli.AsGiven().Run({ "compare", "out.json", "out.json" });
    EXPECT_EQ(same.exitCode, 0) << same.err;
    // Counting the rows keeps the loop from passing when no line begins with "units "; there must
    // be one for each of the two conditions.
    int rows = 0;
    for (const std::string& line : Lines(same.out))
        if (line.rfind("units ", 0) == 0) {
            ++rows;
            EXPECT_NE(line.find("within noise"), std::string::npos) << line;
        }
    EXPECT_EQ(rows, 2);
}

// Lists the status of each sample in the order of the document. A sample without one gives
// "(none)", so a missing field shows up as a difference in the comparison.
std::vector<std::string> SampleStatuses(const json& condition)
{
    std::vector<std::string> statuses;
    for (const json& sample : condition["samples"])
        statuses.push_back(sample.value("status", std::string("(none)")));
    return statuses;
}

// The library refuses the settings of the second run: the log says "Initialize Failed", and the
// tables, the document and the exit status say the same; the figures rest on the one complete run.
TEST(CliResultsTest, ARunTheLibraryRefusedIsMarkedAndLeftOutOfTheFigures)
{
    CliRunner cli;
    const CliRunner::Result run = cli.Run({ "--library", FakeEncoderPath("fake_init_fails_after_one_condition.so"),
        "--cpus", "1", "--repeat", "3", "--json", "out.json" });
    EXPECT_EQ(run.exitCode, 5) << run.err;
    // This is the only [RESULT] line, although the first run was complete: no median line is
    // printed beside the failure.
    EXPECT_EQ(ResultLines(run.out), std::vector<std::string> { "[RESULT] Initialize Failed" });
    EXPECT_NE(run.err.find("3 runs of each condition were asked, not all complete; the figures and the log's median "
                           "are of the complete runs\n"),
        std::string::npos)
        << run.err;
    // The "1" is the number of complete runs in the last column, and the note after it accounts
    // for the refused one.
    EXPECT_TRUE(std::regex_search(run.err, std::regex(R"(cpus 1 .* %     1  \(1 refused by the library\)\n)")))
        << run.err;
    const json document = json::parse(ReadFile(cli.WorkDir() / "out.json"), nullptr, false);
    ASSERT_FALSE(document.is_discarded());
    ExpectDocumentedFormat(document);
    ASSERT_EQ(document["conditions"].size(), 1u);
    const json& condition = document["conditions"][0];
    // Three runs were asked for but two are listed: nothing is recorded for a third run after the
    // refusal.
    EXPECT_EQ(SampleStatuses(condition), (std::vector<std::string> { "complete", "refused" }));
    EXPECT_EQ(condition["complete_samples"], 1);
    // With a single complete run the median is that run's speed, so the refused sample has not
    // pulled it down.
    EXPECT_EQ(condition["median_x"], condition["samples"][0]["speed_x"]);
}

// Ctrl-C in the first of three runs: the condition still gets its line (what was measured so
// far), but that run is marked as stopped and no figure rests on it.
TEST(CliResultsTest, AStoppedRunIsMarkedAndNoFigureRestsOnIt)
{
    CliRunner cli;
    // The runner waits for "run 1 / 3" on standard error, sends Ctrl-C, waits for "Wait" and only
    // then creates the file that lets the held encoding end. Both markers must stay in step with
    // the program's texts, or each wait runs to its limit of about half a minute.
    const CliRunner::Result run
        = cli.RunInterruptWhileHeld({ "--library", FakeEncoderPath("fake_held_encoding.so"), "--cpus", "1", "--repeat",
                                        "3", "--json", "out.json", "--progress" },
            "run 1 / 3", "Wait");
    // A run stopped with Ctrl-C still ends with status 0, unlike a refusal by the library, which
    // gives 5.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = ResultLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    // The speed must begin with a digit from 1 to 9, so a line with 0x would not pass: the part
    // measured before the stop has to give a real figure.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[RESULT\]  [1-9][0-9.]*x  / PSY No / UNIT MMX SSE SSE2)")))
        << lines[0];
    EXPECT_NE(run.err.find("3 runs of each condition were asked, not all complete"), std::string::npos) << run.err;
    // Minimum, median, maximum and spread are dashes because no run is complete, and the count of
    // runs is 0.
    EXPECT_TRUE(std::regex_search(run.err, std::regex(R"(cpus 1 +- +- +- +- +0  \(1 stopped\)\n)"))) << run.err;
    const json document = json::parse(ReadFile(cli.WorkDir() / "out.json"), nullptr, false);
    ASSERT_FALSE(document.is_discarded());
    ExpectDocumentedFormat(document);
    const json& condition = document["conditions"][0];
    // One sample only: the second and third runs leave no entry after the stop.
    EXPECT_EQ(SampleStatuses(condition), std::vector<std::string> { "stopped" });
    EXPECT_EQ(condition["complete_samples"], 0);
    EXPECT_LT(condition["samples"][0]["measured_seconds"].get<double>(), 3.5);
    EXPECT_EQ(condition["result_text"], lines[0]);
}

// With "-" the document has standard output to itself. The whole of that stream must parse as
// JSON, so a single log line there would fail the test, and the [RESULT] line is looked for in
// standard error instead.
TEST(CliResultsTest, DocumentOnStandardOutputSendsTheLogToStandardError)
{
    CliRunner cli;
    const CliRunner::Result run = cli.Run({ "--library", FakeEncoderPath("fake_ends_at_once.so"), "--json", "-" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json document = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << run.out;
    ExpectDocumentedFormat(document);
    EXPECT_EQ(ResultLines(run.err).size(), 1u) << run.err;
    ASSERT_EQ(document["conditions"].size(), 1u);
    EXPECT_EQ(document["conditions"][0]["result_text"], ResultLines(run.err)[0]);
    EXPECT_EQ(document["conditions"][0]["samples"].size(), 1u);
    // A single condition gives nothing to scale against, so the list is there but empty.
    EXPECT_TRUE(document["scaling"].empty());
    EXPECT_EQ(run.err.find("runs of each condition"), std::string::npos) << "one run has no spread to show";
}

// A report measures nothing, yet its document must still meet the same schema, with an empty list
// of conditions and a null library.
TEST(CliResultsTest, ReportOnlyDocumentHasNoConditions)
{
    CliRunner cli;
    const CliRunner::Result run = cli.Run({ "--report", "--json", "report.json" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json document = json::parse(ReadFile(cli.WorkDir() / "report.json"), nullptr, false);
    ASSERT_FALSE(document.is_discarded());
    ExpectDocumentedFormat(document);
    EXPECT_TRUE(document["conditions"].empty());
    EXPECT_TRUE(document["library"].is_null());
}

// Each bad command line must end with status 2, a message that names the option, and no [RESULT]
// line.
TEST(CliResultsTest, BadValuesAreRefusedWithExitCode2)
{
    CliRunner cli;
    // The limit for --cpus depends on the machine, so it is read from the program's own report
    // first. With 8 processors tooMany is "1-9", and the message must name 9 and the range 1 to 8.
    const int processors = ReportedProcessors(cli.Run({ "--report" }).out);
    struct Case {
        std::vector<std::string> args;
        // Only the beginning of the message, without the "ravelin-cli: " prefix; what follows it
        // is not checked. This is how a case can stop at "(", where the reason for a failed write
        // comes next.
        std::string message;
    };
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    const std::string tooMany = "1-" + std::to_string(processors + 1);
    // The cases cover both ways to give a value, "--cpus x" and "--cpus=2,2", and the short "-c",
    // whose message still uses the long name.
    const Case cases[] = {
        { { "--cpus", "4-1" },
            "--cpus: '4-1' is not a list of processor counts; give integers from 1 as a list such as 1,2,4,8 or a "
            "range such as 1-16, each count once" },
        { { "--cpus", "1,,2" }, "--cpus: '1,,2' is not a list of processor counts" },
        { { "--cpus=2,2" }, "--cpus: '2,2' is not a list of processor counts" },
        { { "-c", "0-3" }, "--cpus: '0-3' is not a list of processor counts" },
        { { "--cpus", "x" }, "--cpus: 'x' is not a processor count; give an integer from 1" },
        { { "--library", library, "--cpus", tooMany },
            "--cpus: " + std::to_string(processors + 1)
                + " is beyond the processors this process may run on; give counts from 1 to "
                + std::to_string(processors) },
        { { "--repeat", "0" }, "--repeat: '0' is not a number of runs; give an integer from 1 to 1000" },
        { { "--repeat=x" }, "--repeat: 'x' is not a number of runs" },
        { { "--repeat", "1001" }, "--repeat: '1001' is not a number of runs" },
        { { "--repeat" }, "--repeat needs a value" },
        { { "--repeat", "2", "--loop" }, "--loop runs until Ctrl-C; it cannot be combined with --repeat" },
        { { "--report", "--repeat", "2" }, "--report prints the report only; it cannot be combined with --repeat" },
        { { "--json=" }, "--json needs a file path" },
        { { "--json", "no-such-folder/out.json" }, "--json: cannot write 'no-such-folder/out.json' (" },
        { { "--cpuid-dump", "dump.txt", "--json", "out.json" }, "--cpuid-dump identifies a recorded processor" },
    };
    for (const Case& c : cases) {
        const CliRunner::Result result = cli.Run(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        // rfind with position 0 can match only at the start, so the result is 0 when the text
        // begins with the message and npos otherwise.
        EXPECT_EQ(result.err.rfind("ravelin-cli: " + c.message, 0), 0u) << result.err;
        EXPECT_EQ(ResultLines(result.out), std::vector<std::string> {}) << c.message;
    }
}

// The stored documents make the figures the same on every machine, so the rows can be checked to
// the last digit. The second half goes through inputs that `compare` must turn down.
TEST(CliResultsTest, ComparisonOfTwoMachinesAndOfFilesOfTheWrongKind)
{
    const std::string kUsage = "ravelin-cli: compare: give two result files or more: ravelin-cli compare A.json "
                               "B.json [C.json ...] [--reference N] [--fail-if-slower PCT] [--format "
                               "text|markdown|csv]\n";
    CliRunner cli;
    // The setting stays with the runner, so it holds for every later Run in this test.
    cli.AsGiven();
    const std::string a = Fixture("machine_a.json");
    const std::string b = Fixture("machine_b.json");
    const CliRunner::Result two = cli.Run({ "compare", a, b });
    EXPECT_EQ(two.exitCode, 0) << two.err;
    EXPECT_EQ(two.err, "");
    // The ratio is B over A: 72.00 / 58.00 = 1.241, shown as 1.24 and as 24.1 % faster. For
    // speeds, a ratio above 1 is a gain.
    EXPECT_NE(two.out.find("units mmx,sse,sse2 / psy off / cpus 2    58.00x    72.00x  1.24  24.1 % faster  "
                           "significant (p = 0.003)\n"),
        std::string::npos)
        << two.out;
    // A condition found in one document only is listed by itself, as it has no partner to be
    // compared with.
    EXPECT_NE(two.out.find("only in B: units mmx,sse,sse2 / psy off / cpus 4\n"), std::string::npos) << two.out;
    // The option spelling --compare must print exactly what the command `compare` prints.
    EXPECT_EQ(cli.Run({ "--compare", a, b }).out, two.out);

    // Against itself every ratio is 1.00.
    const CliRunner::Result same = cli.Run({ "compare", a, a });
    EXPECT_EQ(same.exitCode, 0);
    int ratios = 0;
    for (const std::string& line : Lines(same.out)) {
        if (line.rfind("units ", 0) == 0) {
            // Either verdict is accepted for equal conditions, but the ratio and "no change" must
            // be there, and the verdict must end the line.
            EXPECT_TRUE(std::regex_search(
                line, std::regex("  1\\.00  no change  (not significant \\(p = 1\\.000\\)|within noise)$")))
                << line;
            ++ratios;
        } else if (std::regex_match(line, std::regex("(L1|L2|L3|memory) .*"))) {
            // The cache and memory rows carry no verdict on significance, so the line must end at
            // "no change".
            EXPECT_TRUE(std::regex_search(line, std::regex("  1\\.00  no change$"))) << line;
            ++ratios;
        }
    }
    // Nine rows in all, conditions and memory levels together. Without this count, a change in the
    // row names would leave the loop with nothing to check.
    EXPECT_EQ(ratios, 3 + 2 * 3);

    // Opening a FIFO for reading waits until some process opens it for writing, and none does
    // here, so the program has to turn it down before it opens it that way.
    const std::string fifo = (cli.WorkDir() / "fifo.json").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = (cli.WorkDir() / "large.json").string();
    // resize_file needs an existing file, so an empty one is created first. It then grows to 16 *
    // 1024 * 1024 + 1 = 16777217 bytes, one more than the limit.
    std::ofstream(large).close();
    std::filesystem::resize_file(large, 16 * 1024 * 1024 + 1);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Here err is the whole of standard error, line end included, not just its beginning as in the
    // test of bad values. With two documents the valid references are 1 and 2, so "0" and "3" are
    // the nearest values outside.
    const Case refused[] = {
        { { "compare", a, Fixture("not_a_result.json") },
            "ravelin-cli: compare: " + Fixture("not_a_result.json")
                + ": not a Ravelin result (no \"format\": \"ravelin-result\")\n" },
        { { "compare", Fixture("machine_c.json"), b },
            "ravelin-cli: compare: " + Fixture("machine_c.json") + ": cannot read (No such file or directory)\n" },
        { { "compare", a }, kUsage },
        { { "--all", "--compare", a, b }, kUsage },
        { { "compare", a, b, "--all" }, kUsage },
        { { "compare", a, b, "--reference", "3" },
            "ravelin-cli: compare: --reference: '3' is not a document's number; give 1 to 2\n" },
        { { "compare", a, b, "--reference=0" },
            "ravelin-cli: compare: --reference: '0' is not a document's number; give 1 to 2\n" },
        { { "compare", a, b, "--fail-if-slower", "-5" },
            "ravelin-cli: compare: --fail-if-slower: '-5' is not a percentage; give a number from 0\n" },
        { { "compare", a, b, "--format", "html" },
            "ravelin-cli: compare: --format: 'html' is not a format; give text, markdown or csv\n" },
        { { "compare", a, b, "--format" }, "ravelin-cli: compare: --format needs a value\n" },
        // Read only when it is a regular file of at most 16 MB: these would be read until memory
        // runs out, or wait for a writer.
        { { "compare", a, "/dev/zero" }, "ravelin-cli: compare: /dev/zero: not a regular file\n" },
        { { "compare", fifo, b }, "ravelin-cli: compare: " + fifo + ": not a regular file\n" },
        { { "compare", a, Fixture("") }, "ravelin-cli: compare: " + Fixture("") + ": not a regular file\n" },
        { { "compare", a, large },
            "ravelin-cli: compare: " + large + ": larger than a result document can be (16 MB)\n" },
    };
    for (const Case& c : refused) {
        const CliRunner::Result result = cli.Run(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.err;
        EXPECT_EQ(result.err, c.err);
        // A refusal comes before any output, so no part of a table may be printed.
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
} // namespace ravelin

namespace ravelin {
namespace {

// A CI job's guard: exit status 4 when a run is significantly slower than the reference by more
// than the limit, 0 for a repeat of the same run or a slowdown within the limit.
TEST(CliResultsTest, FailIfSlowerGuardsAgainstASignificantRegression)
{
    CliRunner cli;
    cli.AsGiven();
    const std::string base = Fixture("run_base.json");
    const std::string repeat = Fixture("run_repeat.json");
    const std::string slower = Fixture("run_slower.json");
    // The slowdown is 10.0 %, above the limit of 5 and significant, so both conditions for status
    // 4 are met.
    const CliRunner::Result regression = cli.Run({ "compare", base, slower, "--fail-if-slower", "5" });
    EXPECT_EQ(regression.exitCode, 4) << regression.err;
    EXPECT_EQ(regression.err,
        "ravelin-cli: compare: " + slower + " is 10.0 % slower than " + base
            + " in units mmx,sse,sse2 / psy off / cpus 1, significantly and beyond --fail-if-slower 5 %\n");
    EXPECT_NE(regression.out.find("10.0 % slower  significant (p < 0.001)"), std::string::npos) << regression.out;

    // The same significant slowdown of 10.0 % lies within a limit of 12, so the status is 0.
    EXPECT_EQ(cli.Run({ "compare", base, slower, "--fail-if-slower=12" }).exitCode, 0);
    // A limit of 0 lets no slowdown pass for its size, so the repeat passes only because it is not
    // significantly slower.
    EXPECT_EQ(cli.Run({ "compare", base, repeat, "--fail-if-slower", "0" }).exitCode, 0);
    // Three documents, the repeat as the reference: the slower run still fails the guard.
    const CliRunner::Result three
        = cli.Run({ "compare", base, repeat, slower, "--reference", "2", "--fail-if-slower", "5", "--format", "csv" });
    EXPECT_EQ(three.exitCode, 4) << three.err;
    EXPECT_EQ(three.out.rfind("reference,document,kind,", 0), 0u) << three.out;
    // The first column is the reference, here the second document given. Both of the others are
    // set against it, including base, which stands before it on the command line.
    EXPECT_NE(three.out.find(repeat + "," + slower + ",condition,"), std::string::npos) << three.out;
    EXPECT_NE(three.out.find(repeat + "," + base + ",condition,"), std::string::npos) << three.out;

    // Two sweeps, size by size.
    const CliRunner::Result sweeps = cli.Run({ "compare", Fixture("sweep_a.json"), Fixture("sweep_b.json") });
    EXPECT_EQ(sweeps.exitCode, 0) << sweeps.err;
    // For latency less is better: 1.20 / 1.50 = 0.80 means 20.0 % faster, whereas a speed ratio
    // below 1 would be a loss.
    EXPECT_NE(sweeps.out.find("4 KB  latency       1.50 ns     1.20 ns  0.80  20.0 % faster\n"), std::string::npos)
        << sweeps.out;
    EXPECT_NE(sweeps.out.find("only in B: size 7 KB\n"), std::string::npos) << sweeps.out;
}

// --pin narrows the whole run: the document lists the processors it was allowed, and one line
// says so when that is not every processor online.
TEST(CliResultsTest, PinnedRunRecordsItsProcessors)
{
    CliRunner cli;
    const CliRunner::Result run = cli.Run({ "--library", FakeEncoderPath("fake_ends_at_once.so"), "--pin", "0",
        "--cpus", "1", "--no-system-check", "--json", "out.json", "--progress" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json document = json::parse(ReadFile(cli.WorkDir() / "out.json"), nullptr, false);
    ASSERT_FALSE(document.is_discarded());
    ExpectDocumentedFormat(document);
    // The list must hold processor 0 alone, whatever number the machine has.
    const json& allowed = document["system"]["allowed_processors"];
    ASSERT_EQ(allowed.size(), 1u) << allowed.dump();
    EXPECT_EQ(allowed[0]["processor"], 0);
    EXPECT_TRUE(allowed[0]["smt_siblings"].is_array());
    const std::regex line(R"(ravelin-cli: running on processors 0 \(1 of the (\d+) online\)\n)");
    std::smatch match;
    // The line appears only when the pinned set is smaller than the set online, for example "0 (1
    // of the 8 online)". If it is missing, the machine's report must show a single processor, so
    // the test holds on both kinds of machine.
    if (std::regex_search(run.err, match, line))
        EXPECT_GT(std::stoi(match[1]), 1);
    else
        EXPECT_EQ(ReportedProcessors(cli.Run({ "--report", "--no-system-check" }).out), 1) << run.err;

    // An unpinned run lists what it may use, and a run limited to nothing it may use is refused.
    const CliRunner::Result free = cli.Run({ "--library", FakeEncoderPath("fake_ends_at_once.so"), "--cpus", "1",
        "--no-system-check", "--json", "all.json" });
    ASSERT_EQ(free.exitCode, 0) << free.err;
    const json all = json::parse(ReadFile(cli.WorkDir() / "all.json"), nullptr, false);
    // The number of processors differs between machines, so only an empty list is ruled out.
    EXPECT_GE(all["system"]["allowed_processors"].size(), 1u);
    const CliRunner::Result refused = cli.Run({ "--pin", "8000", "--report" });
    EXPECT_EQ(refused.exitCode, 2);
    // Only the beginning is compared, because the list of permitted processors that follows
    // depends on the machine.
    EXPECT_EQ(
        refused.err.rfind("ravelin-cli: --pin: this process may not run on processors 8000 (it may run on ", 0), 0u)
        << refused.err;
}

} // namespace
} // namespace ravelin
