/*
 * Checks the way from result documents to a comparison: ReadResultSummary turns JSON text into a
 * summary or a one-line error, CompareResults pairs two summaries, and ComparisonReport and
 * SlowdownsBeyond turn the pairs into tables and messages. Most tests start from fixture files,
 * and some edit the text or the summary to reach one rule. Conditions are paired by all their
 * settings, levels by name and sweep entries by size; whatever finds no partner is listed as being
 * on one side only.
 */
#include "results/result_comparison.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/json_schema_check.h"
#include "text/strings.h"

namespace ravelin {
namespace {

// Returns a fixture's whole text. The folder comes from RAVELIN_TEST_DATA, or else is taken
// relative to the working directory. A file that cannot be opened records a failure with its name
// and gives an empty string, so the caller goes on.
std::string Fixture(const std::string& name)
{
    const char* root = std::getenv("RAVELIN_TEST_DATA");
    std::ifstream file(std::string(root ? root : "tests/data") + "/results/" + name);
    EXPECT_TRUE(file) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// For fixtures that must be readable. A refusal records the reader's error and yields an empty
// summary, so a caller that indexes into the result should check the sizes first.
ResultSummary Summary(const std::string& name)
{
    const ResultReadOutcome read = ReadResultSummary(Fixture(name));
    EXPECT_TRUE(read.summary) << name << ": " << read.error;
    return read.summary.value_or(ResultSummary {});
}

TEST(ResultComparisonTest, FixturesFollowTheDocumentedSchema)
{
    const testing::JsonSchemaCheck schema = testing::JsonSchemaCheck::ResultFormat();
    ASSERT_TRUE(schema.IsLoaded());
    for (const char* name : { "machine_a.json", "machine_b.json", "run_base.json", "run_repeat.json", "run_slower.json",
             "sweep_a.json", "sweep_b.json" }) {
        // The schema is applied to the raw JSON, independently of ReadResultSummary, so the reader
        // and the documented format are checked apart.
        const std::vector<std::string> violations = schema.Violations(nlohmann::json::parse(Fixture(name)));
        EXPECT_TRUE(violations.empty()) << name << ": " << ::testing::PrintToString(violations);
    }
}

// A later version may add members anywhere; such a document validates and compares as before.
TEST(ResultComparisonTest, ADocumentWithAddedMembersValidatesAndCompares)
{
    // Members are added at the top, inside a condition and inside a level, so each depth is
    // covered.
    nlohmann::json added = nlohmann::json::parse(Fixture("machine_b.json"));
    added["signature"] = "later version";
    added["conditions"][0]["temperature_c"] = 61.5;
    added["system"]["levels"][0]["shared_by"] = 2;
    // Compared with an empty list rather than by size, so a failure prints the violations
    // themselves.
    EXPECT_EQ(testing::JsonSchemaCheck::ResultFormat().Violations(added), std::vector<std::string> {});
    const ResultReadOutcome read = ReadResultSummary(added.dump());
    ASSERT_TRUE(read.summary) << read.error;
    const ResultSummary a = Summary("machine_a.json");
    const ResultSummary b = Summary("machine_b.json");
    // Both reports use the labels A and B, so they can be equal only if the added members change
    // nothing in the output.
    EXPECT_EQ(ComparisonReport({ { "A", a }, { "B", *read.summary } }, 0, CompareFormat::Text),
        ComparisonReport({ { "A", a }, { "B", b } }, 0, CompareFormat::Text));
}

TEST(ResultComparisonTest, TwoMachinesMedianByMedianAndLevelByLevel)
{
    const ResultSummary a = Summary("machine_a.json");
    const ResultSummary b = Summary("machine_b.json");
    const Comparison comparison = CompareResults(a, b);

    ASSERT_EQ(comparison.conditions.size(), 2u);
    // The ratio is B's median over A's: 33 / 31 = 1.0645, which the table below prints as 1.06 and
    // 6.5 % faster.
    EXPECT_DOUBLE_EQ(comparison.conditions[0].ratio.value_or(0.0), 33.0 / 31.0);
    EXPECT_TRUE(comparison.conditions[0].bWithinNoise) << "31.5 .. 34 overlaps 30 .. 32";
    EXPECT_DOUBLE_EQ(comparison.conditions[1].ratio.value_or(0.0), 72.0 / 58.0);
    EXPECT_FALSE(comparison.conditions[1].bWithinNoise) << "70 .. 73 lies above 55 .. 60";
    ASSERT_EQ(comparison.onlyInA.size(), 1u);
    EXPECT_EQ(comparison.onlyInA[0].bUsePsy, 1);
    ASSERT_EQ(comparison.onlyInB.size(), 1u);
    EXPECT_EQ(comparison.onlyInB[0].nCpuCount, 4u);
    EXPECT_EQ(comparison.levelsOnlyInB, std::vector<std::string> { "L3" });
    EXPECT_TRUE(comparison.levelsOnlyInA.empty());

    // Three samples a side: Welch's test; p worked by hand from the fixtures' samples
    // (30, 31, 32 against 31.5, 33, 34: t = 1.976 with 3.81 degrees of freedom).
    ASSERT_TRUE(comparison.conditions[0].pValue && comparison.conditions[1].pValue);
    // The tolerances are far below the distance between the two values, so a different test or a
    // wrong number of degrees of freedom would show.
    EXPECT_NEAR(*comparison.conditions[0].pValue, 0.12299, 1e-5);
    EXPECT_NEAR(*comparison.conditions[1].pValue, 0.0026144, 1e-6);

    // The whole text is compared, column widths included. For latency a ratio below one is the
    // better one: 4.00 / 5.00 = 0.80 reads 20.0 % faster. B has no memory bandwidth, so that row
    // keeps A's figure and shows dashes for the rest. What only one side has is listed at the end
    // and does not enter the tables.
    EXPECT_EQ(ComparisonReport({ { "a.json", a }, { "b.json", b } }, 0, CompareFormat::Text),
        "A: a.json: Ravelin 1.28, 2026-03-02 09:15:00+01:00, Intel Xeon Gold 6154 * 4 / 3000.0MHz\n"
        "B: b.json: Ravelin 1.28, 2026-03-03 18:40:12-05:00, AMD EPYC 7B13 * 8 / 2450.0MHz\n"
        "\n"
        "condition                              A median  B median   B/A  change         verdict\n"
        "units mmx,sse,sse2 / psy off / cpus 1    31.00x    33.00x  1.06  6.5 % faster   not significant (p = 0.123)\n"
        "units mmx,sse,sse2 / psy off / cpus 2    58.00x    72.00x  1.24  24.1 % faster  significant (p = 0.003)\n"
        "\n"
        "level   measure             A           B   B/A  change\n"
        "L1      latency       1.50 ns     1.50 ns  1.00  no change\n"
        "L1      bandwidth  60000 MB/s  66000 MB/s  1.10  10.0 % faster\n"
        "L2      latency       5.00 ns     4.00 ns  0.80  20.0 % faster\n"
        "L2      bandwidth  40000 MB/s  50000 MB/s  1.25  25.0 % faster\n"
        "memory  latency     100.00 ns    90.00 ns  0.90  10.0 % faster\n"
        "memory  bandwidth  10000 MB/s           -     -  -\n"
        "\n"
        "only in A: units mmx / psy on / cpus 1\n"
        "only in B: units mmx,sse,sse2 / psy off / cpus 4\n"
        "only in B: level L3\n");
}

// A document head followed by more empty conditions than a run can write.
std::string TooManyConditions()
{
    std::string text = R"({"format": "ravelin-result", "format_version": 1, "conditions": [)";
    // 300000 empty objects exceed the reader's limit of 262144 values. They are not valid
    // conditions either, so the expected error also shows that the limit is reported before the
    // contents are.
    for (int i = 0; i < 300000; ++i)
        text += i == 0 ? "{}" : ",{}";
    return text + "]}";
}

TEST(ResultComparisonTest, WhatIsNotAResultIsRefusedWithOneLine)
{
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    // 58.0 is the median of A's second condition, hence conditions[1] in the error. The 17
    // characters include the comma, so the rest stays valid JSON.
    std::string missingMedian = Fixture("machine_a.json");
    missingMedian.replace(missingMedian.find("\"median_x\": 58.0,"), 17, "");
    std::string newer = Fixture("machine_a.json");
    // The length, 19, covers the member name, the colon and the digit; only the version number
    // changes.
    newer.replace(newer.find("\"format_version\": 1"), 19, "\"format_version\": 2");
    std::string textCpus = Fixture("machine_b.json");
    textCpus.replace(textCpus.find("\"cpus\": 4"), 9, "\"cpus\": \"4\"");
    // Machine A's document with the first occurrence of what replaced.
    const auto inA = [](const std::string& what, const std::string& value) {
        // Reads the fixture afresh for each call, so edits do not add up. If the text is not
        // found, replace throws std::out_of_range, so a changed fixture cannot turn a case into an
        // unedited document unnoticed.
        std::string text = Fixture("machine_a.json");
        text.replace(text.find(what), what.size(), value);
        return text;
    };
    // Each case breaks one rule, and the error must name the exact place. 1e308 still fits a
    // double and fails on the figure's range, while 1e999 does not fit and already fails as JSON.
    // The processor count must be whole as well as in range, hence 1.5. A median of 40 is a legal
    // figure but lies outside 30 to 32. The last text holds only blanks, so its error shows that
    // the size is checked before the parsing.
    const Case cases[] = {
        { "another program's JSON", Fixture("not_a_result.json"),
            "not a Ravelin result (no \"format\": \"ravelin-result\")" },
        { "a list", "[1, 2, 3]", "not a Ravelin result (no \"format\": \"ravelin-result\")" },
        { "cut short", Fixture("machine_a.json").substr(0, 500), "not a Ravelin result (not JSON)" },
        { "empty", "", "not a Ravelin result (not JSON)" },
        { "a newer format", newer, "format version 2 is newer than this program reads (1)" },
        { "a condition without median", missingMedian, "conditions[1].median_x is missing" },
        { "processors as text", textCpus, "conditions[2].settings.cpus is not a number" },
        // Numbers are checked for their range before they are converted.
        { "processors beyond a double's integers", inA("\"cpus\": 1", "\"cpus\": 1e300"),
            "conditions[0].settings.cpus is not a processor count (1 to 65536)" },
        { "negative processors", inA("\"cpus\": 1", "\"cpus\": -1e300"),
            "conditions[0].settings.cpus is not a processor count (1 to 65536)" },
        { "processors beyond 32 bits", inA("\"cpus\": 1", "\"cpus\": 3e9"),
            "conditions[0].settings.cpus is not a processor count (1 to 65536)" },
        { "half a processor", inA("\"cpus\": 1", "\"cpus\": 1.5"),
            "conditions[0].settings.cpus is not a processor count (1 to 65536)" },
        { "a size beyond a double's integers", inA("DataCache\", \"size_kb\": 32", "DataCache\", \"size_kb\": 1e300"),
            "system.levels[0].size_kb is not a size in KB (0 to 2147483647)" },
        { "a negative size", inA("DataCache\", \"size_kb\": 32", "DataCache\", \"size_kb\": -1e300"),
            "system.levels[0].size_kb is not a size in KB (0 to 2147483647)" },
        { "a size beyond 31 bits", inA("DataCache\", \"size_kb\": 32", "DataCache\", \"size_kb\": 3e9"),
            "system.levels[0].size_kb is not a size in KB (0 to 2147483647)" },
        // Implausible figures are refused rather than printed with 309 digits.
        { "a huge median", inA("\"maximum_x\": 32.0", "\"maximum_x\": 1e308"),
            "conditions[0].maximum_x is 1e+308, not a figure from 0 to 1e+09" },
        { "a median beyond a double", inA("\"median_x\": 31.0", "\"median_x\": 1e999"),
            "not a Ravelin result (not JSON)" },
        { "a negative sample", inA("\"speed_x\": 31.0", "\"speed_x\": -31.0"),
            "conditions[0].samples[1].speed_x is -31, not a figure from 0 to 1e+09" },
        { "a sample without speed", inA("\"speed_x\": 31.0,", ""), "conditions[0].samples[1].speed_x is missing" },
        { "a median outside its range", inA("\"median_x\": 31.0", "\"median_x\": 40.0"),
            "conditions[0].median_x is not between minimum_x and maximum_x" },
        { "a negative latency", inA("\"latency_ns\": 1.5", "\"latency_ns\": -1.5"),
            "system.levels[0].latency_ns is -1.5, not a figure from 0 to 1e+09" },
        // What a hostile text could make cost time or memory.
        { "nested too deep", std::string(100000, '[') + std::string(100000, ']'),
            "not a Ravelin result (nested deeper than 32)" },
        { "too many conditions", TooManyConditions(), "not a Ravelin result (more than 262144 values)" },
        { "larger than a document can be", std::string(16 * 1024 * 1024 + 1, ' '),
            "larger than a result document can be (16 MB)" },
    };
    for (const Case& c : cases) {
        const ResultReadOutcome read = ReadResultSummary(c.text);
        EXPECT_FALSE(read.summary) << c.what;
        EXPECT_EQ(read.error, c.error) << c.what;
        // A caller can print the error as one line, whatever the document held.
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.what;
    }
}

// Matched by settings, whatever the order and however many there are; a setting given twice in
// B matches its first condition.
TEST(ResultComparisonTest, MatchesManyConditionsInAnyOrder)
{
    ResultSummary a;
    ResultSummary b;
    // Large enough that comparing each condition of A with each of B would mean 400 million pairs.
    constexpr int kCount = 20000;
    // Gives each i its own settings: four neighbours share a processor count and differ in MMX and
    // psycho-acoustics. For example i = 6 gives 2 processors, MMX off and psycho-acoustics on. The
    // count goes up to 19999 / 4 + 1 = 5000.
    const auto condition = [](int i, double speed) {
        ConditionSummary summary;
        summary.settings.nCpuCount = static_cast<std::uint32_t>(i / 4 + 1);
        summary.settings.bMMX = i % 2;
        summary.settings.bUsePsy = (i / 2) % 2;
        summary.dMinimum = summary.dMedian = summary.dMaximum = speed;
        return summary;
    };
    for (int i = 0; i < kCount; ++i)
        a.conditions.push_back(condition(i, 10.0));
    // B is filled backwards, and its speed depends on i, so the ratio tells which partner a row
    // was given.
    for (int i = kCount - 1; i >= 0; --i)
        b.conditions.push_back(condition(i, 20.0 + i));
    // A second copy of i = 19999, the first entry of B. Had it been matched, the ratio would be 1
    // / 10 and not (20 + 19999) / 10 = 2001.9.
    ConditionSummary twice = b.conditions.front();
    twice.dMedian = 1.0;
    b.conditions.push_back(twice);
    ConditionSummary onlyB;
    // Far above the 5000 that the loops reach, so nothing in A can match it.
    onlyB.settings.nCpuCount = 65536;
    b.conditions.push_back(onlyB);
    // A level is given as name, size in KB, latency and bandwidth. B names L1 twice, with
    // different sizes.
    a.levels = { { "L1", 32, 1.0, 100.0 }, { "L2", 1024, 2.0, 50.0 } };
    b.levels = { { "memory", 0, 80.0, 10.0 }, { "L1", 48, 2.0, 200.0 }, { "L1", 64, 4.0, 400.0 } };

    const Comparison comparison = CompareResults(a, b);
    ASSERT_EQ(comparison.conditions.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        // The rows stand in A's order, so row i belongs to A's condition i although B was filled
        // in reverse.
        const ConditionComparison& row = comparison.conditions[static_cast<std::size_t>(i)];
        ASSERT_EQ(row.b.settings.nCpuCount, row.a.settings.nCpuCount) << i;
        ASSERT_EQ(row.b.settings.bMMX, row.a.settings.bMMX) << i;
        ASSERT_EQ(row.b.settings.bUsePsy, row.a.settings.bUsePsy) << i;
        ASSERT_DOUBLE_EQ(row.ratio.value_or(0.0), (20.0 + i) / 10.0) << i;
    }
    EXPECT_TRUE(comparison.onlyInA.empty());
    // The repeated setting is not reported as being only in B; the condition with 65536 processors
    // is the single one left over.
    ASSERT_EQ(comparison.onlyInB.size(), 1u);
    EXPECT_EQ(comparison.onlyInB[0].nCpuCount, 65536u);
    // L1 is paired by name although the sizes differ, 32 KB against 48 KB.
    ASSERT_EQ(comparison.levels.size(), 1u);
    EXPECT_EQ(comparison.levels[0].b.nSizeKB, 48) << "the first L1 of B";
    EXPECT_EQ(comparison.levelsOnlyInA, std::vector<std::string> { "L2" });
    EXPECT_EQ(comparison.levelsOnlyInB, std::vector<std::string> { "memory" });
}

// Every setting takes part in matching: a condition that differs from the other side's in one of
// them alone is a condition of its own on each side, whether the others are all off or all on.
TEST(ResultComparisonTest, ConditionsThatDifferInOneSettingDoNotMatch)
{
    // A setting's name for the trace, and the function that changes this setting alone.
    struct Case {
        const char* setting;
        void (*change)(TestCondition&);
    };
    // The "none" row is the control: it changes nothing and must match. The processor row turns 1
    // into 2 and anything else into 1, so the count differs from the base whatever that was.
    const Case cases[] = {
        { "none", [](TestCondition&) {} },
        { "MMX", [](TestCondition& c) { c.bMMX = !c.bMMX; } },
        { "3DNow!", [](TestCondition& c) { c.b3DNow = !c.b3DNow; } },
        { "extended 3DNow!", [](TestCondition& c) { c.bE3DNow = !c.bE3DNow; } },
        { "SSE", [](TestCondition& c) { c.bSSE = !c.bSSE; } },
        { "SSE2", [](TestCondition& c) { c.bSSE2 = !c.bSSE2; } },
        { "psycho-acoustics", [](TestCondition& c) { c.bUsePsy = !c.bUsePsy; } },
        { "loop mode", [](TestCondition& c) { c.bLoopMode = !c.bLoopMode; } },
        { "processors", [](TestCondition& c) { c.nCpuCount = c.nCpuCount == 1 ? 2 : 1; } },
    };
    TestCondition allOn;
    allOn.bMMX = allOn.b3DNow = allOn.bE3DNow = allOn.bSSE = allOn.bSSE2 = 1;
    allOn.bUsePsy = 1;
    allOn.bLoopMode = 1;
    allOn.nCpuCount = 4;
    // Two bases, so each switch is tried from off to on and from on to off. A switch that took
    // part in matching only while another was set would show in one of the two.
    for (const TestCondition& base : { TestCondition {}, allOn }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.setting) + (base == allOn ? " from all on" : " from all off"));
            ResultSummary a;
            ResultSummary b;
            a.conditions.resize(1);
            a.conditions[0].settings = base;
            a.conditions[0].dMinimum = a.conditions[0].dMedian = a.conditions[0].dMaximum = 10.0;
            // Copied once A is complete, so the change below is the only difference between the
            // sides.
            b.conditions = a.conditions;
            c.change(b.conditions[0].settings);
            const Comparison comparison = CompareResults(a, b);
            const bool same = std::string(c.setting) == "none";
            // The equality operator of the settings must give the same answer as the matching.
            EXPECT_EQ(a.conditions[0].settings == b.conditions[0].settings, same);
            EXPECT_EQ(comparison.conditions.size(), same ? 1u : 0u);
            EXPECT_EQ(comparison.onlyInA.size(), same ? 0u : 1u);
            EXPECT_EQ(comparison.onlyInB.size(), same ? 0u : 1u);
        }
    }
}

