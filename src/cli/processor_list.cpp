/*
 * Turns a comma-separated list of numbers and ranges into a vector of ints, or into nothing at the
 * first item that breaks a rule. Each pass of the loop cuts out one item, splits it at its first
 * dash, has the helper parse both ends and appends the expanded range.
 */
#include "cli/processor_list.h"

#include <algorithm>
#include <charconv>

namespace ravelin {
namespace {

// No machine has more; the bound keeps a mistyped range from growing a huge list.
constexpr int kLongestRange = 65536;

std::optional<int> Count(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Overflow shows in ec, and text left over, as in "4x", leaves ptr short of end.
    if (text.empty() || ec != std::errc() || ptr != end || value < 1)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::vector<int>> ParseProcessorList(const std::string& text)
{
    std::vector<int> counts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t dash = item.find('-');
        const std::optional<int> first = Count(item.substr(0, dash));
        const std::optional<int> last = dash == std::string::npos ? first : Count(item.substr(dash + 1));
        // Both ends are at least 1 here, so the subtraction cannot overflow. "1-65536" differs by
        // 65535 and passes; "1-65537" does not.
        if (!first || !last || *last < *first || *last - *first >= kLongestRange)
            return std::nullopt;
        for (int count = *first; count <= *last; ++count) {
            // Overlaps count as duplicates too: "1-4,3" fails at the 3.
            if (std::find(counts.begin(), counts.end(), count) != counts.end())
                return std::nullopt;
            counts.push_back(count);
        }
        if (comma == std::string::npos)
            return counts;
        // After a trailing comma start equals the text's length, which substr allows; the empty
        // item then fails in Count.
        start = comma + 1;
    }
}

} // namespace ravelin
