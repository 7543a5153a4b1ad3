/*
 * Measures memory latency by following a shuffled pointer chain, and read bandwidth by running
 * fixed-width load loops over a buffer. A latency probe turns the size into nodes and groups of 16
 * loads, builds the chain in a buffer of its own and times it with the time-stamp counter or the
 * interval timer. Bandwidth runs go through CAdaptiveTiming, either on the calling thread or on
 * one pinned thread per processor. The arithmetic sits in separate functions without state, and a
 * result of 0 stands for a figure that could not be taken.
 */
#include "membench/memory_probes.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstring>
#include <limits>
#include <thread>

#include "membench/adaptive_timing.h"
#include "membench/load_loops.h"
#include "membench/shuffled_chain.h"
#include "platform/processor_affinity.h"

namespace ravelin {
namespace {

constexpr int kCounterTrials = 3;

double MeasureLatencyAlong(void* const*& node, std::uint64_t groups);

double MeasureLatencyByCounter(void* const* start, std::uint64_t groups)
{
    // Each trial goes on along the chain where the one before stopped, so that over a chain of
    // three trials or more no trial meets the nodes an earlier one brought into the caches.
    void* const* node = start;
    return MeasureLatencyAlong(node, groups);
}

// Keeps the smallest of three counts, since an interrupt during a trial only adds ticks. node
// moves on with each trial, so the caller's pointer ends where the last chase stopped. groups must
// be at least 1, which both counting loops check.
double MeasureLatencyAlong(void* const*& node, std::uint64_t groups)
{
    std::uint64_t bestChase = std::numeric_limits<std::uint64_t>::max();
    for (int trial = 0; trial < kCounterTrials; ++trial) {
        const std::uint64_t ticks = CountChaseTicks(node, groups);
        if (ticks < bestChase)
            bestChase = ticks;
    }
    // The empty loop has the same iteration count and the same serialised counter reads, so
    // subtracting it leaves the cost of the loads.
    std::uint64_t bestEmpty = std::numeric_limits<std::uint64_t>::max();
    for (int trial = 0; trial < kCounterTrials; ++trial) {
        const std::uint64_t ticks = CountEmptyLoopTicks(groups);
        if (ticks < bestEmpty)
            bestEmpty = ticks;
    }
    return LatencyFromTicks(bestChase, bestEmpty, groups * kLoadsPerGroup);
}

} // namespace

double LatencyFromTicks(std::uint64_t bestChaseTicks, std::uint64_t bestEmptyTicks, std::uint64_t loads)
{
    if (loads == 0 || bestChaseTicks <= bestEmptyTicks)
        return 0.0;
    // For example, 10,000 chase ticks less 2,000 empty ticks over 1,600 loads gives 5 ticks per
    // load.
    return static_cast<double>(bestChaseTicks - bestEmptyTicks) / static_cast<double>(loads);
}

double LatencyFromSeconds(double clockMHz, double seconds, std::uint64_t loadsPerPass, std::uint64_t reps)
{
    // The clock in MHz times 10^6 gives clocks per second: 1000 MHz for 0.01 s is 10^7 clocks,
    // which over 1,000 loads x 100 passes is 100 clocks per load.
    return clockMHz * 1000000.0 * seconds / (static_cast<double>(loadsPerPass) * static_cast<double>(reps));
}

double BandwidthFromSeconds(std::uint64_t size, std::uint64_t reps, double seconds)
{
    return static_cast<double>(size) * static_cast<double>(reps) / seconds / 1048576.0;
}

std::uint64_t LatencyGroupsPerTrial(std::uint64_t nodes)
{
    const std::uint64_t chainGroups = nodes / kLoadsPerGroup;
    const std::uint64_t trialGroups = kLatencyLoadsPerTrial / kLoadsPerGroup;
    // A chain shorter than one group yields 0, which callers take as "cannot measure"; a chain of
    // 65,536 groups or more yields exactly 65,536, which is 2^20 loads.
    if (chainGroups == 0 || chainGroups >= trialGroups)
        return std::min(chainGroups, trialGroups);
    // Rounding up keeps the trial at or above 2^20 loads: 48 nodes make 3 groups, 65,536 / 3
    // rounds up to 21,846 traversals, and the trial has 65,538 groups.
    const std::uint64_t traversals = (trialGroups + chainGroups - 1) / chainGroups;
    return chainGroups * traversals;
}

namespace {

// The shuffled chain over the buffer's first `nodes` nodes; null when the buffer could not be had.
void** BuildChainIn(CProbeBuffer& buffer, std::uint64_t nodes)
{
    if (!buffer.Data())
        return nullptr;
    void** chain = reinterpret_cast<void**>(buffer.Data());
    BuildShuffledChain({ chain, static_cast<std::size_t>(nodes) });
    return chain;
}

} // namespace

float MeasureLatency(std::uint64_t size, int bUseTsc, float clockMHz, const ProbeServices& services)
{
    const std::uint64_t nodes = size / kChainNodeBytes;
    const std::uint64_t groups = LatencyGroupsPerTrial(nodes);
    // Both limits are tested before the allocation: zero groups would fail the loops'
    // precondition, and too many nodes that of BuildShuffledChain.
    if (groups == 0 || nodes > kMaxChainNodes)
        return 0.0f;
    CProbeBuffer buffer(services.allocator, size);
    void** const chain = BuildChainIn(buffer, nodes);
    if (!chain)
        return 0.0f;

    if (bUseTsc)
        return static_cast<float>(MeasureLatencyByCounter(chain, groups));
    return MeasureLatencyByTimer(groups, chain, clockMHz, services);
}

std::uint64_t SweepLatencyGroupsPerTrial(std::uint64_t nodes, double ticksPerLoad, double tickBudget)
{
    const std::uint64_t full = LatencyGroupsPerTrial(nodes);
    // Written as negated comparisons so that a NaN pace or budget also falls back to the full
    // trial.
    if (full == 0 || !(ticksPerLoad > 0.0) || !(tickBudget > 0.0))
        return full;
    // With a budget of 120,000,000 ticks (0.04 s at 3000 MHz) and 300 ticks per load, a group
    // costs 4,800 ticks and 25,000 groups fit.
    const double fitting = tickBudget / (ticksPerLoad * kLoadsPerGroup);
    // Comparing as doubles first keeps a huge quotient from reaching the integer conversion below,
    // where it might not fit.
    if (fitting >= static_cast<double>(full))
        return full;
    return std::min(full, std::max(kSweepLeastGroups, static_cast<std::uint64_t>(fitting)));
}

float MeasureSweepLatency(std::uint64_t size, int bUseTsc, float clockMHz, const ProbeServices& services)
{
    // The budget in seconds becomes ticks only through clockMHz, so without a positive clock the
    // ordinary probe runs instead.
    if (!bUseTsc || !(clockMHz > 0.0f))
        return MeasureLatency(size, bUseTsc, clockMHz, services);
    const std::uint64_t nodes = size / kChainNodeBytes;
    const std::uint64_t full = LatencyGroupsPerTrial(nodes);
    if (full == 0 || nodes > kMaxChainNodes)
        return 0.0f;
    CProbeBuffer buffer(services.allocator, size);
    void** const chain = BuildChainIn(buffer, nodes);
    if (!chain)
        return 0.0f;

    // The first short trial sets the pace; the measured trials go on from where it stopped.
    void* const* node = chain;
    // The scout's ticks include the counter overhead, which makes the pace slightly high and the
    // trials slightly shorter, never longer than the budget on that account.
    const std::uint64_t scoutGroups = std::min(full, kSweepLeastGroups);
    const double scoutTicks = static_cast<double>(CountChaseTicks(node, scoutGroups));
    const double ticksPerLoad = scoutTicks / static_cast<double>(scoutGroups * kLoadsPerGroup);
    const std::uint64_t groups
        = SweepLatencyGroupsPerTrial(nodes, ticksPerLoad, kSweepTrialSeconds * static_cast<double>(clockMHz) * 1e6);
    return static_cast<float>(MeasureLatencyAlong(node, groups));
}

float MeasureLatencyByTimer(std::uint64_t groups, void* const* start, float clockMHz, const ProbeServices& services)
{
    if (groups == 0)
        return 0.0f;
    CIntervalTimer timer(services.clocks);
    CAdaptiveTiming timing(timer);
    void* const* node = start;
    // node is captured by reference, so the warm-up and every longer pass continue along the chain
    // instead of rereading the nodes just cached.
    const bool finished
        = timing.Run([&](std::uint64_t reps) { node = static_cast<void* const*>(ChaseChain(node, groups, reps)); });
    if (!finished)
        return 0.0f;
    return static_cast<float>(
        LatencyFromSeconds(clockMHz, timing.Seconds(), groups * kLoadsPerGroup, timing.Repetitions()));
}

namespace {

// Sixteen loads of the given width in bytes, for example 16 x 4 = 64 for 32 bits; 0 marks a width
// without a loop.
std::uint64_t GroupBytes(int widthBits)
{
    switch (widthBits) {
    case 32:
        return 64;
    case 64:
        return 128;
    case 128:
        return 256;
    default:
        return 0;
    }
}

// Every width other than 32 and 64 takes the 128-bit loop, so the caller must have rejected
// unknown widths through GroupBytes.
void ReadPasses(int widthBits, const unsigned char* data, std::uint64_t groups, std::uint64_t reps)
{
    switch (widthBits) {
    case 32:
        ReadLoop32(data, groups, reps);
        break;
    case 64:
        ReadLoop64(data, groups, reps);
        break;
    default:
        ReadLoop128(data, groups, reps);
        break;
    }
}

} // namespace

float MeasureBandwidthOn(
    std::uint64_t size, int widthBits, const std::vector<int>& processors, const ProbeServices& services)
{
    const std::uint64_t groupBytes = GroupBytes(widthBits);
    if (groupBytes == 0 || size / groupBytes == 0 || processors.empty())
        return 0.0f;
    const std::uint64_t groups = size / groupBytes;
    const std::size_t count = processors.size();
    std::vector<double> figures(count, 0.0);
    std::atomic<std::size_t> done { 0 };
    std::barrier ready(static_cast<std::ptrdiff_t>(count));
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            std::string error;
            // Pinning comes before the buffer is allocated and written, so that its pages are
            // first touched from the processor that will read them.
            const bool placed = RestrictToProcessors({ processors[i] }, error);
            CProbeBuffer buffer(services.allocator, size);
            const bool usable = placed && buffer.Data() != nullptr;
            if (usable)
                std::memset(buffer.Data(), 0, size);
            // A thread that failed to set up arrives too; otherwise the barrier's count would
            // never be reached and the others would wait forever.
            ready.arrive_and_wait();
            if (usable) {
                CIntervalTimer timer(services.clocks);
                CAdaptiveTiming timing(timer);
                const unsigned char* data = buffer.Data();
                // Each thread writes only its own element, and the figures are read after the
                // joins, so they need no lock.
                if (timing.Run([&](std::uint64_t reps) { ReadPasses(widthBits, data, groups, reps); }))
                    figures[i] = BandwidthFromSeconds(size, timing.Repetitions(), timing.Seconds());
            }
            // Failed threads count as done as well, or the loop below would never end. It reads
            // one pass at a time to notice the last finisher soon.
            done.fetch_add(1);
            if (usable)
                while (done.load() < count)
                    ReadPasses(widthBits, buffer.Data(), groups, 1);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    double total = 0.0;
    for (const double figure : figures) {
        // One missing figure voids the sum, since a partial total would pass for the bandwidth of
        // all the processors.
        if (figure <= 0.0)
            return 0.0f;
        total += figure;
    }
    return static_cast<float>(total);
}

float MeasureBandwidth(std::uint64_t size, int widthBits, const ProbeServices& services)
{
    std::uint64_t groupBytes = 0;
    switch (widthBits) {
    case 32:
        groupBytes = 64;
        break;
    case 64:
        groupBytes = 128;
        break;
    case 128:
        groupBytes = 256;
        break;
    default:
        return 0.0f;
    }
    const std::uint64_t groups = size / groupBytes;
    if (groups == 0)
        return 0.0f;

    CIntervalTimer timer(services.clocks);
    CAdaptiveTiming timing(timer);
    CProbeBuffer buffer(services.allocator, size);
    // The test must come before the memset, which would otherwise write through a null pointer.
    if (!buffer.Data())
        return 0.0f;
    // Fresh heap pages that are only read all map to the kernel's one zero page, which would
    // measure a 4 KB cache hit instead of the buffer; writing them gives each its own frame.
    std::memset(buffer.Data(), 0, size);
    const unsigned char* data = buffer.Data();

    bool finished = false;
    switch (widthBits) {
    case 32:
        finished = timing.Run([&](std::uint64_t reps) { ReadLoop32(data, groups, reps); });
        break;
    case 64:
        finished = timing.Run([&](std::uint64_t reps) { ReadLoop64(data, groups, reps); });
        break;
    default:
        finished = timing.Run([&](std::uint64_t reps) { ReadLoop128(data, groups, reps); });
        break;
    }
    if (!finished)
        return 0.0f;
    return static_cast<float>(BandwidthFromSeconds(size, timing.Repetitions(), timing.Seconds()));
}

} // namespace ravelin