TEST(ResultComparisonTest, ChangesInWordsWithTheirDirection)
{
    struct Case {
        double ratio;
        Better better;
        const char* text;
    };
    // The ratio is turned into a percentage with one decimal, and its direction depends on which
    // way is better: 0.877 is 12.3 % less, which is faster for latency. 1.0004 would be 0.0 % and
    // becomes "no change".
    const Case cases[] = {
        { 1.123, Better::Higher, "12.3 % faster" },
        { 0.959, Better::Higher, "4.1 % slower" },
        // Latency: lower is better.
        { 0.877, Better::Lower, "12.3 % faster" },
        { 1.041, Better::Lower, "4.1 % slower" },
        { 1.0004, Better::Higher, "no change" },
        { 0.9996, Better::Lower, "no change" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeText(c.ratio, c.better), c.text) << c.ratio;
    // The language is shared by the whole process, so it is set back to English before the test
    // ends; the other tests here expect English texts.
    SetProcessLanguageForTesting(Language::Japanese);
    EXPECT_EQ(ChangeText(0.9, Better::Higher), "10.0 % 遅い");
    SetProcessLanguageForTesting(Language::English);
}

// Three runs of five samples each, made up for the test: a repeat of the first, and one whose
// one-processor condition is 10 % slower.
TEST(ResultComparisonTest, ARegressionIsSignificantAndARepeatIsNot)
{
    const std::vector<ComparedDocument> runs = { { "base.json", Summary("run_base.json") },
        { "repeat.json", Summary("run_repeat.json") }, { "slower.json", Summary("run_slower.json") } };
    const Comparison repeat = CompareResults(runs[0].summary, runs[1].summary);
    ASSERT_EQ(repeat.conditions.size(), 2u);
    // Both conditions carry a p value, so "not significant" here is the outcome of the test and
    // not the lack of one.
    for (const ConditionComparison& row : repeat.conditions) {
        ASSERT_TRUE(row.pValue);
        EXPECT_FALSE(IsSignificant(row)) << *row.pValue;
    }
    // 100, 102, 98, 101, 99 against 90, 91.5, 88.5, 90.5, 89.5: t = -11.55, 7.2 degrees, p = 6.6e-6.
    const Comparison slower = CompareResults(runs[0].summary, runs[2].summary);
    ASSERT_EQ(slower.conditions.size(), 2u);
    // The fallback of 1.0 is far from the expected value, so a missing p value fails here without
    // an invalid access.
    EXPECT_NEAR(slower.conditions[0].pValue.value_or(1.0), 6.6303e-6, 1e-9);
    EXPECT_TRUE(IsSignificant(slower.conditions[0]));
    // The second condition was not slowed down, so the verdict is reached per condition and not
    // per document.
    EXPECT_FALSE(IsSignificant(slower.conditions[1]));

    // The arguments are the runs, the index of the reference and the limit in percent. The repeat
    // run is compared too but gives no message.
    EXPECT_EQ(SlowdownsBeyond(runs, 0, 5.0),
        std::vector<std::string> { "slower.json is 10.0 % slower than base.json in units mmx,sse,sse2 / psy off / "
                                   "cpus 1, significantly and beyond --fail-if-slower 5 %" });
    // The slowdown is still significant, but 10.0 % does not exceed 10.5 %: both requirements must
    // hold.
    EXPECT_TRUE(SlowdownsBeyond(runs, 0, 10.5).empty()) << "a slowdown within the limit";
    // With a limit of 0 the size of a change hardly filters anything, so it is the missing
    // significance that keeps the list empty.
    EXPECT_TRUE(SlowdownsBeyond({ runs[0], runs[1] }, 0, 0.0).empty()) << "no significant slowdown";
    // Against the slower run as the reference, the others are faster, not slower.
    EXPECT_TRUE(SlowdownsBeyond(runs, 2, 0.0).empty());

    const std::string text = ComparisonReport(runs, 0, CompareFormat::Text);
    EXPECT_NE(text.find("A: base.json: Ravelin 1.28, 2026-03-04 10:00:00+01:00, Intel Xeon Gold 6154 * 4 / 3000.0MHz "
                        "(the reference)\n"),
        std::string::npos)
        << text;
    // With more than two runs each one gets its own section against the reference. The positions
    // found here are used as starting points below.
    const std::size_t b = text.find("\nB against A\n");
    const std::size_t c = text.find("\nC against A\n");
    // Must hold before the searches below, since a search that starts at npos finds nothing.
    ASSERT_TRUE(b != std::string::npos && c != std::string::npos && b < c) << text;
    // The search starts at the heading of C, so a row in B's section would not satisfy it.
    EXPECT_NE(text.find("units mmx,sse,sse2 / psy off / cpus 1   100.00x    90.00x  0.90  10.0 % slower  "
                        "significant (p < 0.001)\n",
                  c),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("units mmx,sse,sse2 / psy off / cpus 1   100.00x   100.00x  1.00  no change     "
                        "not significant (p = 0.708)\n",
                  b),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("within noise"), std::string::npos) << "five samples a side need no overlap rule";

    // --reference 3: the slower run is the one the others stand against.
    const std::string fromSlower = ComparisonReport(runs, 2, CompareFormat::Text);
    EXPECT_NE(fromSlower.find("\nA against C\n"), std::string::npos) << fromSlower;
    // The same two medians with the roles exchanged: 100 / 90 = 1.11, so 10.0 % slower one way is
    // 11.1 % faster the other way.
    EXPECT_NE(fromSlower.find("    90.00x   100.00x  1.11  11.1 % faster  significant (p < 0.001)"), std::string::npos)
        << fromSlower;
}

// With fewer than three samples on a side there is no test to make: the ranges decide, and the
// table says so.
TEST(ResultComparisonTest, FewSamplesKeepTheOverlapRuleAndSaySo)
{
    ResultSummary a = Summary("run_base.json");
    ResultSummary b = Summary("run_slower.json");
    // The range is set by hand along with the samples, because the summary holds minimum and
    // maximum as figures of its own. The median stays at 100, hence the 10.0 % in the text below.
    a.conditions[0].speeds = { 100.0, 101.0 };
    a.conditions[0].dMinimum = 100.0;
    a.conditions[0].dMaximum = 101.0;
    // One side with too few samples is enough to leave out the test; A keeps its five here.
    b.conditions[1].speeds = { 190.0 };
    const Comparison comparison = CompareResults(a, b);
    EXPECT_FALSE(comparison.conditions[0].pValue);
    // A's range is now 100 to 101 and the slower run stays below it. The ranges do not overlap,
    // which the table calls outside noise.
    EXPECT_FALSE(comparison.conditions[0].bWithinNoise);
    EXPECT_FALSE(comparison.conditions[1].pValue);
    EXPECT_TRUE(comparison.conditions[1].bWithinNoise);
    // The first condition is 10.0 % slower and outside noise, yet it is not listed even with a
    // limit of 0.
    EXPECT_TRUE(SlowdownsBeyond({ { "a", a }, { "b", b } }, 0, 0.0).empty())
        << "only a test makes a slowdown significant";
    const std::string text = ComparisonReport({ { "a", a }, { "b", b } }, 0, CompareFormat::Text);
    EXPECT_NE(text.find("10.0 % slower  outside noise\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0.5 % faster   within noise\n"), std::string::npos) << text;
    EXPECT_NE(text.find("within or outside noise: fewer than three runs on a side, so only whether the ranges from "
                        "minimum to maximum overlap\n"),
        std::string::npos)
        << text;
}

// Runs without the system check have no figure of any level: no level table of dashes.
TEST(ResultComparisonTest, LevelsNeitherSideMeasuredAreLeftOut)
{
    ResultSummary a = Summary("run_base.json");
    ResultSummary b = Summary("run_repeat.json");
    // Zero stands for a figure that was not measured, so after this loop neither side has one for
    // any level.
    for (ResultSummary* summary : { &a, &b })
        for (LevelSummary& level : summary->levels)
            level.dLatencyNs = level.dBandwidthMBs = 0.0;
    // One figure on one side brings the level back, with both of its rows; the values that are
    // missing show as dashes.
    b.levels[0].dBandwidthMBs = 50000.0;
    const std::string text = ComparisonReport({ { "a", a }, { "b", b } }, 0, CompareFormat::Text);
    EXPECT_NE(text.find("\nlevel  measure    A           B  B/A  change\n"
                        "L1     latency    -           -    -  -\n"
                        "L1     bandwidth  -  50000 MB/s    -  -\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("L2 "), std::string::npos) << text;
    // With the last figure gone, the heading of the table has to go as well.
    for (LevelSummary& level : b.levels)
        level.dBandwidthMBs = 0.0;
    EXPECT_EQ(ComparisonReport({ { "a", a }, { "b", b } }, 0, CompareFormat::Text).find("level"), std::string::npos);
}

// Two sweeps: sizes matched exactly, each size's latency (lower is better) and bandwidth, and
// the sizes only one side measured.
TEST(ResultComparisonTest, SweepsSizeBySize)
{
    const ResultSummary a = Summary("sweep_a.json");
    const ResultSummary b = Summary("sweep_b.json");
    const Comparison comparison = CompareResults(a, b);
    // Sizes 4, 5 and 8 are on both sides. 6 and 7 lie next to each other but are not paired, as
    // sizes must be equal.
    ASSERT_EQ(comparison.sweep.size(), 3u);
    EXPECT_EQ(comparison.sweep[0].a.nSizeKB, 4);
    // 1.2 / 1.5 = 0.8, and as lower is better for latency the table calls it 20.0 % faster.
    EXPECT_DOUBLE_EQ(comparison.sweep[0].latencyRatio.value_or(0.0), 1.2 / 1.5);
    EXPECT_DOUBLE_EQ(comparison.sweep[0].bandwidthRatio.value_or(0.0), 1.1);
    EXPECT_EQ(comparison.sweep[2].a.nSizeKB, 8);
    // A size stays in the comparison when one of its measures is missing; only that ratio is
    // empty.
    EXPECT_FALSE(comparison.sweep[2].bandwidthRatio) << "B did not measure it";
    EXPECT_EQ(comparison.sizesOnlyInA, std::vector<int> { 6 });
    EXPECT_EQ(comparison.sizesOnlyInB, std::vector<int> { 7 });
    // A sweep document carries no conditions, and the comparison still yields its rows.
    EXPECT_TRUE(comparison.conditions.empty());

    const std::string text = ComparisonReport({ { "a", a }, { "b", b } }, 0, CompareFormat::Text);
    EXPECT_NE(text.find("\nsize  measure             A           B   B/A  change\n"
                        "4 KB  latency       1.50 ns     1.20 ns  0.80  20.0 % faster\n"
                        "4 KB  bandwidth  60000 MB/s  66000 MB/s  1.10  10.0 % faster\n"
                        "5 KB  latency       1.50 ns     1.50 ns  1.00  no change\n"
                        "5 KB  bandwidth  61000 MB/s  61000 MB/s  1.00  no change\n"
                        "8 KB  latency       1.60 ns     2.00 ns  1.25  25.0 % slower\n"
                        "8 KB  bandwidth  59000 MB/s           -     -  -\n"
                        "\n"
                        "only in A: size 6 KB\n"
                        "only in B: size 7 KB\n"),
        std::string::npos)
        << text;
}

TEST(ResultComparisonTest, MarkdownAndCsvCarryTheSameRows)
{
    const std::vector<ComparedDocument> runs
        = { { "base.json", Summary("run_base.json") }, { "slower.json", Summary("run_slower.json") } };
    const std::string markdown = ComparisonReport(runs, 0, CompareFormat::Markdown);
    EXPECT_NE(markdown.find("| condition | A median | B median | B/A | change | verdict |\n"
                            "|---|---:|---:|---:|---|---|\n"
                            "| units mmx,sse,sse2 / psy off / cpus 1 | 100.00x | 90.00x | 0.90 | 10.0 % slower | "
                            "significant (p < 0.001) |\n"),
        std::string::npos)
        << markdown;
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the text begins with the line for A.
    EXPECT_EQ(markdown.rfind("- A: base.json: ", 0), 0u) << markdown;

    const std::string csv = ComparisonReport(runs, 0, CompareFormat::Csv);
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "reference,document,kind,item,measure,reference_value,value,ratio,change_percent,p_value,verdict");
    std::getline(lines, line);
    // The item is quoted because it contains commas itself. The change is a signed number here,
    // -10.00, where the tables use words, and p is written out instead of being cut to "p <
    // 0.001".
    EXPECT_EQ(line,
        "base.json,slower.json,condition,\"units mmx,sse,sse2 / psy off / cpus 1\",speed_x,100,90,0.9,-10.00,"
        "6.6303e-06,significant");
    // Starts at one for the data row already read above; the heading is not counted.
    int rows = 1;
    while (std::getline(lines, line))
        ++rows;
    // Two conditions, and three levels with latency and bandwidth each, make 2 + 3 * 2 = 8 rows.
    EXPECT_EQ(rows, 2 + 6) << "two conditions, two measures of three levels";
}

} // namespace
} // namespace ravelin
