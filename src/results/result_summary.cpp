#include "results/result_summary.h"

#include <nlohmann/json.hpp>

#include "results/result_document.h"

namespace ravelin {
namespace {

using Json = nlohmann::json;

// A document that lacks what a comparison reads; what names the missing member.
struct FormatError {
    std::string what;
};

const Json& Member(const Json& object, const char* key, const std::string& path)
{
    if (!object.is_object() || !object.contains(key))
        throw FormatError { path + key + " is missing" };
    return object[key];
}

double Number(const Json& object, const char* key, const std::string& path)
{
    const Json& value = Member(object, key, path);
    if (!value.is_number())
        throw FormatError { path + key + " is not a number" };
    return value.get<double>();
}

// null stands for a figure that was not measured.
double NumberOrZero(const Json& object, const char* key, const std::string& path)
{
    return Member(object, key, path).is_null() ? 0.0 : Number(object, key, path);
}

std::string Text(const Json& object, const char* key, const std::string& path)
{
    const Json& value = Member(object, key, path);
    if (!value.is_string())
        throw FormatError { path + key + " is not a text" };
    return value.get<std::string>();
}

std::int32_t Flag(const Json& object, const char* key, const std::string& path)
{
    const Json& value = Member(object, key, path);
    if (!value.is_boolean())
        throw FormatError { path + key + " is not true or false" };
    return value.get<bool>() ? 1 : 0;
}

const Json& Array(const Json& object, const char* key, const std::string& path)
{
    const Json& value = Member(object, key, path);
    if (!value.is_array())
        throw FormatError { path + key + " is not a list" };
    return value;
}

ConditionSummary ReadCondition(const Json& condition, const std::string& path)
{
    ConditionSummary summary;
    const Json& settings = Member(condition, "settings", path);
    const std::string at = path + "settings.";
    TestCondition& s = summary.settings;
    s.bMMX = Flag(settings, "mmx", at);
    s.bSSE = Flag(settings, "sse", at);
    s.bSSE2 = Flag(settings, "sse2", at);
    s.b3DNow = Flag(settings, "3dnow", at);
    s.bE3DNow = Flag(settings, "e3dnow", at);
    s.bUsePsy = Flag(settings, "psy", at);
    s.bLoopMode = Flag(settings, "loop", at);
    const double cpus = Number(settings, "cpus", at);
    if (cpus < 1 || cpus != static_cast<double>(static_cast<std::uint32_t>(cpus)))
        throw FormatError { at + "cpus is not a processor count" };
    s.nCpuCount = static_cast<std::uint32_t>(cpus);
    summary.nSamples = static_cast<int>(Array(condition, "samples", path).size());
    summary.dMinimum = Number(condition, "minimum_x", path);
    summary.dMedian = Number(condition, "median_x", path);
    summary.dMaximum = Number(condition, "maximum_x", path);
    return summary;
}

ResultSummary ReadSummary(const Json& document)
{
    if (!document.is_object() || !document.contains("format") || document["format"] != kResultFormat)
        throw FormatError { std::string("not a Ravelin result (no \"format\": \"") + kResultFormat + "\")" };
    const double version = Number(document, "format_version", "");
    if (version > kResultFormatVersion)
        throw FormatError { "format version " + Json(document["format_version"]).dump()
            + " is newer than this program reads (" + std::to_string(kResultFormatVersion) + ")" };
    if (version < 1)
        throw FormatError { "format_version " + Json(document["format_version"]).dump() + " is not a version" };

    ResultSummary summary;
    const Json& program = Member(document, "program", "");
    summary.strProgram = Text(program, "name", "program.") + " " + Text(program, "version", "program.");
    summary.strLocalTime = Text(program, "local_time", "program.");
    const Json& system = Member(document, "system", "");
    summary.strProcessor = Text(Member(system, "processor", "system."), "line", "system.processor.");

    const Json& levels = Array(system, "levels", "system.");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string path = "system.levels[" + std::to_string(i) + "].";
        LevelSummary level;
        level.strLevel = Text(levels[i], "level", path);
        level.nSizeKB = static_cast<int>(Number(levels[i], "size_kb", path));
        level.dLatencyNs = NumberOrZero(levels[i], "latency_ns", path);
        level.dBandwidthMBs = NumberOrZero(levels[i], "bandwidth_mb_per_s", path);
        summary.levels.push_back(level);
    }
    const Json& conditions = Array(document, "conditions", "");
    for (std::size_t i = 0; i < conditions.size(); ++i)
        summary.conditions.push_back(ReadCondition(conditions[i], "conditions[" + std::to_string(i) + "]."));
    return summary;
}

} // namespace

ResultReadOutcome ReadResultSummary(const std::string& text)
{
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded())
        return { std::nullopt, "not a Ravelin result (not JSON)" };
    try {
        return { ReadSummary(document), std::string() };
    } catch (const FormatError& error) {
        return { std::nullopt, error.what };
    }
}

} // namespace ravelin
