/*
 * Builds the texts that show a sweep's sizes, progress and end, choosing the largest unit that a
 * size reaches.
 */
#include "measure/memory_sweep_text.h"

#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {
namespace {

std::string ScaledText(std::uint64_t bytes, std::uint64_t unit, const char* name)
{
    // Exact multiples print without decimals: 2048 KB is "2 MB", while 1218 KB becomes "1.19 MB".
    if (bytes % unit == 0)
        return FormatText("%llu %s", static_cast<unsigned long long>(bytes / unit), name);
    return FormatText("%.2f %s", static_cast<double>(bytes) / static_cast<double>(unit), name);
}

} // namespace

std::string SweepSizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kMB = 1024 * 1024;
    if (bytes >= 1024 * kMB)
        return ScaledText(bytes, 1024 * kMB, "GB");
    if (bytes >= kMB)
        return ScaledText(bytes, kMB, "MB");
    // Sizes under 1 KB also land here, as fractions: 512 bytes give "0.50 KB".
    return ScaledText(bytes, 1024, "KB");
}

std::string SweepMeasuringText(std::size_t index, std::size_t count, std::uint32_t size)
{
    // The index counts from 0 but the reader sees it from 1.
    return FormatString(
        kStrSweepMeasuring, SweepSizeText(size).c_str(), static_cast<int>(index + 1), static_cast<int>(count));
}

std::string SweepEndText(std::size_t measured, std::size_t count)
{
    if (measured >= count)
        return FormatString(kStrSweepDone, static_cast<int>(measured));
    return FormatString(kStrSweepStopped, static_cast<int>(measured), static_cast<int>(count));
}

} // namespace ravelin
