/*
 * Runs the system check in five announced steps: the processor clock, then latency and bandwidth
 * of three cache levels and of main memory. The first step also identifies the processor, and
 * ProbeSizesKB turns its cache sizes into the amount of memory each later step probes. Results go
 * straight into the application object.
 */
#include "app/system_check.h"

#include <algorithm>

#include "app/bench_app.h"
#include "cpu/cpu_features.h"
#include "text/strings.h"
#include "text/format_text.h"

namespace ravelin {
namespace {

constexpr int kStepCount = 5;

void AnnounceStep(IBenchNotify& window, int step, int stringId)
{
    window.SendText(kSysCheckStepName, LoadString(stringId));
    window.SendText(kSysCheckCaption, FormatText("%d / %d", step, kStepCount));
    // Steps 1 to 5 give the positions 200 to 1000.
    window.SendValue(kSysCheckPosition, 200 * step);
}

// Picks a probe size that outgrows the level below: four times that level if this fits in half of
// the upper one, else twice, else half the upper level plus the lower. Over a 48 KB level, 2048 KB
// gives 192, 256 KB gives 96, and 128 KB gives 64 + 48 = 112.
int LevelAbove(int levelKB, int belowKB)
{
    const int half = levelKB / 2;
    if (4 * belowKB <= half)
        return 4 * belowKB;
    if (2 * belowKB <= half)
        return 2 * belowKB;
    return half + belowKB;
}

// Keeps the best bandwidth among the widths the processor offers; 32 bits is measured in every
// case, so MMX and SSE can only raise the figure.
void MeasureLevel(CBenchApp& app, ISystemCheckProbes& probes, int sizeKB, float& latency, float& bandwidth)
{
    const std::uint32_t size = static_cast<std::uint32_t>(sizeKB) * 1024u;
    const std::uint32_t features = app.m_sysInfo.m_dwFeatures;
    latency = probes.MeasureLatency(size, (features & kFeatureTsc) ? 1 : 0, app.m_fClockMHz);
    bandwidth = probes.MeasureBandwidth(size, 32);
    if (features & kFeatureMmx)
        bandwidth = std::max(bandwidth, probes.MeasureBandwidth(size, 64));
    if (probes.IsSseEnabled(app.m_sysInfo))
        bandwidth = std::max(bandwidth, probes.MeasureBandwidth(size, 128));
}

void RunSteps(
    CBenchApp& app, ISystemCheckProbes& probes, IBenchNotify& window, const std::function<int()>& isStopRequested)
{
    AnnounceStep(window, 1, kStrCpuClock);
    // This has to come first: the feature bits decide how the clock is measured, and the cache
    // sizes set the probe sizes.
    probes.IdentifyProcessor(app.m_sysInfo);
    app.m_fClockMHz = probes.MeasureClock((app.m_sysInfo.m_dwFeatures & kFeatureTsc) ? 1 : 0);
    probes.DetectMultiplier(app.m_sysInfo);

    const SystemCheckProbeSizes sizes = ProbeSizesKB(app.m_sysInfo);
    struct Level {
        int stringId;
        int sizeKB;
        float& latency;
        float& bandwidth;
    };
    const Level levels[] = {
        { kStrL1Cache, sizes.nL1KB, app.m_fL1Latency, app.m_fL1Bandwidth },
        { kStrL2Cache, sizes.nL2KB, app.m_fL2Latency, app.m_fL2Bandwidth },
        { kStrL3Cache, sizes.nL3KB, app.m_fL3Latency, app.m_fL3Bandwidth },
        { kStrMemory, sizes.nMemoryKB, app.m_fMemLatency, app.m_fMemBandwidth },
    };
    int step = 2;
    for (const Level& level : levels) {
        // A stop takes effect between levels and leaves the figures of the remaining ones as they
        // were.
        if (isStopRequested())
            return;
        AnnounceStep(window, step++, level.stringId);
        // A level with no probe size is still announced, which keeps the step count right, but its
        // figures stay untouched.
        if (level.sizeKB > 0)
            MeasureLevel(app, probes, level.sizeKB, level.latency, level.bandwidth);
    }
}

} // namespace

// L1 is probed at half its size, 48 KB giving 24. A higher cache gets a size only if those below
// it are known, since LevelAbove builds on them. Memory takes four times the largest cache but at
// least 1024 KB, so a largest cache of 2048 KB gives 8192.
SystemCheckProbeSizes ProbeSizesKB(const CSystemInfo& info)
{
    const int l1 = info.m_nL1DataKB;
    const int l2 = info.m_nL2KB;
    const int l3 = info.m_nL3KB;
    SystemCheckProbeSizes sizes;
    // A size below 0 cannot come from a decoded cache; it is taken as no cache at all.
    if (l1 > 0)
        sizes.nL1KB = l1 / 2;
    if (l1 > 0 && l2 > 0)
        sizes.nL2KB = LevelAbove(l2, l1);
    if (l1 > 0 && l2 > 0 && l3 > 0)
        sizes.nL3KB = LevelAbove(l3, l2);
    sizes.nMemoryKB = std::max({ 1024, 4 * l1, 4 * l2, 4 * l3 });
    return sizes;
}

void RunSystemCheck(
    CBenchApp& app, ISystemCheckProbes& probes, IBenchNotify& window, const std::function<int()>& isStopRequested)
{
    try {
        RunSteps(app, probes, window, isStopRequested);
    } catch (...) {
        // Nothing may leave the measuring thread; the window must still close.
    }
    window.PostValue(kSysCheckClose, 0);
}

} // namespace ravelin
