#pragma once
#include <cstdint>
#include <functional>

#include "cpu/system_info.h"
#include "platform/bench_notify.h"

namespace ravelin {

class CBenchApp;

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
    virtual float MeasureLatency(std::uint32_t size, int bUseTsc, float clockMHz) = 0;
    virtual float MeasureBandwidth(std::uint32_t size, int widthBits) = 0;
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
    int nL1KB = 0;
    int nL2KB = 0;
    int nL3KB = 0;
    int nMemoryKB = 0;
};

// L1: half of it. L2 and L3: four or two times the level below when that fits in half of the
// level, else half the level plus the level below. Memory: the largest of 1 MB and four times
// each cache.
SystemCheckProbeSizes ProbeSizesKB(const CSystemInfo& info);

// Describes and measures the machine: step 1 identifies the processor, measures the core clock
// and decodes the bus ratio; steps 2 to 5 measure latency and bandwidth of L1, L2, L3 and
// memory into the application's figures. Every step is announced to the window first (sent,
// so each notice has been shown before the step runs); before steps 2 to 5 a stop request ends
// the sequence. Always ends by posting the close code, also when a step throws.
void RunSystemCheck(
    CBenchApp& app, ISystemCheckProbes& probes, IBenchNotify& window, const std::function<int()>& isStopRequested);

} // namespace ravelin
