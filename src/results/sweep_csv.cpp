#include "results/sweep_csv.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "text/format_text.h"

namespace ravelin {
namespace {

constexpr const char* kCsvHeader = "size_kb,latency_clk,latency_ns,bandwidth_mib_s";

// strtod in the C locale, the whole field or nothing; a finite number that a float can hold, so
// that converting it is defined.
std::optional<double> ParseNumber(const std::string& field)
{
    const CClassicFormatLocale classic;
    if (field.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    if (end != field.c_str() + field.size() || !std::isfinite(value)
        || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return value;
}

std::optional<int> ParseKey(const std::string& line, const std::string& key)
{
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t start = at + key.size() + 2;
    const std::size_t end = line.find(' ', start);
    const std::optional<double> value
        = ParseNumber(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!value || *value < 0 || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

// The header comes first, so that CSV readers and spreadsheets take the columns; the cache sizes
// and the clock follow the points as one comment line.
std::string MemorySweepCsv(const RecordedSweep& sweep)
{
    std::string text = std::string(kCsvHeader) + "\n";
    // A size that could not be measured has no figures to give; zeros would read as measured.
    for (const MemorySweepPoint& point : sweep.points)
        if (point.IsMeasured())
            text += FormatText("%u,%.2f,%.3f,%.1f\n", point.dwSize / 1024, static_cast<double>(point.fLatencyClocks),
                static_cast<double>(point.fLatencyNs), static_cast<double>(point.fBandwidth));
    text += FormatText("# L1D_KB=%d L2_KB=%d L3_KB=%d clock_MHz=%.1f\n", sweep.caches.nL1DataKB, sweep.caches.nL2KB,
        sweep.caches.nL3KB, static_cast<double>(sweep.fClockMHz));
    return text;
}

namespace {

// The comment line's cache sizes and clock; false when a cache size is missing.
bool ParseCsvComment(const std::string& line, RecordedSweep& sweep)
{
    const std::optional<int> l1 = ParseKey(line, "L1D_KB");
    const std::optional<int> l2 = ParseKey(line, "L2_KB");
    const std::optional<int> l3 = ParseKey(line, "L3_KB");
    if (!l1 || !l2 || !l3)
        return false;
    sweep.caches = { *l1, *l2, *l3 };
    const std::size_t clockAt = line.find(" clock_MHz=");
    if (clockAt != std::string::npos)
        sweep.fClockMHz = static_cast<float>(ParseNumber(line.substr(clockAt + 11)).value_or(0.0));
    return true;
}

} // namespace

std::optional<RecordedSweep> ParseMemorySweepCsv(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    RecordedSweep sweep;
    if (!std::getline(lines, line) || line != kCsvHeader)
        return std::nullopt;
    bool bComment = false;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        // Nothing follows the comment line.
        if (bComment)
            return std::nullopt;
        if (line.rfind("# ", 0) == 0) {
            if (!ParseCsvComment(line, sweep))
                return std::nullopt;
            bComment = true;
            continue;
        }
        double fields[4];
        std::size_t start = 0;
        for (int i = 0; i < 4; ++i) {
            const std::size_t comma = line.find(',', start);
            if ((i < 3) != (comma != std::string::npos))
                return std::nullopt;
            const std::optional<double> value
                = ParseNumber(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!value || *value < 0)
                return std::nullopt;
            fields[i] = *value;
            start = comma + 1;
        }
        if (fields[0] < 4 || fields[0] > 4194303)
            return std::nullopt;
        sweep.points.push_back({ static_cast<std::uint32_t>(fields[0]) * 1024, static_cast<float>(fields[1]),
            static_cast<float>(fields[2]), static_cast<float>(fields[3]) });
    }
    if (!bComment)
        return std::nullopt;
    return sweep;
}

} // namespace ravelin
