/*
 * Runs the memory sweep on fake probes and compares the exact text it writes to a table stream, a
 * document stream and an error stream, and the files it leaves behind. The fixture holds the
 * probes, the request and the streams; a test adjusts them, calls Run and reads back what arrived,
 * so the figures are the same on any machine. Further tests send refused option combinations
 * through the command line program, give the sweep an explicit range and bandwidth threads, and
 * choose processors for threads from a recorded processor topology. Streams and probe calls
 * accumulate between runs, so a test that runs twice must clear the streams it compares.
 */
#include "cli/memory_sweep_console.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "cli/cli_runner.h"
#include "results/run_description.h"
#include "results/sweep_csv.h"
#include "support/fake_system_check_probes.h"
#include "support/json_schema_check.h"
#include "support/scratch_folder.h"
#include "text/strings.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

using testing::CliRunner;
using testing::FakeSystemCheckProbes;

// Only keeps a broken sweep from hanging the test.
class Deadline {
public:
    // The steady clock does not jump when the system time is set, so the 20 seconds are elapsed
    // time.
    bool Expired() const { return std::chrono::steady_clock::now() - m_start > std::chrono::seconds(20); }

private:
    // Time counts from construction, so declare the object right before the wait it limits.
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Each test gets a new fixture, hence empty streams, an empty list of probe calls and its own
// scratch folder. Settings changed in a test body replace those of SetUp, as long as they are made
// before Run.
class MemorySweepConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language belongs to the whole process and the expected texts are English, so it is
        // set here rather than taken from the environment or from an earlier test.
        SetProcessLanguageForTesting(Language::English);
        // 4 KB to 32 KB: 13 sizes.
        m_probes.m_nL1KB = 16;
        // Zero stands for a level the processor does not report; the table's first line then says
        // "none". With L1 alone at 16 KB the sweep ends at twice that, 32 KB: three doublings of 4
        // KB at four sizes each, plus the first size, make 13.
        m_probes.m_nL2KB = 0;
        m_probes.m_nL3KB = 0;
    }
    // By default no stop is ever requested, and progress is written as whole lines rather than
    // redrawn in place.
    int Run(
        std::function<int()> isStopRequested = [] { return 0; }, bool bInPlace = false)
    {
        // Progress and failure messages share m_err, so a test sees both in the order they were
        // written. The table and the document have streams of their own, which shows when one
        // leaks into the other.
        return RunMemorySweepOnConsole(
            m_probes, m_request, { m_out, m_document, m_err, m_err, bInPlace }, isStopRequested);
    }

    FakeSystemCheckProbes m_probes;
    // Both file paths start empty, so a test that sets neither leaves no file. The build name is
    // fixed because it is printed in the table's first line.
    SweepConsoleRequest m_request { std::nullopt, std::nullopt, "Debug", std::nullopt };
    std::ostringstream m_out;
    std::ostringstream m_document;
    std::ostringstream m_err;
    const testing::ScratchFolder m_folder { "ravelin_sweep_console_" };
};

