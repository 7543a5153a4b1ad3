#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "cpu/system_info.h"
#include "measure/system_check_record.h"
#include "platform/bench_notify.h"

namespace ravelin {

// The identification and the measurements the system check runs, one call each; the real
// processor by SystemCheckProbes(), scripted ones in tests.
class ISystemCheckProbes {
public:
    virtual ~ISystemCheckProbes() = default;
    // Fills the record: with CPUID the probing, cache decoding and naming, without it the
    // classification by the processor's behaviour.
    virtual void IdentifyProcessor(CSystemInfo& info) = 0;
    virtual float MeasureClock(int bUseTsc) = 0;
    // Decodes the core-to-bus ratio into the record's m_fMultiplier.
    virtual void DetectMultiplier(CSystemInfo& info) = 0;
    virtual int IsSseEnabled(const CSystemInfo& info) = 0;
    // Total physical memory in bytes, 0 when unknown; it bounds the probe sizes.
    virtual std::uint64_t PhysicalMemoryBytes() = 0;
    virtual float MeasureLatency(std::uint64_t size, int bUseTsc, float clockMHz) = 0;
    virtual float MeasureBandwidth(std::uint64_t size, int widthBits) = 0;
    // A sweep's latency: trials bounded in time as well, where each load takes long.
    virtual float MeasureSweepLatency(std::uint64_t size, int bUseTsc, float clockMHz)
    {
        return MeasureLatency(size, bUseTsc, clockMHz);
    }
    // Aggregate read bandwidth of one thread on each of the processors, each reading a buffer
    // of size bytes of its own at the same time. Probes that cannot run threads add up one
    // thread's figure per processor.
    virtual float MeasureBandwidthOn(std::uint64_t size, int widthBits, const std::vector<int>& processors)
    {
        float total = 0.0f;
        for (std::size_t i = 0; i < processors.size(); ++i)
            total += MeasureBandwidth(size, widthBits);
        return total;
    }
};

// The codes the system-check window accepts with WM_BENCH_NOTIFY.
enum : int {
    kSysCheckClose = 1, // destroy the window
    kSysCheckPosition = 1034, // progress position 0..1000
    kSysCheckCaption = 1035, // the step counter painted over the bar
    kSysCheckStepName = 1037, // the name of the running step
};

// Probe sizes in KB of the four measured levels; 0 where the level is not measured.
struct SystemCheckProbeSizes {
    std::uint64_t qwL1KB = 0;
    std::uint64_t qwL2KB = 0;
    std::uint64_t qwL3KB = 0;
    std::uint64_t qwMemoryKB = 0;
};

// No probe is larger than this. It lies well past the caches, and the latency chain still
// measures memory: with 4 KB pages every node beyond the TLB's reach costs a page walk, and past
// this size the walks (their tables outgrowing the caches) rather than the memory set the figure,
// while the memory step alone would take most of the whole check's time. The README gives the
// measurements behind it.
inline constexpr std::uint64_t kProbeBoundKB = 256 * 1024;
// Nor larger than this share of physical memory, so that a machine with little memory and
// large caches is not driven into swapping.
inline constexpr std::uint64_t kProbeMemoryShare = 8;

// The largest probe size in KB: kProbeBoundKB, or an eighth of physical memory (in whole MB
// from 1 MB up) when that is smaller; kProbeBoundKB when the memory size is unknown (0).
std::uint64_t ProbeCapKB(std::uint64_t physicalMemoryBytes);

// The load widths the bandwidth probes may use on this processor, narrowest first: 32 bits
// always, 64 with MMX, 128 where SSE is enabled.
std::vector<int> UsableLoadWidths(ISystemCheckProbes& probes, const CSystemInfo& info);

// L1: half of it. L2 and L3: four or two times the level below when that fits in half of the
// level, else half the level plus the level below. Memory: the largest of 1 MB and four times
// each cache. Every size is then limited to ProbeCapKB(physicalMemoryBytes). A negative cache
// size counts as no cache.
SystemCheckProbeSizes ProbeSizesKB(const CSystemInfo& info, std::uint64_t physicalMemoryBytes);

// Told before each of steps 2 to 5 is announced the probe size in bytes its level will measure
// (0 when the step measures nothing).
using ProbeSizeListener = std::function<void(std::uint64_t probeBytes)>;

// Describes and measures the machine: step 1 identifies the processor, measures the core clock
// and decodes the bus ratio; steps 2 to 5 measure latency and bandwidth of L1, L2, L3 and
// memory into the record's figures. Every step is announced to the window first (sent,
// so each notice has been shown before the step runs); before steps 2 to 5 a stop request ends
// the sequence. Always ends by posting the close code, also when a step throws.
void RunSystemCheck(SystemCheckRecord& record, ISystemCheckProbes& probes, IBenchNotify& window,
    const std::function<int()>& isStopRequested, const ProbeSizeListener& onProbeSize = nullptr);

} // namespace ravelin
