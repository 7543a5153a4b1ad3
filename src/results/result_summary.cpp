/*
 * Reads the text of a result document back into a ResultSummary, or says in one line why it can't.
 * ReadResultSummary first bounds the size, then lets nlohmann's SAX parser drive
 * CReadMemberBuilder, which keeps only the members named in kReadMembers and the unit names.
 * ReadSummary then walks that reduced tree through the small typed getters, which throw
 * FormatError at the first member that is missing, of the wrong type or out of range;
 * ReadResultSummary turns the exception into the outcome's error. A member that ReadSummary is to
 * read must therefore be in kReadMembers as well, or it looks missing.
 */
#include "results/result_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bench/units.h"
#include "platform/visible_text.h"
#include "results/result_document.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {
namespace {

using Json = nlohmann::json;

// A document that lacks what a comparison reads; what names the missing member.
struct FormatError {
    // The complete message, which ReadResultSummary passes on as the outcome's error. It is used
    // for wrong types and ranges too.
    std::string what;
};

// The members a comparison reads, with arrays left out of the path ("conditions.samples.speed_x"
// for conditions[i].samples[j].speed_x), and under "conditions.settings" each unit's name. Everything
// else is skipped while parsing.
constexpr std::string_view kReadMembers[] = { "format", "format_version", "program", "program.name", "program.version",
    "program.local_time", "system", "system.processor", "system.processor.line", "system.levels", "system.levels.level",
    "system.levels.size_kb", "system.levels.latency_ns", "system.levels.bandwidth_mb_per_s", "conditions",
    "conditions.settings", "conditions.settings.psy", "conditions.settings.loop", "conditions.settings.cpus",
    "conditions.samples", "conditions.samples.speed_x", "conditions.samples.status", "conditions.minimum_x",
    "conditions.median_x", "conditions.maximum_x", "memory_sweep", "memory_sweep.points", "memory_sweep.points.size_kb",
    "memory_sweep.points.latency_ns", "memory_sweep.points.bandwidth_mb_per_s" };

// A top-level key gets no leading dot: "" and "system" give "system", then "system" and "levels"
// give "system.levels".
std::string Joined(const std::string& path, const std::string& key)
{
    return path.empty() ? key : path + "." + key;
}

bool IsUnitName(const std::string& key)
{
    return std::any_of(
        std::begin(kUnits), std::end(kUnits), [&](const UnitInfo& unit) { return key == unit.szOptionName; });
}

// path is that of the object holding the key. An object or list on the way to a wanted member
// needs its own entry in kReadMembers, because skipping it skips its whole content.
bool IsReadMember(const std::string& path, const std::string& key)
{
    if (path == "conditions.settings" && IsUnitName(key))
        return true;
    return std::find(std::begin(kReadMembers), std::end(kReadMembers), Joined(path, key)) != std::end(kReadMembers);
}

// Builds the read members of a document in one pass over its text, counting what it keeps and
// how deep the text nests, so that no input costs more than a few times its size.
class CReadMemberBuilder : public nlohmann::json_sax<Json> {
public:
    Json m_root;
    // Empty as long as parsing may go on. The callbacks return false once it is set, which ends
    // the parse.
    std::string m_strError;

