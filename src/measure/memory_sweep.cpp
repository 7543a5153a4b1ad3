/*
 * Turns a processor's cache sizes, or a range the user typed, into an ascending list of buffer
 * sizes and measures each one on a worker thread. CMemorySweep fixes the list when it is built, so
 * the worker reads it without a lock. Run takes the sizes in order, has MeasureSweepPoint call the
 * probes, stores the point and then posts its index to the receiver. Points and failure text are
 * shared with other threads under one mutex, while the stop flag is atomic.
 */
#include "measure/memory_sweep.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "cpu/cpu_features.h"
#include "text/strings.h"

namespace ravelin {

MemorySweepCaches SweepCachesOf(const CSystemInfo& info)
{
    // A size below 0 cannot come from a decoded cache; it counts as none reported.
    return { std::max(info.m_nL1DataKB, 0), std::max(info.m_nL2KB, 0), std::max(info.m_nL3KB, 0) };
}

std::vector<std::uint32_t> MemorySweepSizes(const MemorySweepCaches& caches, std::uint64_t capBytes)
{
    const std::uint64_t largestKB
        = static_cast<std::uint64_t>(std::max({ caches.nL1DataKB, caches.nL2KB, caches.nL3KB, 0 }));
    // A largest cache of 48 KB gives an end of 96 KB, and the list then closes with 108 KB, the
    // first grid size past it. With no cache reported only the limit ends the loop.
    const std::uint64_t endBytes = largestKB > 0 ? 2 * largestKB * 1024 : std::numeric_limits<std::uint64_t>::max();
    // Keeps the narrowing cast below lossless, and guarantees that the loop ends whatever the cap.
    const std::uint64_t limit = std::min<std::uint64_t>(capBytes, std::numeric_limits<std::uint32_t>::max());

    std::vector<std::uint32_t> sizes;
    for (int k = 0;; ++k) {
        // Whole octaves come from ldexp and the fraction from exp2, so powers of two stay exact.
        // For k = 5 this is 4 x 2 x 2^(1/4) = 9.51, which rounds to 10 KB.
        const double kb = std::ldexp(kSweepFirstSize / 1024.0, k / kSweepPointsPerOctave)
            * std::exp2(static_cast<double>(k % kSweepPointsPerOctave) / kSweepPointsPerOctave);
        const std::uint64_t size = static_cast<std::uint64_t>(std::llround(kb)) * 1024;
        // Tested before the size is stored, so a cap under 4 KB gives an empty list.
        if (size > limit)
            break;
        sizes.push_back(static_cast<std::uint32_t>(size));
        if (size >= endBytes)
            break;
    }
    return sizes;
}

std::optional<std::uint64_t> ParseSweepSize(const std::string& text)
{
    std::string digits = text;
    std::uint64_t unit = 1;
    std::string suffix;
    // Letters are taken from the back and put in front of the suffix, which keeps their order:
    // "64kb" leaves "64" and "KB".
    while (!digits.empty() && std::isalpha(static_cast<unsigned char>(digits.back()))) {
        suffix.insert(suffix.begin(), static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back()))));
        digits.pop_back();
    }
    if (suffix == "K" || suffix == "KB")
        unit = 1024;
    else if (suffix == "M" || suffix == "MB")
        unit = 1024 * 1024;
    else if (suffix == "G" || suffix == "GB")
        unit = 1024 * 1024 * 1024;
    else if (!suffix.empty() && suffix != "B")
        return std::nullopt;
    std::uint64_t value = 0;
    const char* end = digits.data() + digits.size();
    // Parsing must use up every character, so "1.5M" fails at the point and "64 K" at the space.
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // No size of a sweep comes near 2^50 bytes; the bound keeps the product in 64 bits.
    if (digits.empty() || ec != std::errc() || ptr != end || value > (std::uint64_t { 1 } << 50) / unit)
        return std::nullopt;
    return value * unit;
}

std::optional<MemorySweepRange> ParseMemorySweepRange(const std::string& text)
{
    // Splits at the first dash. A second dash ends up in the maximum, where ParseSweepSize refuses
    // it, as it does an empty half.
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos)
        return std::nullopt;
    const std::optional<std::uint64_t> low = ParseSweepSize(text.substr(0, dash));
    const std::optional<std::uint64_t> high = ParseSweepSize(text.substr(dash + 1));
    if (!low || !high || *low < kSweepFirstSize || *high < *low)
        return std::nullopt;
    return MemorySweepRange { *low, *high };
}

std::vector<std::uint32_t> MemorySweepSizesInRange(const MemorySweepRange& range, std::uint64_t capBytes)
{
    const std::uint64_t limit
        = std::min<std::uint64_t>({ capBytes, range.qwMaxBytes, std::numeric_limits<std::uint32_t>::max() });
    std::vector<std::uint32_t> sizes;
    // Without caches the grid runs from 4 KB to the limit, so a range picks from the same grid as
    // a default sweep. 9K-12K gives 10 and 11 KB; 9K-9K hits no grid size and gives an empty list.
    for (const std::uint32_t size : MemorySweepSizes({}, limit))
        if (size >= range.qwMinBytes)
            sizes.push_back(size);
    return sizes;
}

std::optional<std::uint64_t> MemorySweepRangeCapBytes(const MemorySweepRange& range, std::uint64_t physicalBytes)
{
    const std::uint64_t checkCap = ProbeCapKB(physicalBytes) * 1024;
    if (range.qwMaxBytes <= checkCap)
        return checkCap;
    // With 8 GB of memory the check's cap is 256 MB and the quarter 2 GB: a maximum of 1 GB is
    // granted, 3 GB refused. Unknown memory still allows ranges within the cap, which returned
    // above.
    if (physicalBytes == 0 || range.qwMaxBytes > physicalBytes / 4)
        return std::nullopt;
    return range.qwMaxBytes;
}