TEST_F(MemorySweepConsoleTest, TableOnStandardOutputProgressOnStandardError)
{
    ASSERT_EQ(Run(), 0);
    // The timer method depends on the machine, so that part of the expected line is built from a
    // timer created here; all else is fixed by the probes. At 2000 MHz a clock lasts half a
    // nanosecond, so 4.64 clk at 5 KB gives 2.32 ns.
    EXPECT_EQ(m_out.str(),
        "# L1D 16 KB, L2 none, L3 none; latency by time-stamp counter at 2000.0 MHz; bandwidth by timer method "
            + std::to_string(CIntervalTimer().GetMethod()) + " (" + TimerClockSource(CIntervalTimer().GetMethod())
            + "); 13 sizes from 4 KB to 32 KB; Debug build\n"
              "      size  latency clk  latency ns  bandwidth MiB/s\n"
              "      4 KB         4.00        2.00         128000.0\n"
              "      5 KB         4.64        2.32         127967.8\n"
              "      6 KB         5.17        2.58         127941.5\n"
              "      7 KB         5.61        2.81         127919.3\n"
              "      8 KB         6.00        3.00         127900.0\n"
              "     10 KB         6.64        3.32         127867.8\n"
              "     11 KB         6.92        3.46         127854.1\n"
              "     13 KB         7.40        3.70         127830.0\n"
              "     16 KB         8.00        4.00         127800.0\n"
              "     19 KB         8.50        4.25         127775.2\n"
              "     23 KB         9.05        4.52         127747.6\n"
              "     27 KB         9.51        4.75         127724.5\n"
              "     32 KB        10.00        5.00         127700.0\n");
    // The bar counts sizes finished, not the one under way, and rounds down. At the fifth size
    // four of 13 are done: 30.8 % shows as 30%, and 9.2 of the 30 cells as 9. No size therefore
    // shows 100%; the closing line takes its place.
    EXPECT_EQ(m_err.str(),
        "CPU Clock [..............................]   0%\n"
        "Measuring 4 KB (1 / 13) [..............................]   0%\n"
        "Measuring 5 KB (2 / 13) [##............................]   7%\n"
        "Measuring 6 KB (3 / 13) [####..........................]  15%\n"
        "Measuring 7 KB (4 / 13) [######........................]  23%\n"
        "Measuring 8 KB (5 / 13) [#########.....................]  30%\n"
        "Measuring 10 KB (6 / 13) [###########...................]  38%\n"
        "Measuring 11 KB (7 / 13) [#############.................]  46%\n"
        "Measuring 13 KB (8 / 13) [################..............]  53%\n"
        "Measuring 16 KB (9 / 13) [##################............]  61%\n"
        "Measuring 19 KB (10 / 13) [####################..........]  69%\n"
        "Measuring 23 KB (11 / 13) [#######################.......]  76%\n"
        "Measuring 27 KB (12 / 13) [#########################.....]  84%\n"
        "Measuring 32 KB (13 / 13) [###########################...]  92%\n"
        "Done: 13 sizes measured\n");
    // The processor is identified and its clock measured before the first size, since the range
    // follows from the caches and the nanoseconds from the clock.
    EXPECT_EQ(m_probes.Calls().front(), "identify");
    EXPECT_EQ(m_probes.Calls()[1], "clock 1");
}

