/*
 * Measures latency and bandwidth over a series of growing memory sizes on a worker thread. The
 * constructor fixes the sizes from the reported caches and the cap; Run measures them in order,
 * stores each point under the mutex and posts progress to the receiver. Points and Failure copy
 * under the same mutex, so they can be called while the worker runs.
 */
#include "app/memory_sweep.h"

#include <algorithm>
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

// The sizes grow geometrically in whole KB and end with the first that reaches twice the largest
// cache, unless the limit comes sooner. Caches of 48, 2048 and 491520 KB put that end at 983040
// KB; with no cache reported, only the limit ends the loop. The limit also keeps every size within
// 32 bits.
std::vector<std::uint32_t> MemorySweepSizes(const MemorySweepCaches& caches, std::uint64_t capBytes)
{
    const std::uint64_t largestKB
        = static_cast<std::uint64_t>(std::max({ caches.nL1DataKB, caches.nL2KB, caches.nL3KB, 0 }));
    const std::uint64_t endBytes = largestKB > 0 ? 2 * largestKB * 1024 : std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t limit = std::min<std::uint64_t>(capBytes, std::numeric_limits<std::uint32_t>::max());

    std::vector<std::uint32_t> sizes;
    for (int k = 0;; ++k) {
        // Each size is computed afresh from k, whole octaves by ldexp and the rest by exp2, so
        // rounding does not build up from point to point.
        const double kb = std::ldexp(kSweepFirstSize / 1024.0, k / kSweepPointsPerOctave)
            * std::exp2(static_cast<double>(k % kSweepPointsPerOctave) / kSweepPointsPerOctave);
        const std::uint64_t size = static_cast<std::uint64_t>(std::llround(kb)) * 1024;
        if (size > limit)
            break;
        sizes.push_back(static_cast<std::uint32_t>(size));
        if (size >= endBytes)
            break;
    }
    return sizes;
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
    point.fLatencyClocks = probes.MeasureLatency(size, (features & kFeatureTsc) ? 1 : 0, setup.fClockMHz);
    // At 2600 MHz, 4.02 clocks are 4.02 * 1000 / 2600 = 1.546 ns. Without a known clock the field
    // keeps its initial value.
    if (setup.fClockMHz > 0.0f)
        point.fLatencyNs = point.fLatencyClocks * 1000.0f / setup.fClockMHz;
    const bool widths[] = { probes.IsSseEnabled(setup.sysInfo) != 0, (features & kFeatureMmx) != 0, true };
    const int bits[] = { 128, 64, 32 };
    // The widest transfer is tried first, and a narrower one only while there is no positive
    // figure.
    for (int i = 0; i < 3 && point.fBandwidth <= 0.0f; ++i)
        if (widths[i])
            point.fBandwidth = probes.MeasureBandwidth(size, bits[i]);
    return point;
}

CMemorySweep::CMemorySweep(ISystemCheckProbes& probes, const MemorySweepSetup& setup)
    : m_probes(probes)
    , m_setup(setup)
    , m_sizes(MemorySweepSizes(SweepCachesOf(setup.sysInfo), setup.qwCapBytes))
{
}

CMemorySweep::~CMemorySweep()
{
    RequestStop();
    Wait();
}

// Does nothing while an earlier worker is still to be joined. The receiver is held by reference
// and must outlive the worker.
void CMemorySweep::Start(IBenchNotify& receiver)
{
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
            const MemorySweepPoint point = MeasureSweepPoint(m_probes, m_setup, m_sizes[i]);
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_points.push_back(point);
            }
            measured = i + 1;
            // Posted after the point is stored, so a receiver that answers by calling Points finds
            // it there.
            receiver.PostValue(kSweepPointMeasured, static_cast<std::intptr_t>(i));
        }
    } catch (...) {
        // Nothing may leave the worker; what was measured stays, and the receiver hears the end
        // and can ask why.
        std::string what = LoadString(kStrUnknownException);
        try {
            throw;
        } catch (const std::exception& exception) {
            what = exception.what();
        } catch (...) {
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_strFailure = FormatString(kStrSweepFailed, what.c_str());
    }
    // Sent after completion, a stop or a recorded failure alike, with the number of points
    // measured.
    receiver.PostValue(kSweepFinished, static_cast<std::intptr_t>(measured));
}

} // namespace ravelin
