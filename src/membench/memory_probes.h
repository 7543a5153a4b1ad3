#pragma once
#include <cstdint>
#include <vector>

#include "membench/probe_buffer.h"
#include "platform/clock_source.h"

namespace ravelin {

// The latency chain has one pointer-wide node per element: a group of 16 dependent loads
// covers 128 bytes.
inline constexpr std::uint32_t kChainNodeBytes = sizeof(void*);
inline constexpr std::uint32_t kLoadsPerGroup = 16;
// Loads one latency trial makes at least, and at most when the chain is longer: about a
// millisecond from L1 and a few tenths of a second from memory, long beside the serialising
// instructions around it (each of which leaves a virtual machine for its hypervisor), and
// independent of how large the buffer is.
inline constexpr std::uint64_t kLatencyLoadsPerTrial = std::uint64_t { 1 } << 20;

// Where a probe takes its buffer and its clock from; the real ones by default.
struct ProbeServices {
    IProbeAllocator& allocator = HeapProbeAllocator();
    IClockSource& clocks = SystemClockSource();
};

// Core clocks per dependent load over a shuffled chain filling size bytes: timed with the
// time-stamp counter when bUseTsc is non-zero, else with the interval timer and clockMHz. Each
// trial follows the chain on from node 0 for LatencyGroupsPerTrial groups. 0 when size holds
// less than one group, the chain would have more than kMaxChainNodes nodes, or the buffer
// cannot be allocated.
float MeasureLatency(std::uint64_t size, int bUseTsc, float clockMHz, const ProbeServices& services = {});

// Groups of 16 loads in one trial of a sweep's latency probe: as LatencyGroupsPerTrial, but no
// more than fit in tickBudget at the pace a first short trial showed (ticksPerLoad), and no
// fewer than kSweepLeastGroups. A sweep measures dozens of sizes; where memory serves each load
// in hundreds of nanoseconds, 2^20 loads a trial make most of its time, while a fraction of them
// gives the same figure (each load lands on a random line of the whole buffer either way).
inline constexpr std::uint64_t kSweepLeastGroups = 4096; // 2^16 loads
std::uint64_t SweepLatencyGroupsPerTrial(std::uint64_t nodes, double ticksPerLoad, double tickBudget);

// The sweep's latency probe: MeasureLatency with time-stamp-counter trials of
// SweepLatencyGroupsPerTrial groups within about kSweepTrialSeconds each; without the counter
// the timer's own loop already bounds its time.
inline constexpr double kSweepTrialSeconds = 0.04;
float MeasureSweepLatency(std::uint64_t size, int bUseTsc, float clockMHz, const ProbeServices& services = {});

// Core clocks per load for passes of groups x 16 loads along the chain from start, each pass
// going on where the one before ended, timed with the interval timer; 0 when the timing loop
// gives up or clockMHz is 0.
float MeasureLatencyByTimer(
    std::uint64_t groups, void* const* start, float clockMHz, const ProbeServices& services = {});

// Groups of 16 loads in one latency trial over a chain of nodes: kLatencyLoadsPerTrial when the
// chain is at least that long, else enough whole traversals to reach it, so that a trial of a
// short chain still ends at node 0. 0 when the chain is shorter than one group.
std::uint64_t LatencyGroupsPerTrial(std::uint64_t nodes);

// Best read bandwidth in MB/s (1 MB = 1,048,576 bytes) of size bytes with 32-, 64- or 128-bit
// loads. 0 when the buffer cannot be allocated, size is smaller than one group of 16 loads,
// the width is none of the three, or the timing loop gives up.
float MeasureBandwidth(std::uint64_t size, int widthBits, const ProbeServices& services = {});

// Aggregate read bandwidth in MB/s of one thread on each of the processors (the kernel's
// numbers), each reading a buffer of size bytes of its own with widthBits loads, all at once: a
// thread that has its figure goes on reading until the last has its own, so that every figure
// is taken under the same load. 0 when a thread cannot run on its processor or its probe fails.
float MeasureBandwidthOn(
    std::uint64_t size, int widthBits, const std::vector<int>& processors, const ProbeServices& services = {});

// The arithmetic of the results, shared with the tests.
// Counter form: (best chase - best empty loop) / loads; 0 when the empty loop was not faster,
// where the unsigned difference would wrap to a huge latency.
double LatencyFromTicks(std::uint64_t bestChaseTicks, std::uint64_t bestEmptyTicks, std::uint64_t loads);
// Timer form: clock x 10^6 x t / (loads x reps).
double LatencyFromSeconds(double clockMHz, double seconds, std::uint64_t loadsPerPass, std::uint64_t reps);
// size x reps / t / 2^20.
double BandwidthFromSeconds(std::uint64_t size, std::uint64_t reps, double seconds);

} // namespace ravelin