TEST_F(MemorySweepConsoleTest, AStopKeepsTheRowsMeasuredAndSaysSo)
{
    m_request.csvPath = (m_folder.Path() / "points.csv").string();
    m_request.jsonPath = (m_folder.Path() / "sweep.json").string();
    std::atomic<bool> bStop { false };
    // Shared by the probe's hook and the stop callback, which must be able to run at the same
    // time: the hook waits for the console to keep asking. Hence both are atomic.
    std::atomic<int> nAskedSinceStop { 0 };
    // The stop comes while 5 KB is measured; the probe goes on once the console has asked twice
    // since, so the request has reached the sweep by then.
    m_probes.m_onLatency = [&](std::uint64_t size) {
        // Other sizes pass straight through, so 4 KB is complete before the stop and 5 KB is the
        // size it interrupts.
        if (size != 5 * 1024)
            return;
        bStop = true;
        const Deadline deadline;
        // One question is not enough: the counter rises before the callback returns, so a count of
        // 1 does not show that the console has acted on the answer. A second question shows that
        // the first answer was handled. The deadline ends the wait if the console never asks.
        while (nAskedSinceStop < 2 && !deadline.Expired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_EQ(Run([&] {
        if (!bStop)
            return 0;
        // Only questions asked after the stop are counted; earlier ones returned above.
        ++nAskedSinceStop;
        return 1;
    }),
        0);
    const std::string out = m_out.str();
    // Taken from the first row to the end of the text, so a row after 5 KB would fail the
    // comparison. The size under way is finished and kept, and the run still returns 0. The six
    // leading spaces keep the search off the "4 KB" in the first line.
    EXPECT_EQ(out.substr(out.find("      4 KB")),
        "      4 KB         4.00        2.00         128000.0\n"
        "      5 KB         4.64        2.32         127967.8\n");
    // The console may see the request before or after it shows the size under way.
    const std::string err = m_err.str();
    EXPECT_NE(err.find("\nWait\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Measuring 6 KB"), std::string::npos) << err;
    const std::string end = "\nStopped: 2 of 13 sizes measured\n";
    EXPECT_EQ(err.substr(err.size() - end.size()), end) << err;

    std::ifstream file(*m_request.csvPath);
    std::ostringstream csv;
    csv << file.rdbuf();
    // The file has one decimal more for nanoseconds than the table, 2.322 against 2.32. Its last
    // line carries the cache sizes and the clock.
    EXPECT_EQ(csv.str(),
        "size_kb,latency_clk,latency_ns,bandwidth_mib_s\n"
        "4,4.00,2.000,128000.0\n"
        "5,4.64,2.322,127967.8\n"
        "# L1D_KB=16 L2_KB=0 L3_KB=0 clock_MHz=2000.0\n");
    std::ifstream json(*m_request.jsonPath);
    const nlohmann::json sweep = nlohmann::json::parse(json)["memory_sweep"];
    // A reader can tell a shortened sweep from a complete one: the planned number stays 13 while
    // only two points are present.
    EXPECT_EQ(sweep["stopped"], true);
    EXPECT_EQ(sweep["planned_sizes"], 13);
    EXPECT_EQ(sweep["points"].size(), 2u);
}

TEST_F(MemorySweepConsoleTest, OnATerminalTheProgressLineIsRedrawnAroundEachRow)
{
    ASSERT_EQ(Run([] { return 0; }, true), 0);
    const std::string err = m_err.str();
    // Each redraw returns to the line's start and erases it, without a line break. The second
    // erase clears the bar before the row goes to the other stream, so both can share one screen.
    EXPECT_NE(
        err.find("\r\x1b[KMeasuring 7 KB (4 / 13) [######........................]  23%\r\x1b[K"), std::string::npos)
        << err;
    const std::string end = "\r\x1b[KDone: 13 sizes measured\n";
    EXPECT_EQ(err.substr(err.size() - end.size()), end);
}

TEST_F(MemorySweepConsoleTest, WithoutReportedCachesItRunsToTheCapOfTheSystemCheck)
{
    m_probes.m_nL1KB = 0;
    // With no cache to derive the end from, an eighth of the memory bounds the sweep: 64 MB gives
    // 8 MB. From 4 KB that is 11 doublings, so 11 * 4 + 1 = 45 sizes.
    m_probes.m_qwMemoryBytes = 64ull << 20;
    ASSERT_EQ(Run(), 0);
    const std::string out = m_out.str();
    EXPECT_NE(out.find("# L1D none, L2 none, L3 none; "), std::string::npos) << out;
    EXPECT_NE(out.find("; 45 sizes from 4 KB to 8 MB; "), std::string::npos) << "an eighth of 64 MB";
    // 8192 KB is the 8 MB bound itself, so the last size is really probed and not just announced.
    EXPECT_EQ(m_probes.Calls().back(), "bandwidth 8192 128");
}

TEST_F(MemorySweepConsoleTest, AFileThatCannotBeWrittenEndsBeforeAnythingIsMeasured)
{
    // The folder "missing" is never created, so opening a file in it fails with the system's
    // reason quoted below.
    const std::string missing = (m_folder.Path() / "missing" / "points").string();
    for (const bool bJson : { false, true }) {
        // One path is set per pass, so each kind of file is shown to be refused by itself.
        m_request.csvPath = bJson ? std::nullopt : std::optional(missing);
        m_request.jsonPath = bJson ? std::optional(missing) : std::nullopt;
        m_err.str("");
        EXPECT_EQ(Run(), 2);
        EXPECT_EQ(m_err.str(), "ravelin-cli: cannot write " + missing + " (No such file or directory)\n");
    }
    EXPECT_EQ(m_out.str(), "");
    // Not even the identification has run: the files are tried first, so a bad path costs no
    // measuring time.
    EXPECT_TRUE(m_probes.Calls().empty());
}

// From 16 KB on the buffers cannot be allocated: the table names each such size, the CSV leaves
// them out, the document gives them no figures; a sweep that measured nothing at all fails.
TEST_F(MemorySweepConsoleTest, ASizeThatCouldNotBeMeasuredIsNamedAndLeftOut)
{
    // Eight sizes lie below 16 KB (4, 5, 6, 7, 8, 10, 11 and 13), which is why the CSV holds 8
    // points and the document's index 8 is the first without figures. Having measured some sizes
    // is enough for status 0.
    m_probes.m_qwFailsFrom = 16 * 1024;
    const std::string csv = (m_folder.Path() / "points.csv").string();
    const std::string document = (m_folder.Path() / "sweep.json").string();
    m_request.csvPath = csv;
    m_request.jsonPath = document;
    ASSERT_EQ(Run(), 0) << m_err.str();
    EXPECT_NE(m_out.str().find("     13 KB         7.40        3.70         127830.0\n"
                               "     16 KB  not measured: its buffer could not be allocated or the probes failed\n"),
        std::string::npos)
        << m_out.str();
    std::ifstream csvFile(csv);
    std::ostringstream csvText;
    csvText << csvFile.rdbuf();
    const std::optional<RecordedSweep> recorded = ParseMemorySweepCsv(csvText.str());
    ASSERT_TRUE(recorded);
    ASSERT_EQ(recorded->points.size(), 8u) << csvText.str();
    EXPECT_EQ(recorded->points.back().dwSize, 13u * 1024);
    std::ifstream jsonFile(document);
    const nlohmann::json json = nlohmann::json::parse(jsonFile);
    const nlohmann::json& points = json["memory_sweep"]["points"];
    ASSERT_EQ(points.size(), 13u);
    EXPECT_TRUE(points[8]["latency_ns"].is_null());
    EXPECT_TRUE(points[8]["bandwidth_mb_per_s"].is_null());

    // 4096 bytes is the smallest size, so now every one fails.
    m_probes.m_qwFailsFrom = 4096;
    m_out.str("");
    m_err.str("");
    EXPECT_EQ(Run(), kExitNothingMeasured);
    EXPECT_NE(m_err.str().find("ravelin-cli: no size could be measured"), std::string::npos) << m_err.str();
}

// A probe that throws ends the sweep there: the sizes before it stay, one line says what failed,
// and the status is not 0.
TEST_F(MemorySweepConsoleTest, AFailureThrownDuringTheSweepIsNamedAndFailsIt)
{
    m_probes.m_onLatency = [](std::uint64_t size) {
        if (size >= 8 * 1024)
            throw std::runtime_error("probe failure");
    };
    // The status is the one for nothing measured, although the rows from 4 to 7 KB have been
    // printed.
    EXPECT_EQ(Run(), kExitNothingMeasured);
    EXPECT_NE(m_err.str().find("ravelin-cli: The memory sweep failed: probe failure\n"), std::string::npos)
        << m_err.str();
    EXPECT_NE(m_out.str().find("\n      7 KB "), std::string::npos) << m_out.str();
    EXPECT_EQ(m_out.str().find("\n      8 KB "), std::string::npos) << m_out.str();
}

TEST_F(MemorySweepConsoleTest, TheResultDocumentHoldsThePointsInItsDocumentedFormat)
{
    m_request.jsonPath = (m_folder.Path() / "sweep.json").string();
    ASSERT_EQ(Run(), 0) << m_err.str();
    std::ifstream file(*m_request.jsonPath);
    std::ostringstream text;
    text << file.rdbuf();
    // Parsing without exceptions yields a discarded value on bad text; it is not an object, so the
    // next check fails and shows the text.
    const nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(document.is_object()) << text.str();
    const testing::JsonSchemaCheck schema = testing::JsonSchemaCheck::ResultFormat();
    ASSERT_TRUE(schema.IsLoaded());
    const std::vector<std::string> violations = schema.Violations(document);
    EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations);

    const nlohmann::json& sweep = document["memory_sweep"];
    EXPECT_EQ(sweep["points_per_octave"], 4);
    EXPECT_EQ(sweep["cap_kb"], 256 * 1024) << "16 GB of memory: the fixed bound";
    EXPECT_EQ(sweep["planned_sizes"], 13);
    EXPECT_EQ(sweep["stopped"], false);
    ASSERT_EQ(sweep["points"].size(), 13u);
    const nlohmann::json& at5KB = sweep["points"][1];
    EXPECT_EQ(at5KB["size_kb"], 5);
    // The expected figures come from the fake's own functions, not from the rounded table, so the
    // document must keep more digits than the table prints.
    EXPECT_NEAR(at5KB["latency_clk"].get<double>(), FakeSystemCheckProbes::Latency(5 * 1024), 1e-5);
    EXPECT_NEAR(at5KB["latency_ns"].get<double>(), FakeSystemCheckProbes::Latency(5 * 1024) / 2.0, 1e-5);
    EXPECT_NEAR(at5KB["bandwidth_mb_per_s"].get<double>(), FakeSystemCheckProbes::Bandwidth(5 * 1024, 128), 0.01);
    EXPECT_EQ(document["library"], nullptr);
    EXPECT_TRUE(document["conditions"].empty());
    EXPECT_EQ(document["system"]["clock"]["report_mhz"], 2000.0);
    const nlohmann::json& levels = document["system"]["levels"];
    ASSERT_EQ(levels.size(), 2u) << "L1 and memory";
    EXPECT_EQ(levels[0]["size_kb"], 16);
    for (const nlohmann::json& level : levels)
        EXPECT_EQ(level["probe_size_kb"], 0) << "the system check measured no level";

    // A path of "-" sends the document to its own stream instead of a file.
    m_request.jsonPath = "-";
    m_out.str("");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(nlohmann::json::parse(m_document.str())["memory_sweep"]["points"].size(), 13u);
    EXPECT_EQ(m_out.str().find('{'), std::string::npos) << "the table stays apart from the document";
}

TEST(CliSweepOptions, CombinationsThatMakeNoSenseAreRefused)
{
    CliRunner cli;
    // The message is a part of the expected error text; where it starts with "it cannot", the
    // shared beginning is left to the fuller --all case.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        { { "--csv", "points.csv" }, "--csv writes the points of --sweep; give --sweep too" },
        { { "--sweep", "--csv" }, "--csv needs a value" },
        { { "--sweep", "--csv=" }, "--csv needs a file path" },
        { { "--sweep", "--all" }, "--sweep measures the memory hierarchy only; it cannot be combined with --all" },
        { { "--sweep", "--units", "mmx" }, "it cannot be combined with --units" },
        { { "--sweep", "--report" }, "it cannot be combined with --report" },
        { { "--sweep", "--library", "lumo.so" }, "it cannot be combined with --library" },
        { { "--sweep", "--repeat", "2" }, "it cannot be combined with --repeat" },
        { { "--sweep" }, "it cannot be combined with --no-system-check" },
        { { "--sweep=1" }, "--sweep takes no value" },
    };
    for (const Case& c : cases) {
        const CliRunner::Result result = cli.Run(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Refusal comes before any output, so nothing that reads standard output mistakes it for a
        // result.
        EXPECT_EQ(result.out, "") << c.message;
    }
    const CliRunner::Result help = cli.Run({ "--help" });
    EXPECT_NE(help.out.find("  --sweep "), std::string::npos);
    EXPECT_NE(help.out.find("  --csv FILE "), std::string::npos);
}

} // namespace
} // namespace ravelin

