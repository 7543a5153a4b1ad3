/*
 * Builds run records in memory, has ResultDocumentText turn them into JSON text, and checks that
 * text by parsing it back. One record is filled in throughout and the other is nearly bare, so
 * written values and nulls are both covered. The documents are held against the published schema,
 * member by member against expected figures, and finally against the program's own reader,
 * ReadResultSummary, whose summary feeds the comparison and its text report. The expected numbers
 * in the tests are worked out from the records built at the top, so changing a figure there means
 * changing the checks that depend on it.
 */
#include "results/result_document.h"

#include <cmath>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "encoder/mpge_interface.h"
#include "results/result_comparison.h"
#include "results/result_summary.h"
#include "support/json_schema_check.h"

namespace ravelin {
namespace {

using Json = nlohmann::json;
using testing::JsonSchemaCheck;

// Sets four fields and leaves the rest at TestCondition's defaults, so a condition built here
// never switches on SSE2, either 3DNow! unit or loop mode.
TestCondition Settings(int mmx, int sse, int psy, int cpus)
{
    TestCondition c;
    c.bMMX = mmx;
    c.bSSE = sse;
    c.bUsePsy = psy;
    c.nCpuCount = static_cast<std::uint32_t>(cpus);
    return c;
}

// The samples and the summary come from the same list, so the median and the individual samples in
// the document cannot disagree. Samples keep the order given; a test relies on that.
ConditionResult Condition(const TestCondition& settings, const std::vector<double>& speeds)
{
    ConditionResult result;
    result.condition = settings;
    for (double speed : speeds)
        result.samples.push_back({ speed, 4.03 });
    result.speed = Summarise(speeds);
    // The leading line break is deliberate: a test below expects result_text to start with
    // "[RESULT]", so the writer has to strip it.
    result.strResultLine = "\r\n[RESULT]  " + std::to_string(result.speed.dMedian) + "x  / PSY No / UNIT MMX";
    return result;
}

// A run on a machine that has everything the document can describe.
RunRecord FullRecord()
{
    RunRecord record;
    record.program
        = { "Ravelin", "1.28", "Release", 0, "PerformanceCounter", "CLOCK_MONOTONIC_RAW", "2026-03-02 09:15:00+01:00" };
    SystemRecord& system = record.system;
    system.strReportText = "--- Ravelin 1.28 [2026/03/02 9:15:00] ---\n[OS] Debian (6.1.0)\n";
    system.strOS = "Debian GNU/Linux 12 (bookworm)";
    system.strOSVersion = "6.1.0-18-amd64";
    system.nProcessorCount = 16;
    system.nMemoryMB = 64300;
    // The single-precision figures go through FigureValue here and below, because a plain widening
    // to double would carry extra digits into the document.
    system.processor = { "Intel Pentium 4 (Northwood) / 2600.0MHz (200.0 * 13.0)", "GenuineIntel",
        "Intel(R) Pentium(R) 4", "Intel", "Pentium 4", "Northwood", SignatureRecord { 0, 0, 0, 15, 2, 7 },
        { "FPU", "TSC", "HT(2)" }, 1, 2, FigureValue(13.0f) };
    // For example, 3450.2f widened directly is 3450.199951171875, while the test expects the
    // document to hold exactly 3450.2.
    system.clock = { ClockMethod::Counter, FigureValue(2600.0f), FigureValue(2600.0f), FigureValue(3450.2f) };
    system.l1Trace = InstructionCacheRecord { 12, 8 };
    // A zero stands for a figure that does not apply or was not measured. The memory row has 0
    // ways and 0.0 bandwidth, and both must come out as null.
    system.levels = {
        { "L1", "L1DataCache", 8, 4, 4, FigureValue(4.1f), FigureValue(41000.5f) },
        { "L2", "L2Cache", 512, 8, 32, 13.0, 20000.0 },
        { "memory", "Memory", 65536 * 1024, 0, 2048 * 1024, 520.0, 0.0 },
    };
    EnvironmentRecord& environment = record.environment;
    environment = { "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm)", 1, "KVMKVMKVM", "madvise", "performance",
        LoadAverages { 0.5, 0.25, 0.125 }, LoadAverages { 1.5, 0.5, 0.25 } };
    // Two units are left out of the mask so that the test can tell a list of the set bits from a
    // list of every known unit.
    record.library = { 1, "/opt/lumo.so", "lumo 1.0", MPGE_UNIT_MMX | MPGE_UNIT_SSE | MPGE_UNIT_3DNOW };
    record.nRepeat = 3;
    record.nPauseMilliseconds = 500;
    // The medians are 31.0, 58.5 and 12.0. The first two conditions differ only in processor
    // count, which makes them the pair for the scaling table.
    record.conditions = { Condition(Settings(1, 1, 0, 1), { 30.0, 33.0, 31.0 }),
        Condition(Settings(1, 1, 0, 2), { 58.5, 60.25, 57.0 }), Condition(Settings(0, 0, 1, 1), { 12.0, 12.0, 12.0 }) };
    // These speeds repeat the medians of the first two conditions by hand and must be kept in step
    // with them.
    record.scaling = ScalingTable({ { 1, 31.0 }, { 2, 58.5 } });
    // The three figures are close to each condition's range divided by its median: (33 - 30) / 31
    // is 0.097, and the constant third condition gives 0. The test expects this input to be judged
    // noisy for exactly one reason.
    record.noise = AssessNoise({ 0.097, 0.055, 0.0 }, 5.0, 16);
    return record;
}

// A run with no library, no CPUID and nothing measured.
RunRecord EmptyRecord()
{
    RunRecord record;
    record.program
        = { "Ravelin", "1.28", "Debug", 2, "TickCount", "CLOCK_MONOTONIC_COARSE", "2026-03-02 09:15:00+01:00" };
    record.system.nProcessorCount = 1;
    // The method decides how the document words its clock unit: "core clocks" here, "time-stamp
    // counter ticks" for the counter method in the full record.
    record.system.clock.reportMethod = ClockMethod::InstructionLoop;
    record.system.levels = { { "memory", "Memory", 4096, 0, 0, 0.0, 0.0 } };
    return record;
}

// Parsing throws on malformed text, so a document that is not JSON fails the calling test right
// here. This Json type sorts object members by name, so the order in which they were written can't
// be checked through it.
Json Document(const RunRecord& record)
{
    return Json::parse(ResultDocumentText(record));
}

TEST(ResultDocumentTest, FollowsItsDocumentedSchema)
{
    const JsonSchemaCheck schema = JsonSchemaCheck::ResultFormat();
    ASSERT_TRUE(schema.IsLoaded()) << "docs/result-format.schema.json";
    // The full record exercises the value types and the bare one the nulls and the empty condition
    // list, so the schema has to accept both forms.
    for (const RunRecord& record : { FullRecord(), EmptyRecord() }) {
        const std::vector<std::string> violations = schema.Violations(Document(record));
        EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations);
    }
}

// Readers ignore members they do not know, so the schema checks what is required and its types,
// and lets a later version's added members through.
TEST(ResultDocumentTest, TheSchemaFindsWhatTheFormatDoesNotHoldAndAllowsAddedMembers)
{
    const JsonSchemaCheck schema = JsonSchemaCheck::ResultFormat();
    ASSERT_TRUE(schema.IsLoaded());
    struct Case {
        const char* change;
        std::function<void(Json&)> apply;
        const char* violation; // nullptr: the document stays valid
    };
    // Each rejected case makes one change and must yield one violation, with the path showing that
    // the checker found the exact spot, array indexes included.
    const Case cases[] = {
        { "no conditions", [](Json& d) { d.erase("conditions"); }, "$: 'conditions' is a required property" },
        { "version as text", [](Json& d) { d["format_version"] = "1"; }, "$.format_version: 1 was expected" },
        { "no processors", [](Json& d) { d["conditions"][1]["settings"]["cpus"] = 0; },
            "$.conditions[1].settings.cpus: 0 is less than the minimum of 1" },
        { "unknown level", [](Json& d) { d["system"]["levels"][0]["level"] = "L4"; },
            "$.system.levels[0].level: 'L4' is not one of" },
        { "speed as text", [](Json& d) { d["conditions"][0]["samples"][2]["speed_x"] = "31x"; },
            "$.conditions[0].samples[2].speed_x: '31x' is not of type 'number'" },
        { "load average as a list",
            [](Json& d) {
                d["environment"]["load_average_before"] = Json::array({ 1, 2, 3 });
            },
            "$.environment.load_average_before: [1, 2, 3] is not of type 'object', 'null'" },
        { "a member added at the top", [](Json& d) { d["signature"] = "abc"; }, nullptr },
        { "a member added deep down", [](Json& d) { d["conditions"][0]["samples"][0]["temperature_c"] = 61.5; },
            nullptr },
        { "a member added to the system", [](Json& d) { d["system"]["fan_rpm"] = 1200; }, nullptr },
    };
    for (const Case& c : cases) {
        // A fresh document for each case keeps one case's damage from showing up in the next.
        Json document = Document(FullRecord());
        c.apply(document);
        const std::vector<std::string> violations = schema.Violations(document);
        if (!c.violation) {
            EXPECT_TRUE(violations.empty()) << c.change << ": " << ::testing::PrintToString(violations);
            continue;
        }
        // The count is asserted before the first element is read; a mismatch ends the whole test,
        // so later cases don't run.
        ASSERT_EQ(violations.size(), 1u) << c.change << ": " << ::testing::PrintToString(violations);
        // rfind with position 0 is a prefix test, so a message may continue after the expected
        // part, as the one for "L4" can with the list of allowed names.
        EXPECT_EQ(violations[0].rfind(c.violation, 0), 0u) << c.change << ": " << violations[0];
    }
}

TEST(ResultDocumentTest, FiguresKeepTheirUnitsAndUnmeasuredOnesAreNull)
{
    // The const matters: operator[] on a non-const Json inserts a null for a missing member, and
    // the null checks below would then pass even if the writer had left the member out.
    const Json document = Document(FullRecord());
    EXPECT_EQ(document["format"], "ravelin-result");
    EXPECT_EQ(document["format_version"], 1);

    const Json& clock = document["system"]["clock"];
    EXPECT_EQ(clock["report_method"], "counter");
    EXPECT_EQ(clock["counter_mhz"], 2600.0);
    EXPECT_EQ(clock["instruction_loop_mhz"], 3450.2) << "the float figure without digits never measured";
    EXPECT_NE(clock["clk_unit"].get<std::string>().find("time-stamp counter ticks"), std::string::npos);

    const Json& l1 = document["system"]["levels"][0];
    EXPECT_EQ(l1["latency_clk"], 4.1);
    // Nanoseconds are derived from clocks and the reported frequency: 4.1 clocks at 2600 MHz are
    // about 1.577 ns. The comparison allows for rounding because the writer may order the
    // arithmetic differently.
    EXPECT_DOUBLE_EQ(l1["latency_ns"].get<double>(), 4.1 * 1000.0 / 2600.0);
    EXPECT_EQ(l1["bandwidth_mb_per_s"], 41000.5);
    EXPECT_EQ(l1["probe_size_kb"], 4);
    const Json& memory = document["system"]["levels"][2];
    EXPECT_TRUE(memory["bandwidth_mb_per_s"].is_null());
    EXPECT_TRUE(memory["ways"].is_null());
    EXPECT_EQ(document["system"]["l1_trace_cache"], (Json { { "size_kuops", 12 }, { "ways", 8 } }));
    EXPECT_TRUE(document["system"]["l1_code_cache"].is_null());

    // Braces around plain strings build a JSON array, whereas the name and value pairs used for
    // the trace cache above build an object.
    EXPECT_EQ(document["library"]["units"], (Json { "MMX", "SSE", "3DNow!" }));
    EXPECT_EQ(document["environment"]["hypervisor"]["vendor"], "KVMKVMKVM");
    EXPECT_EQ(document["environment"]["load_average_after"]["1min"], 1.5);

    // The samples were 30, 33, 31. The median is 31, and the second sample must still be 33, which
    // sorting would have moved to the end.
    const Json& condition = document["conditions"][0];
    EXPECT_EQ(condition["median_x"], 31.0);
    EXPECT_EQ(condition["samples"].size(), 3u);
    EXPECT_EQ(condition["samples"][1]["speed_x"], 33.0) << "samples in the order measured";
    EXPECT_EQ(condition["result_text"].get<std::string>().rfind("[RESULT]", 0), 0u) << "without the line break";
    EXPECT_EQ(document["scaling"][1]["speed_up"], 58.5 / 31.0);
    EXPECT_EQ(document["noise"]["noisy"], true);
    EXPECT_EQ(document["noise"]["reasons"].size(), 1u);

    // With no library, processor signature, clock or load figures, the members must still be
    // present and hold null. The latency in nanoseconds has neither a clock count nor a frequency
    // to be derived from.
    const Json empty = Document(EmptyRecord());
    EXPECT_TRUE(empty["library"].is_null());
    EXPECT_TRUE(empty["system"]["processor"]["signature"].is_null());
    EXPECT_TRUE(empty["system"]["clock"]["report_mhz"].is_null());
    EXPECT_TRUE(empty["system"]["levels"][0]["latency_ns"].is_null());
    EXPECT_TRUE(empty["environment"]["load_average_before"].is_null());
    EXPECT_NE(empty["system"]["clock"]["clk_unit"].get<std::string>().find("core clocks"), std::string::npos);
}

// Each setting alone is written under its own name, in the settings' order, and read back as
// itself; each unit of the library alone is listed by its report name.
TEST(ResultDocumentTest, EachSettingAloneIsWrittenAndReadUnderItsName)
{
    // The member pointer lets one loop set any single setting. A dwUnit of 0 with a null unitName
    // marks a setting that has no matching library unit.
    struct Case {
        std::int32_t TestCondition::*pSetting;
        std::uint32_t dwUnit;
        const char* settings;
        const char* unitName;
    };
    const Case cases[] = {
        { &TestCondition::bMMX, MPGE_UNIT_MMX,
            R"({"mmx":true,"sse":false,"sse2":false,"3dnow":false,"e3dnow":false,"psy":false,"loop":false,"cpus":1})",
            "MMX" },
        { &TestCondition::bSSE, MPGE_UNIT_SSE,
            R"({"mmx":false,"sse":true,"sse2":false,"3dnow":false,"e3dnow":false,"psy":false,"loop":false,"cpus":1})",
            "SSE" },
        { &TestCondition::bSSE2, MPGE_UNIT_SSE2,
            R"({"mmx":false,"sse":false,"sse2":true,"3dnow":false,"e3dnow":false,"psy":false,"loop":false,"cpus":1})",
            "SSE2" },
        { &TestCondition::b3DNow, MPGE_UNIT_3DNOW,
            R"({"mmx":false,"sse":false,"sse2":false,"3dnow":true,"e3dnow":false,"psy":false,"loop":false,"cpus":1})",
            "3DNow!" },
        { &TestCondition::bE3DNow, MPGE_UNIT_E3DNOW,
            R"({"mmx":false,"sse":false,"sse2":false,"3dnow":false,"e3dnow":true,"psy":false,"loop":false,"cpus":1})",
            "E3DNow!" },
        { &TestCondition::bUsePsy, 0,
            R"({"mmx":false,"sse":false,"sse2":false,"3dnow":false,"e3dnow":false,"psy":true,"loop":false,"cpus":1})",
            nullptr },
        { &TestCondition::bLoopMode, 0,
            R"({"mmx":false,"sse":false,"sse2":false,"3dnow":false,"e3dnow":false,"psy":false,"loop":true,"cpus":1})",
            nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        RunRecord record = EmptyRecord();
        // Relies on the defaults being everything off and one processor, which is what the
        // expected texts spell out.
        TestCondition settings;
        settings.*c.pSetting = 1;
        record.conditions = { Condition(settings, { 10.0 }) };
        if (c.dwUnit != 0)
            record.library = { 1, "/opt/lumo.so", "lumo 1.0", c.dwUnit };
        const std::string text = ResultDocumentText(record);
        // ordered_json keeps members in the order of the text, and dump without arguments adds no
        // spaces, so comparing strings checks both names and order. The sorting Json type would
        // put "3dnow" first.
        const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
        EXPECT_EQ(document["conditions"][0]["settings"].dump(), c.settings);
        if (c.unitName) {
            EXPECT_EQ(document["library"]["units"], (nlohmann::ordered_json { c.unitName }));
        }

        // Reads the same text back through the program's own reader, so a name changed on only one
        // side, writer or reader, fails here.
        const ResultReadOutcome read = ReadResultSummary(text);
        ASSERT_TRUE(read.summary) << read.error;
        ASSERT_EQ(read.summary->conditions.size(), 1u);
        EXPECT_EQ(read.summary->conditions[0].settings, settings);
    }
}

TEST(ResultDocumentTest, ConditionsCarryTheirUncertaintyAndMarkOutliers)
{
    RunRecord record = FullRecord();
    // Four speeds lie close together and 30.0 stands far off, so only the last sample should be
    // marked. It still counts towards the mean: 73.5 / 5 = 14.7.
    record.conditions = { Condition(Settings(1, 1, 0, 1), { 12.0, 10.0, 11.0, 10.5, 30.0 }),
        Condition(Settings(1, 1, 0, 2), { 20.0 }) };
    const Json document = Document(record);
    const Json& repeated = document["conditions"][0];
    EXPECT_DOUBLE_EQ(repeated["mean_x"].get<double>(), 14.7);
    const double deviation = repeated["standard_deviation_x"].get<double>();
    // The squared distances from 14.7 are divided by 4, one less than the number of samples,
    // giving a deviation of about 8.585.
    EXPECT_NEAR(deviation, std::sqrt((2.7 * 2.7 + 4.7 * 4.7 + 3.7 * 3.7 + 4.2 * 4.2 + 15.3 * 15.3) / 4.0), 1e-12);
    // t(0.975, 4) = 2.776 from the printed table.
    EXPECT_NEAR(repeated["confidence_95_x"]["low"].get<double>(), 14.7 - 2.7764451 * deviation / std::sqrt(5.0), 1e-6);
    // The half-width is 2.7764451 * 8.585 / sqrt(5), about 10.66, so the interval runs from about
    // 4.04 to 25.36. The tolerance is wider than for the deviation because the t value is rounded
    // to seven decimals.
    EXPECT_NEAR(repeated["confidence_95_x"]["high"].get<double>(), 14.7 + 2.7764451 * deviation / std::sqrt(5.0), 1e-6);
    EXPECT_EQ(repeated["outliers"], 1);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(repeated["samples"][i]["outlier"], i == 4) << i;

    // One sample leaves zero degrees of freedom, so the deviation and interval are null rather
    // than 0, while the mean is simply the sample.
    const Json& single = document["conditions"][1];
    EXPECT_EQ(single["mean_x"], 20.0);
    EXPECT_TRUE(single["standard_deviation_x"].is_null());
    EXPECT_TRUE(single["confidence_95_x"].is_null());
    EXPECT_EQ(single["outliers"], 0);

    const testing::JsonSchemaCheck schema = testing::JsonSchemaCheck::ResultFormat();
    ASSERT_TRUE(schema.IsLoaded());
    EXPECT_EQ(schema.Violations(document), std::vector<std::string> {});
}

TEST(ResultDocumentTest, ASweepsPointsFollowTheSchemaWithFailedProbesAsNull)
{
    RunRecord record = EmptyRecord();
    EXPECT_FALSE(Document(record).contains("memory_sweep")) << "a run's document has none";
    // Three sizes were planned and two points are present, which is what makes the sweep count as
    // stopped. The second point has zero latencies but a real bandwidth, so nulls must be decided
    // figure by figure, not for the whole point.
    record.sweep = SweepRecord { 4, 262144, 3, { { 4, 4.5, 1.7, 150000.0 }, { 5, 0.0, 0.0, 148000.5 } } };
    const Json document = Document(record);
    const std::vector<std::string> violations = JsonSchemaCheck::ResultFormat().Violations(document);
    EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations);
    const Json& sweep = document["memory_sweep"];
    EXPECT_EQ(sweep["cap_kb"], 262144);
    EXPECT_EQ(sweep["stopped"], true) << "two of three sizes";
    EXPECT_EQ(sweep["points"][0],
        Json({ { "size_kb", 4 }, { "latency_clk", 4.5 }, { "latency_ns", 1.7 }, { "bandwidth_mb_per_s", 150000.0 } }));
    EXPECT_EQ(sweep["points"][1]["latency_clk"], nullptr);
    EXPECT_EQ(sweep["points"][1]["latency_ns"], nullptr);
    EXPECT_EQ(sweep["points"][1]["bandwidth_mb_per_s"], 148000.5);
}

TEST(ResultDocumentTest, ADocumentComparedWithItselfGivesRatiosOfOne)
{
    const ResultReadOutcome read = ReadResultSummary(ResultDocumentText(FullRecord()));
    ASSERT_TRUE(read.summary) << read.error;
    const ResultSummary& summary = *read.summary;
    ASSERT_EQ(summary.conditions.size(), 3u);
    EXPECT_EQ(summary.conditions[1].settings.nCpuCount, 2u);
    EXPECT_EQ(summary.conditions[2].settings.bUsePsy, 1);
    EXPECT_EQ(summary.conditions[0].nSamples, 3);
    EXPECT_EQ(summary.strProgram, "Ravelin 1.28");

    // Comparing a summary with itself divides equal numbers, so the ratios can be checked for
    // exactly 1.0.
    const Comparison comparison = CompareResults(summary, summary);
    ASSERT_EQ(comparison.conditions.size(), 3u);
    for (const ConditionComparison& row : comparison.conditions) {
        ASSERT_TRUE(row.ratio);
        EXPECT_EQ(*row.ratio, 1.0);
        EXPECT_TRUE(row.bWithinNoise);
    }
    ASSERT_EQ(comparison.levels.size(), 3u);
    EXPECT_EQ(comparison.levels[0].latencyRatio, 1.0);
    EXPECT_EQ(comparison.levels[1].bandwidthRatio, 1.0);
    EXPECT_FALSE(comparison.levels[2].bandwidthRatio) << "memory bandwidth was not measured";
    EXPECT_TRUE(comparison.onlyInA.empty() && comparison.onlyInB.empty());

    const std::string text
        = ComparisonReport({ { "out.json", summary }, { "out.json", summary } }, 0, CompareFormat::Text);
    // Matches a whole row up to its line break, so column spacing is part of the check. The 58.50
    // is the median of 58.5, 60.25 and 57; the mean would print as 58.58.
    EXPECT_NE(
        text.find(
            "units mmx,sse / psy off / cpus 2    58.50x    58.50x  1.00  no change  not significant (p = 1.000)\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("only in"), std::string::npos) << text;
}

} // namespace
} // namespace ravelin
