#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cpu/system_info.h"
#include "measure/system_check.h"
#include "platform/bench_notify.h"
#include "platform/processor_affinity.h"

namespace ravelin {

// One buffer size of the sweep and what the probes gave there; 0 where a probe failed.
struct MemorySweepPoint {
    std::uint32_t dwSize = 0; // bytes
    float fLatencyClocks = 0.0f;
    float fLatencyNs = 0.0f;
    float fBandwidth = 0.0f; // MiB/s, with the widest loads the processor supports

    // Neither probe gave a figure: the size's buffer could not be allocated (or both failed).
    bool IsMeasured() const { return fLatencyClocks > 0.0f || fBandwidth > 0.0f; }
    bool operator==(const MemorySweepPoint&) const = default;
};

// The cache sizes the processor reports, in KB; 0 where none is reported.
struct MemorySweepCaches {
    int nL1DataKB = 0;
    int nL2KB = 0;
    int nL3KB = 0;

    bool operator==(const MemorySweepCaches&) const = default;
};

MemorySweepCaches SweepCachesOf(const CSystemInfo& info);

inline constexpr std::uint32_t kSweepFirstSize = 4096;
inline constexpr int kSweepPointsPerOctave = 4;

// The sizes of a sweep: 4 KB x 2^(k/4) rounded to whole KB, from 4 KB up to the first that is at
// least twice the largest reported cache, or up to the cap when no cache is reported; none
// above capBytes. They are kept in 32 bits: none reaches 4 GB, whatever the cap.
std::vector<std::uint32_t> MemorySweepSizes(const MemorySweepCaches& caches, std::uint64_t capBytes);

// The largest size a sweep may probe: the system check's cap, from the physical memory the
// probes report.
std::uint64_t MemorySweepCapBytes(ISystemCheckProbes& probes);

// The sizes a user asked for (--sweep-range MIN-MAX), in bytes.
struct MemorySweepRange {
    std::uint64_t qwMinBytes = 0;
    std::uint64_t qwMaxBytes = 0;

    bool operator==(const MemorySweepRange&) const = default;
};

// A size as --sweep-range and the chart window take it: a whole number of bytes, or of KB, MB or
// GB with K, M or G after it ("4K", "64M", "1G"; a "B" after the letter and lower case are taken
// too).
std::optional<std::uint64_t> ParseSweepSize(const std::string& text);
// "MIN-MAX" of two such sizes, from 4 KB, the minimum no larger than the maximum.
std::optional<MemorySweepRange> ParseMemorySweepRange(const std::string& text);

// The sizes of the sweep's grid (4 KB x 2^(k/4), rounded to whole KB) from range's minimum to its
// maximum, none above capBytes.
std::vector<std::uint32_t> MemorySweepSizesInRange(const MemorySweepRange& range, std::uint64_t capBytes);

// The largest size a sweep of range may probe: the system check's cap, or above it (up to the
// range's maximum) as far as a quarter of the physical memory when the range asks for more.
// Nothing when the range asks for more than that quarter, or the memory is unknown.
std::optional<std::uint64_t> MemorySweepRangeCapBytes(const MemorySweepRange& range, std::uint64_t physicalBytes);

// The processors --threads N puts its threads on: N of the allowed ones, one per core before
// a second thread of any core; nothing when fewer than N are allowed.
std::optional<std::vector<int>> SweepThreadProcessors(int threads, const std::vector<ProcessorPlace>& allowed);

// What a sweep measures with.
struct MemorySweepSetup {
    CSystemInfo sysInfo; // features (time-stamp counter, MMX, SSE) and cache sizes
    float fClockMHz = 0.0f;
    std::uint64_t qwCapBytes = 0; // the largest probe size allowed
    std::optional<MemorySweepRange> range = {}; // the sizes asked for; else up to twice the largest cache
    // Bandwidth with one thread on each of these processors, reading at once (--threads); empty:
    // one thread, where the sweep runs.
    std::vector<int> bandwidthProcessors = {};
};

// The sizes the sweep of setup measures.
std::vector<std::uint32_t> MemorySweepSizesOf(const MemorySweepSetup& setup);

// One size: the latency probe (with the time-stamp counter when the processor has one) and the
// bandwidth probe with the widest loads the processor supports (128-bit with SSE, else 64-bit
// with MMX, else 32-bit), the next narrower one where that fails. The system check keeps the
// best of all widths; a sweep measures dozens of sizes, and the widest loads, which move the
// most bytes per load, give that best within the noise in a third of the time.
MemorySweepPoint MeasureSweepPoint(ISystemCheckProbes& probes, const MemorySweepSetup& setup, std::uint32_t size);

// The notices a sweep posts to its receiver (it never sends, so the receiver's thread may wait
// for the worker's end).
enum : int {
    kSweepSizeStarted = 1201, // value: index of the size now being measured
    kSweepPointMeasured = 1202, // value: index of the new point in Points()
    kSweepFinished = 1203, // value: number of points measured
};

// The sweep on a worker thread: sizes in order, stoppable between sizes; what was measured
// before a stop is kept.
class CMemorySweep {
public:
    CMemorySweep(ISystemCheckProbes& probes, const MemorySweepSetup& setup);
    // Stops the worker after its current size and waits for it.
    ~CMemorySweep();
    CMemorySweep(const CMemorySweep&) = delete;
    CMemorySweep& operator=(const CMemorySweep&) = delete;

    // Starts the worker; its notices go to receiver, which must outlive it. Once only.
    void Start(IBenchNotify& receiver);
    // The worker ends after the size it is measuring; no later size is started.
    void RequestStop() { m_bStopRequested.store(true); }
    bool IsStopRequested() const { return m_bStopRequested.load(); }
    // Waits for the worker's end (at once when it was never started).
    void Wait();

    const std::vector<std::uint32_t>& Sizes() const { return m_sizes; }
    const MemorySweepSetup& Setup() const { return m_setup; }
    ISystemCheckProbes& Probes() const { return m_probes; }
    MemorySweepCaches Caches() const { return SweepCachesOf(m_setup.sysInfo); }
    // The points measured so far, in the order of Sizes().
    std::vector<MemorySweepPoint> Points() const;
    // What a failure thrown during the sweep said (it ended the sweep there); empty when none was.
    // Read after kSweepFinished.
    std::string Failure() const;

private:
    void Run(IBenchNotify& receiver);

    ISystemCheckProbes& m_probes;
    const MemorySweepSetup m_setup;
    const std::vector<std::uint32_t> m_sizes;
    std::atomic<bool> m_bStopRequested { false };
    mutable std::mutex m_mutex;
    std::vector<MemorySweepPoint> m_points;
    std::string m_strFailure;
    std::thread m_worker;
};

} // namespace ravelin