namespace ravelin {
namespace {

using testing::FakeSystemCheckProbes;

TEST(MemorySweepConsoleShape, ARangeAndThreadsShapeTheTable)
{
    SetProcessLanguageForTesting(Language::English);
    FakeSystemCheckProbes probes;
    SweepConsoleRequest request { std::nullopt, std::nullopt, "Debug", std::nullopt };
    // The bounds are in bytes, while the document gives them in KB. One doubling from 64 KB to 128
    // KB makes 4 + 1 = 5 sizes, and the reported caches no longer decide the end.
    request.range = MemorySweepRange { 64 * 1024, 128 * 1024 };
    request.bandwidthProcessors = { 0, 1 };
    request.jsonPath = "-";
    std::ostringstream out, document, err;
    ASSERT_EQ(RunMemorySweepOnConsole(probes, request, { out, document, err, err, false }, [] { return 0; }), 0)
        << err.str();
    const nlohmann::json sweep = nlohmann::json::parse(document.str(), nullptr, false)["memory_sweep"];
    EXPECT_EQ(sweep["range_kb"], (nlohmann::json { { "min", 64 }, { "max", 128 } }));
    EXPECT_EQ(sweep["bandwidth_processors"], (nlohmann::json { 0, 1 }));
    EXPECT_EQ(sweep["points"].size(), 5u);
    const std::string table = out.str();
    EXPECT_NE(table.find("; bandwidth of 2 threads at once on processors 0,1, summed; 5 sizes from 64 KB to 128 KB;"),
        std::string::npos)
        << table;
    // The expected row is built by the production formatter from the fake's values. Latency is
    // that of one thread; bandwidth is doubled because the two threads' figures are summed.
    const std::string row = SweepTableRow({ 64 * 1024, FakeSystemCheckProbes::Latency(64 * 1024),
        FakeSystemCheckProbes::Latency(64 * 1024) * 1000.0f / 2000.0f,
        2.0f * FakeSystemCheckProbes::Bandwidth(64 * 1024, 128) });
    EXPECT_NE(table.find(row + "\n"), std::string::npos) << table;

    // Past a quarter of the memory: refused before anything is measured.
    FakeSystemCheckProbes small;
    small.m_qwMemoryBytes = 1ull << 30;
    // A quarter of 1 GB is 256 MB, so an upper bound of 512 MB is refused.
    request.range = MemorySweepRange { 4096, 512ull << 20 };
    std::ostringstream out2, document2, err2;
    EXPECT_EQ(RunMemorySweepOnConsole(small, request, { out2, document2, err2, err2, false }, [] { return 0; }), 2);
    EXPECT_EQ(
        err2.str(), "ravelin-cli: --sweep-range: 512 MB is more than a quarter of this machine's memory (256 MB)\n");
    EXPECT_TRUE(small.Calls().empty());
}

// Threads go one to a core before any core gets a second: the laid-out hybrid part has 8
// two-thread cores (processors 0-15) and 4 one-thread cores (16-19).
TEST(MemorySweepConsoleShape, ThreadsOnePerCoreFirst)
{
    const char* root = std::getenv("RAVELIN_TEST_DATA");
    std::vector<int> all(20);
    for (int i = 0; i < 20; ++i)
        all[static_cast<std::size_t>(i)] = i;
    // The places are read from files recorded in the test data, so the machine running the test
    // does not matter. Without the environment variable the path is relative to the working
    // directory.
    const std::vector<ProcessorPlace> places
        = ReadProcessorPlaces(std::string(root ? root : "tests/data") + "/topology/hybrid-8p-4e", all);
    EXPECT_EQ(SweepThreadProcessors(8, places), (std::vector<int> { 0, 2, 4, 6, 8, 10, 12, 14 }));
    EXPECT_EQ(SweepThreadProcessors(12, places), (std::vector<int> { 0, 2, 4, 6, 8, 10, 12, 14, 16, 17, 18, 19 }));
    // Twelve threads fill the 12 cores; the other two become second threads of the first two
    // cores, processors 1 and 3. The result is in ascending order, not in the order of choice.
    EXPECT_EQ(
        SweepThreadProcessors(14, places), (std::vector<int> { 0, 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 17, 18, 19 }));
    EXPECT_EQ(SweepThreadProcessors(20, places)->size(), 20u);
    // More threads than processors gives no list at all, rather than a shorter one or a processor
    // used twice.
    EXPECT_FALSE(SweepThreadProcessors(21, places));
    // Only one thread of a core allowed: it leads its core.
    const std::vector<ProcessorPlace> odd
        = ReadProcessorPlaces(std::string(root ? root : "tests/data") + "/topology/hybrid-8p-4e", { 1, 3, 5 });
    EXPECT_EQ(SweepThreadProcessors(3, odd), (std::vector<int> { 1, 3, 5 }));
}

} // namespace
} // namespace ravelin