std::optional<std::vector<int>> SweepThreadProcessors(int threads, const std::vector<ProcessorPlace>& allowed)
{
    if (threads < 1 || static_cast<std::size_t>(threads) > allowed.size())
        return std::nullopt;
    // A core's first thread, then the others, each group in the kernel's order.
    std::vector<int> first;
    std::vector<int> more;
    for (const ProcessorPlace& place : allowed) {
        // A processor also leads when no lower-numbered sibling is allowed: with siblings 0 and 4
        // but only 4 allowed, 4 stands for the core.
        const bool leads = place.siblings.empty() || place.siblings.front() == place.nProcessor
            || std::none_of(allowed.begin(), allowed.end(), [&](const ProcessorPlace& other) {
                   return other.nProcessor < place.nProcessor
                       && std::find(place.siblings.begin(), place.siblings.end(), other.nProcessor)
                       != place.siblings.end();
               });
        (leads ? first : more).push_back(place.nProcessor);
    }
    first.insert(first.end(), more.begin(), more.end());
    // Can only shorten the list, because the count was checked above. Sorting has to wait until
    // after it, or the lowest numbers would win over separate cores. For pairs 0/1 and 2/3, three
    // threads take 0, 2, 1, returned as 0, 1, 2.
    first.resize(static_cast<std::size_t>(threads));
    std::sort(first.begin(), first.end());
    return first;
}

std::vector<std::uint32_t> MemorySweepSizesOf(const MemorySweepSetup& setup)
{
    if (setup.range)
        return MemorySweepSizesInRange(*setup.range, setup.qwCapBytes);
    return MemorySweepSizes(SweepCachesOf(setup.sysInfo), setup.qwCapBytes);
}

std::uint64_t MemorySweepCapBytes(ISystemCheckProbes& probes)
{
    return ProbeCapKB(probes.PhysicalMemoryBytes()) * 1024;
}

MemorySweepPoint MeasureSweepPoint(ISystemCheckProbes& probes, const MemorySweepSetup& setup, std::uint32_t size)
{
    const std::uint32_t features = setup.sysInfo.m_dwFeatures;
    MemorySweepPoint point;
    point.dwSize = size;
    point.fLatencyClocks = probes.MeasureSweepLatency(size, UseTscFlag(features), setup.fClockMHz);
    // At 4000 MHz, 200 clocks are 50 ns. Without a clock the nanoseconds stay 0.
    if (setup.fClockMHz > 0.0f)
        point.fLatencyNs = point.fLatencyClocks * 1000.0f / setup.fClockMHz;
    // The widest usable width, or the next narrower one where it measured nothing.
    const std::vector<int> widths = UsableLoadWidths(probes, setup.sysInfo);
    // UsableLoadWidths lists the narrowest width first, hence the walk from the back; it stops at
    // the first positive figure.
    for (auto width = widths.rbegin(); width != widths.rend() && point.fBandwidth <= 0.0f; ++width)
        point.fBandwidth = setup.bandwidthProcessors.empty()
            ? probes.MeasureBandwidth(size, *width)
            : probes.MeasureBandwidthOn(size, *width, setup.bandwidthProcessors);
    return point;
}

CMemorySweep::CMemorySweep(ISystemCheckProbes& probes, const MemorySweepSetup& setup)
    : m_probes(probes)
    , m_setup(setup)
    , m_sizes(MemorySweepSizesOf(setup))
{
}

CMemorySweep::~CMemorySweep()
{
    // The join must come before the members go, since the worker uses them, and destroying a
    // joinable std::thread would terminate the program.
    RequestStop();
    Wait();
}

void CMemorySweep::Start(IBenchNotify& receiver)
{
    // Assigning over a joinable std::thread would terminate the program, so a call before the
    // worker is joined does nothing.
    if (!m_worker.joinable())
        m_worker = std::thread([this, &receiver] { Run(receiver); });
}

void CMemorySweep::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}

std::vector<MemorySweepPoint> CMemorySweep::Points() const
{
    // Returns a copy made under the lock, because the worker's next push_back may move the
    // elements.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_points;
}

std::string CMemorySweep::Failure() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_strFailure;
}

void CMemorySweep::Run(IBenchNotify& receiver)
{
    PinThreadLocale();
    std::size_t measured = 0;
    try {
        for (std::size_t i = 0; i < m_sizes.size() && !m_bStopRequested.load(); ++i) {
            receiver.PostValue(kSweepSizeStarted, static_cast<std::intptr_t>(i));
            // Measured without the lock, so Points() does not wait for a slow probe.
            const MemorySweepPoint point = MeasureSweepPoint(m_probes, m_setup, m_sizes[i]);
            {
                // The point is stored before its notice is posted, so a receiver that hears index
                // i finds it in Points().
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_points.push_back(point);
            }
            measured = i + 1;
            receiver.PostValue(kSweepPointMeasured, static_cast<std::intptr_t>(i));
        }
    } catch (...) {
        // Nothing may leave the worker; what was measured stays, and the receiver hears the end
        // and can ask why.
        std::string what = LoadString(kStrUnknownException);
        try {
            // Rethrown to learn its type; anything not derived from std::exception keeps the
            // default text.
            throw;
        } catch (const std::exception& exception) {
            what = exception.what();
        } catch (...) {
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_strFailure = FormatString(kStrSweepFailed, what.c_str());
    }
    // Reached after a full sweep, a stop or a failure, with the failure text already stored and
    // the lock released.
    receiver.PostValue(kSweepFinished, static_cast<std::intptr_t>(measured));
}

} // namespace ravelin
