#include "results/result_comparison.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/json_schema_check.h"

namespace ravelin {
namespace {

std::string Fixture(const std::string& name)
{
    const char* root = std::getenv("RAVELIN_TEST_DATA");
    std::ifstream file(std::string(root ? root : "tests/data") + "/results/" + name);
    EXPECT_TRUE(file) << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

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
    for (const char* name : { "machine_a.json", "machine_b.json" }) {
        const std::vector<std::string> violations = schema.Violations(nlohmann::json::parse(Fixture(name)));
        EXPECT_TRUE(violations.empty()) << name << ": " << ::testing::PrintToString(violations);
    }
}

// A later version may add members anywhere; such a document validates and compares as before.
TEST(ResultComparisonTest, ADocumentWithAddedMembersValidatesAndCompares)
{
    nlohmann::json added = nlohmann::json::parse(Fixture("machine_b.json"));
    added["signature"] = "later version";
    added["conditions"][0]["temperature_c"] = 61.5;
    added["system"]["levels"][0]["shared_by"] = 2;
    EXPECT_EQ(testing::JsonSchemaCheck::ResultFormat().Violations(added), std::vector<std::string> {});
    const ResultReadOutcome read = ReadResultSummary(added.dump());
    ASSERT_TRUE(read.summary) << read.error;
    const ResultSummary a = Summary("machine_a.json");
    const ResultSummary b = Summary("machine_b.json");
    EXPECT_EQ(ComparisonText(CompareResults(a, *read.summary), "A", a, "B", *read.summary),
        ComparisonText(CompareResults(a, b), "A", a, "B", b));
}

TEST(ResultComparisonTest, TwoMachinesMedianByMedianAndLevelByLevel)
{
    const ResultSummary a = Summary("machine_a.json");
    const ResultSummary b = Summary("machine_b.json");
    const Comparison comparison = CompareResults(a, b);

    ASSERT_EQ(comparison.conditions.size(), 2u);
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

    EXPECT_EQ(ComparisonText(comparison, "a.json", a, "b.json", b),
        "A: a.json: Ravelin 1.28, 2026-03-02 09:15:00+01:00, Intel Xeon Gold 6154 * 4 / 3000.0MHz\n"
        "B: b.json: Ravelin 1.28, 2026-03-03 18:40:12-05:00, AMD EPYC 7B13 * 8 / 2450.0MHz\n"
        "\n"
        "condition                                A median    B median     B/A\n"
        "units mmx,sse,sse2 / psy off / cpus 1      31.00x      33.00x    1.06  within noise\n"
        "units mmx,sse,sse2 / psy off / cpus 2      58.00x      72.00x    1.24\n"
        "\n"
        "level       A latency    B latency     B/A     A bandwidth     B bandwidth     B/A\n"
        "L1            1.50 ns      1.50 ns    1.00      60000 MB/s      66000 MB/s    1.10\n"
        "L2            5.00 ns      4.00 ns    0.80      40000 MB/s      50000 MB/s    1.25\n"
        "memory      100.00 ns     90.00 ns    0.90      10000 MB/s               -       -\n"
        "\n"
        "only in A: units mmx / psy on / cpus 1\n"
        "only in B: units mmx,sse,sse2 / psy off / cpus 4\n"
        "only in B: level L3\n");
}

// A document head followed by more empty conditions than a run can write.
std::string TooManyConditions()
{
    std::string text = R"({"format": "ravelin-result", "format_version": 1, "conditions": [)";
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
    std::string missingMedian = Fixture("machine_a.json");
    missingMedian.replace(missingMedian.find("\"median_x\": 58.0,"), 17, "");
    std::string newer = Fixture("machine_a.json");
    newer.replace(newer.find("\"format_version\": 1"), 19, "\"format_version\": 2");
    std::string textCpus = Fixture("machine_b.json");
    textCpus.replace(textCpus.find("\"cpus\": 4"), 9, "\"cpus\": \"4\"");
    // Machine A's document with the first occurrence of what replaced.
    const auto inA = [](const std::string& what, const std::string& value) {
        std::string text = Fixture("machine_a.json");
        text.replace(text.find(what), what.size(), value);
        return text;
    };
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
        EXPECT_EQ(read.error.find('\n'), std::string::npos) << c.what;
    }
}

// Matched by settings, whatever the order and however many there are; a setting given twice in
// B matches its first condition.
TEST(ResultComparisonTest, MatchesManyConditionsInAnyOrder)
{
    ResultSummary a;
    ResultSummary b;
    constexpr int kCount = 20000;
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
    for (int i = kCount - 1; i >= 0; --i)
        b.conditions.push_back(condition(i, 20.0 + i));
    ConditionSummary twice = b.conditions.front();
    twice.dMedian = 1.0;
    b.conditions.push_back(twice);
    ConditionSummary onlyB;
    onlyB.settings.nCpuCount = 65536;
    b.conditions.push_back(onlyB);
    a.levels = { { "L1", 32, 1.0, 100.0 }, { "L2", 1024, 2.0, 50.0 } };
    b.levels = { { "memory", 0, 80.0, 10.0 }, { "L1", 48, 2.0, 200.0 }, { "L1", 64, 4.0, 400.0 } };

    const Comparison comparison = CompareResults(a, b);
    ASSERT_EQ(comparison.conditions.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        const ConditionComparison& row = comparison.conditions[static_cast<std::size_t>(i)];
        ASSERT_EQ(row.b.settings.nCpuCount, row.a.settings.nCpuCount) << i;
        ASSERT_EQ(row.b.settings.bMMX, row.a.settings.bMMX) << i;
        ASSERT_EQ(row.b.settings.bUsePsy, row.a.settings.bUsePsy) << i;
        ASSERT_DOUBLE_EQ(row.ratio.value_or(0.0), (20.0 + i) / 10.0) << i;
    }
    EXPECT_TRUE(comparison.onlyInA.empty());
    ASSERT_EQ(comparison.onlyInB.size(), 1u);
    EXPECT_EQ(comparison.onlyInB[0].nCpuCount, 65536u);
    ASSERT_EQ(comparison.levels.size(), 1u);
    EXPECT_EQ(comparison.levels[0].b.nSizeKB, 48) << "the first L1 of B";
    EXPECT_EQ(comparison.levelsOnlyInA, std::vector<std::string> { "L2" });
    EXPECT_EQ(comparison.levelsOnlyInB, std::vector<std::string> { "memory" });
}

} // namespace
} // namespace ravelin
