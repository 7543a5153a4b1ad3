#pragma once
#include <cstdint>

#include "membench/probe_buffer.h"
#include "platform/clock_source.h"

namespace ravelin {

// The latency chain has one pointer-wide node per element: a group of 16 dependent loads
// covers 128 bytes.
inline constexpr std::uint32_t kChainNodeBytes = sizeof(void*);
inline constexpr std::uint32_t kLoadsPerGroup = 16;

// Where a probe takes its buffer and its clock from; the real ones by default.
struct ProbeServices {
    IProbeAllocator& allocator = HeapProbeAllocator();
    IClockSource& clocks = SystemClockSource();
};

// Core clocks per dependent load over a shuffled chain filling size bytes: timed with the
// time-stamp counter when bUseTsc is non-zero, else with the interval timer and clockMHz.
// 0 when size holds less than one group or the buffer cannot be allocated.
float MeasureLatency(std::uint32_t size, int bUseTsc, float clockMHz, const ProbeServices& services = {});

// Core clocks per load for traversals of groups x 16 loads from start, timed with the interval
// timer; 0 when the timing loop gives up or clockMHz is 0.
float MeasureLatencyByTimer(
    std::uint32_t groups, void* const* start, float clockMHz, const ProbeServices& services = {});

// Best read bandwidth in MB/s (1 MB = 1,048,576 bytes) of size bytes with 32-, 64- or 128-bit
// loads. 0 when the buffer cannot be allocated, size is smaller than one group of 16 loads,
// the width is none of the three, or the timing loop gives up.
float MeasureBandwidth(std::uint32_t size, int widthBits, const ProbeServices& services = {});

// The arithmetic of the results, shared with the tests.
// Counter form: (best chase - best empty loop) / loads; 0 when the empty loop was not faster,
// where the unsigned difference would wrap to a huge latency.
double LatencyFromTicks(std::uint64_t bestChaseTicks, std::uint64_t bestEmptyTicks, std::uint64_t loads);
// Timer form: clock x 10^6 x t / (loads x reps).
double LatencyFromSeconds(double clockMHz, double seconds, std::uint64_t loadsPerPass, std::uint64_t reps);
// size x reps / t / 2^20.
double BandwidthFromSeconds(std::uint64_t size, std::uint64_t reps, double seconds);

} // namespace ravelin