    bool null() override { return Value(Json(nullptr)); }
    bool boolean(bool value) override { return Value(Json(value)); }
    bool number_integer(number_integer_t value) override { return Value(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Value(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return Value(Json(value)); }
    bool string(string_t& value) override { return Value(Json(std::move(value))); }
    // JSON text has no binary values; the SAX interface merely requires the method.
    bool binary(binary_t&) override { return Value(Json(nullptr)); }
    bool start_object(std::size_t) override { return Open(Json::object(), true); }
    bool start_array(std::size_t) override { return Open(Json::array(), false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& key) override
    {
        Frame& top = m_frames.back();
        // Inside a skipped object pValue is null, so its keys are skipped without a look at the
        // list.
        top.bKeyKept = top.pValue != nullptr && IsReadMember(top.strPath, key);
        if (top.bKeyKept)
            top.strKey = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        m_strError = LoadString(kStrDocNotJson);
        return false;
    }

private:
    struct Frame {
        // Points into the tree under m_root. A list may move its elements when it grows, but a
        // parent receives its next value only after the child's frame was popped, so the pointers
        // on the stack stay valid.
        Json* pValue = nullptr; // null while skipping
        bool bObject = false;
        // The path of this container without list indexes, in the form kReadMembers uses; left
        // empty while skipping.
        std::string strPath;
        std::string strKey;
        // Has a meaning only in objects: whether the value that follows strKey is kept.
        bool bKeyKept = false;
    };
    // One frame for each open object or list, skipped ones included, so that its size is the
    // nesting depth.
    std::vector<Frame> m_frames;
    std::size_t m_nKept = 0;

    // Where the next value goes: nullptr when it is skipped or too many were kept (then
    // m_strError says so).
    Json* Add(Json value)
    {
        Json* slot = nullptr;
        if (m_frames.empty()) {
            slot = &m_root;
        } else {
            const Frame& top = m_frames.back();
            if (top.pValue == nullptr || (top.bObject && !top.bKeyKept))
                return nullptr;
            if (top.bObject) {
                // A repeated key finds the same slot, so its last value wins, though each one
                // counts towards the limit.
                slot = &(*top.pValue)[top.strKey];
            } else {
                top.pValue->push_back(Json());
                slot = &top.pValue->back();
            }
        }
        // Containers count like plain values. The value number kMostReadValues is still kept and
        // the next one stops the parse.
        if (++m_nKept > kMostReadValues) {
            m_strError = FormatString(kStrDocTooManyValues, static_cast<int>(kMostReadValues));
            return nullptr;
        }
        *slot = std::move(value);
        return slot;
    }

    bool Value(Json value)
    {
        // The pointer from Add can't tell a skipped value from a full tree, as both give nullptr,
        // so m_strError decides whether to go on.
        Add(std::move(value));
        return m_strError.empty();
    }

    bool Open(Json container, bool bObject)
    {
        // Checked before the push: with 32 containers open, the 33rd is refused. Skipped
        // containers are held to the same limit.
        if (m_frames.size() >= static_cast<std::size_t>(kDeepestNesting)) {
            m_strError = FormatString(kStrDocTooDeep, static_cast<int>(kDeepestNesting));
            return false;
        }
        // Worked out before the new frame is pushed, while back() is still the parent. Elements of
        // a list take over the list's own path, so the key "level" in an entry of "system.levels"
        // is looked up as "system.levels.level".
        std::string path;
        if (!m_frames.empty())
            path = m_frames.back().bObject ? Joined(m_frames.back().strPath, m_frames.back().strKey)
                                           : m_frames.back().strPath;
        Json* value = Add(std::move(container));
        if (!m_strError.empty())
            return false;
        // A skipped container is pushed with a null pointer, which makes Add and key skip what is
        // inside it until the matching Close.
        m_frames.push_back({ value, bObject, value != nullptr ? std::move(path) : std::string(), {}, false });
        return true;
    }

    bool Close()
    {
        m_frames.pop_back();
        return true;
    }
};

// Six significant digits keep the message short: 1e9 is shown as "1e+09".
std::string FigureText(double value)
{
    return FormatText("%.6g", value);
}

// The reference points into object, which has to outlive it. path serves only the message and must
// be empty or end in a dot. Anything that is not an object is reported as lacking the member, so
// callers need no type check of their own.
const Json& Member(const Json& object, const char* key, const std::string& path)
{
    if (!object.is_object() || !object.contains(key))
        throw FormatError { FormatString(kStrDocMemberMissing, (path + key).c_str()) };
    return object[key];
}

double Number(const Json& object, const char* key, const std::string& path)
{
    const Json& value = Member(object, key, path);
    if (!value.is_number())
        throw FormatError { FormatString(kStrDocNotANumber, (path + key).c_str()) };
    return value.get<double>();
}

// A speed, latency or bandwidth: a finite figure of at least 0 and no more than a machine gives.
double Figure(const Json& object, const char* key, const std::string& path)
{
    const double value = Number(object, key, path);
    if (!std::isfinite(value) || value < 0.0 || value > kHighestFigure)
        throw FormatError { FormatString(
            kStrDocNotAFigure, (path + key).c_str(), FigureText(value).c_str(), FigureText(kHighestFigure).c_str()) };
    return value;
}

// null stands for a figure that was not measured.
double FigureOrZero(const Json& object, const char* key, const std::string& path)
{
    // Only an explicit null gives 0; a member that is absent is still an error.
    return Member(object, key, path).is_null() ? 0.0 : Figure(object, key, path);
}

// A whole number from lowest to highest, checked before it is converted.
std::optional<std::int64_t> WholeNumber(double value, double lowest, double highest)
{
    // The negated form also rejects NaN, for which each comparison is false. Converting a double
    // outside the integer's range would be undefined, so the range test has to come first. From 1
    // to 65536, 8.0 gives 8, while 8.5 and 0 give nothing.
    if (!(value >= lowest && value <= highest) || value != std::floor(value))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}
std::string Text(const Json& object, const char* key, const std::string& path)
{
    const Json& value = Member(object, key, path);
    if (!value.is_string())
        throw FormatError { FormatString(kStrDocNotAText, (path + key).c_str()) };
    return VisibleText(value.get<std::string>());
}

// Takes only JSON true or false; the numbers 0 and 1 are refused.
std::int32_t Flag(const Json& object, const char* key, const std::string& path)
{
    const Json& value = Member(object, key, path);
    if (!value.is_boolean())
        throw FormatError { FormatString(kStrDocNotAFlag, (path + key).c_str()) };
    return value.get<bool>() ? 1 : 0;
}

const Json& Array(const Json& object, const char* key, const std::string& path)
{
    const Json& value = Member(object, key, path);
    if (!value.is_array())
        throw FormatError { FormatString(kStrDocNotAList, (path + key).c_str()) };
    return value;
}

// path is the condition's own place with a closing dot, such as "conditions[0].", so a message can
// name "conditions[0].samples[2].speed_x".
ConditionSummary ReadCondition(const Json& condition, const std::string& path)
{
    ConditionSummary summary;
    const Json& settings = Member(condition, "settings", path);
    const std::string at = path + "settings.";
    TestCondition& s = summary.settings;
    // Each unit of kUnits must be present; a document that lacks one is refused rather than read
    // with a default.
    for (const UnitInfo& unit : kUnits)
        s.*unit.pCondition = Flag(settings, unit.szOptionName, at);
    s.bUsePsy = Flag(settings, "psy", at);
    s.bLoopMode = Flag(settings, "loop", at);
    const std::optional<std::int64_t> cpus = WholeNumber(Number(settings, "cpus", at), 1, kMostProcessors);
    if (!cpus)
        throw FormatError { FormatString(
            kStrDocNotACpuCount, (at + "cpus").c_str(), static_cast<int>(kMostProcessors)) };
    s.nCpuCount = static_cast<std::uint32_t>(*cpus);
    const Json& samples = Array(condition, "samples", path);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::string sampleAt = path + "samples[" + std::to_string(i) + "].";
        // Read before the status is looked at, so a stopped sample needs a valid speed too. Figure
        // also throws when the entry is not an object, so the lines below can rely on one.
        const double speed = Figure(samples[i], "speed_x", sampleAt);
        // A stopped or refused sample is no figure of its condition (older documents mark none).
        if (samples[i].contains("status") && samples[i]["status"] != "complete")
            continue;
        summary.speeds.push_back(speed);
    }
    // Counts the kept samples only and may be 0.
    summary.nSamples = static_cast<int>(summary.speeds.size());
    summary.dMinimum = Figure(condition, "minimum_x", path);
    summary.dMedian = Figure(condition, "median_x", path);
    summary.dMaximum = Figure(condition, "maximum_x", path);
    // This also refuses a minimum above the maximum, since no median fits between them.
    if (summary.dMedian < summary.dMinimum || summary.dMedian > summary.dMaximum)
        throw FormatError { FormatString(kStrDocMedianOutside, path.c_str()) };
    return summary;
}

ResultSummary ReadSummary(const Json& document)
{
    // Comes first, so that some other JSON file is told it has the wrong format and not that a
    // member is missing.
    if (!document.is_object() || !document.contains("format") || document["format"] != kResultFormat)
        throw FormatError { FormatString(kStrDocNoFormat, kResultFormat) };
    // Compared as a double, so a huge number needs no conversion to int. With format version 1, a
    // 2 is reported as newer and a 0 as no version.
    const double version = Number(document, "format_version", "");
    if (version > kResultFormatVersion)
        throw FormatError { FormatString(kStrDocNewerVersion, Json(document["format_version"]).dump().c_str(),
            static_cast<int>(kResultFormatVersion)) };
    if (version < 1)
        throw FormatError { FormatString(kStrDocNotAVersion, Json(document["format_version"]).dump().c_str()) };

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
        // A level may have size 0, while a sweep point below needs at least 1. The upper bound
        // makes the cast to int lossless in both places.
        const std::optional<std::int64_t> size
            = WholeNumber(Number(levels[i], "size_kb", path), 0, std::numeric_limits<int>::max());
        if (!size)
            throw FormatError { FormatString(
                kStrDocNotASize, (path + "size_kb").c_str(), 0, std::numeric_limits<int>::max()) };
        level.nSizeKB = static_cast<int>(*size);
        level.dLatencyNs = FigureOrZero(levels[i], "latency_ns", path);
        level.dBandwidthMBs = FigureOrZero(levels[i], "bandwidth_mb_per_s", path);
        summary.levels.push_back(level);
    }
    const Json& conditions = Array(document, "conditions", "");
    for (std::size_t i = 0; i < conditions.size(); ++i)
        summary.conditions.push_back(ReadCondition(conditions[i], "conditions[" + std::to_string(i) + "]."));
    // The one optional section. Once present, it must be an object with a list of points.
    if (document.contains("memory_sweep")) {
        const Json& points = Array(Member(document, "memory_sweep", ""), "points", "memory_sweep.");
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::string path = "memory_sweep.points[" + std::to_string(i) + "].";
            const std::optional<std::int64_t> size
                = WholeNumber(Number(points[i], "size_kb", path), 1, std::numeric_limits<int>::max());
            if (!size)
                throw FormatError { FormatString(
                    kStrDocNotASize, (path + "size_kb").c_str(), 1, std::numeric_limits<int>::max()) };
            summary.sweep.push_back({ static_cast<int>(*size), FigureOrZero(points[i], "latency_ns", path),
                FigureOrZero(points[i], "bandwidth_mb_per_s", path) });
        }
    }
    return summary;
}

} // namespace

ResultReadOutcome ReadResultSummary(const std::string& text)
{
    // Tested before parsing, so an oversized text costs no parsing at all. The message gives the
    // limit in MB, here 16.
    if (text.size() > kMostDocumentBytes)
        return { std::nullopt, FormatString(kStrDocTooLarge, static_cast<int>(kMostDocumentBytes / (1024 * 1024))) };
    CReadMemberBuilder builder;
    // The builder's own message goes first, as it names the limit that was hit; the general text
    // stands in when the parse failed without one.
    if (!Json::sax_parse(text, &builder) || !builder.m_strError.empty())
        return { std::nullopt, builder.m_strError.empty() ? LoadString(kStrDocNotJson) : builder.m_strError };
    try {
        return { ReadSummary(builder.m_root), std::string() };
    } catch (const FormatError& error) {
        return { std::nullopt, error.what };
    }
}

} // namespace ravelin
