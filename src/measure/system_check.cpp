/*
 * Runs the five-step system check and works out the probe sizes it uses. RunSystemCheck wraps
 * RunSteps, which identifies the processor first, because the feature flags and cache sizes found
 * there decide the timer, the load widths and the buffer size of each later level. Results go
 * straight into the caller's record, so the figures taken before a stop or a failure remain. The
 * size cap and the width list also serve the memory sweep.
 */
#include "measure/system_check.h"

#include <algorithm>

#include "cpu/cpu_features.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {
namespace {

constexpr int kStepCount = 5;

void AnnounceStep(IBenchNotify& window, int step, int stringId)
{
    window.SendText(kSysCheckStepName, LoadString(stringId));
    window.SendText(kSysCheckCaption, FormatText("%d / %d", step, kStepCount));
    // Step 5 reaches 1000, the end of the bar's range.
    window.SendValue(kSysCheckPosition, 200 * step);
}

// Picks a size that outgrows the level below. With 32 KB below, a 256 KB level gives 128 (four
// times), 128 KB gives 64 (twice), and 64 KB gives 32 + 32 = 64.
std::uint64_t LevelAbove(std::uint64_t levelKB, std::uint64_t belowKB)
{
    const std::uint64_t half = levelKB / 2;
    if (4 * belowKB <= half)
        return 4 * belowKB;
    if (2 * belowKB <= half)
        return 2 * belowKB;
    return half + belowKB;
}

// A size below 0 cannot come from a decoded cache; it is taken as no cache at all.
std::uint64_t CacheKB(int sizeKB)
{
    return sizeKB > 0 ? static_cast<std::uint64_t>(sizeKB) : 0;
}

// The best of every usable width.
void MeasureLevel(
    SystemCheckRecord& record, ISystemCheckProbes& probes, std::uint64_t size, float& latency, float& bandwidth)
{
    latency = probes.MeasureLatency(size, UseTscFlag(record.sysInfo.m_dwFeatures), record.figures.fClockMHz);
    bandwidth = 0.0f;
    // Starting from 0 and keeping the maximum means a width that yields 0 does not spoil the
    // others.
    for (const int width : UsableLoadWidths(probes, record.sysInfo))
        bandwidth = std::max(bandwidth, probes.MeasureBandwidth(size, width));
}

void RunSteps(SystemCheckRecord& record, ISystemCheckProbes& probes, IBenchNotify& window,
    const std::function<int()>& isStopRequested, const ProbeSizeListener& onProbeSize)
{
    AnnounceStep(window, 1, kStrCpuClock);
    CSystemInfo& info = record.sysInfo;
    MeasuredFigures& figures = record.figures;
    // Must come first: the clock needs the feature flags, and a probe may replace the whole
    // record, which would discard a multiplier decoded earlier.
    probes.IdentifyProcessor(info);
    figures.fClockMHz = probes.MeasureClock(UseTscFlag(info.m_dwFeatures));
    probes.DetectMultiplier(info);

    const SystemCheckProbeSizes sizes = ProbeSizesKB(info, probes.PhysicalMemoryBytes());
    // The references point into the record's figures, so measuring a level fills them directly.
    struct Level {
        int stringId;
        std::uint64_t sizeKB;
        float& latency;
        float& bandwidth;
    };
    const Level levels[] = {
        { kStrL1Cache, sizes.qwL1KB, figures.fL1Latency, figures.fL1Bandwidth },
        { kStrL2Cache, sizes.qwL2KB, figures.fL2Latency, figures.fL2Bandwidth },
        { kStrL3Cache, sizes.qwL3KB, figures.fL3Latency, figures.fL3Bandwidth },
        { kStrMemory, sizes.qwMemoryKB, figures.fMemLatency, figures.fMemBandwidth },
    };
    int step = 2;
    for (const Level& level : levels) {
        if (isStopRequested()) {
            record.bStopped = true;
            return;
        }
        const std::uint64_t size = level.sizeKB * 1024;
        if (onProbeSize)
            onProbeSize(size);
        AnnounceStep(window, step++, level.stringId);
        // A level of size 0 has still been announced, so the bar advances while its figures stay
        // 0.
        if (size > 0)
            MeasureLevel(record, probes, size, level.latency, level.bandwidth);
    }
}

} // namespace

std::uint64_t ProbeCapKB(std::uint64_t physicalMemoryBytes)
{
    if (physicalMemoryBytes == 0)
        return kProbeBoundKB;
    std::uint64_t shareKB = physicalMemoryBytes / kProbeMemoryShare / 1024;
    // 500 MB of memory gives 64000 KB, cut to 63488 KB, or 62 MB. Shares under 1 MB are left
    // alone, as rounding would make them 0.
    if (shareKB >= 1024)
        shareKB -= shareKB % 1024;
    return std::min(kProbeBoundKB, shareKB);
}

// The order matters to MeasureSweepPoint, which walks the list backwards to try the widest first.
std::vector<int> UsableLoadWidths(ISystemCheckProbes& probes, const CSystemInfo& info)
{
    std::vector<int> widths = { 32 };
    if (info.m_dwFeatures & kFeatureMmx)
        widths.push_back(64);
    if (probes.IsSseEnabled(info))
        widths.push_back(128);
    return widths;
}

SystemCheckProbeSizes ProbeSizesKB(const CSystemInfo& info, std::uint64_t physicalMemoryBytes)
{
    const std::uint64_t l1 = CacheKB(info.m_nL1DataKB);
    const std::uint64_t l2 = CacheKB(info.m_nL2KB);
    const std::uint64_t l3 = CacheKB(info.m_nL3KB);
    const std::uint64_t cap = ProbeCapKB(physicalMemoryBytes);
    SystemCheckProbeSizes sizes;
    if (l1 > 0)
        sizes.qwL1KB = std::min(l1 / 2, cap);
    // Each level needs all those below it: without L1 neither L2 nor L3 is sized, though memory
    // still is.
    if (l1 > 0 && l2 > 0)
        sizes.qwL2KB = std::min(LevelAbove(l2, l1), cap);
    if (l1 > 0 && l2 > 0 && l3 > 0)
        sizes.qwL3KB = std::min(LevelAbove(l3, l2), cap);
    // A 96 MB L3 asks for 384 MB, which the cap cuts to 256 MB at most.
    sizes.qwMemoryKB = std::min(std::max({ std::uint64_t { 1024 }, 4 * l1, 4 * l2, 4 * l3 }), cap);
    return sizes;
}

void RunSystemCheck(SystemCheckRecord& record, ISystemCheckProbes& probes, IBenchNotify& window,
    const std::function<int()>& isStopRequested, const ProbeSizeListener& onProbeSize)
{
    // Nothing may leave the measuring thread; the window must still close, and the front end
    // says what ended the check.
    try {
        RunSteps(record, probes, window, isStopRequested, onProbeSize);
    } catch (const std::exception& exception) {
        record.strFailure = FormatString(kStrSystemCheckFailed, exception.what());
    } catch (...) {
        record.strFailure = FormatString(kStrSystemCheckFailed, LoadString(kStrUnknownException).c_str());
    }
    // Posted after the try block, so a stop or a failure is already in the record when the window
    // is told to close.
    window.PostValue(kSysCheckClose, 0);
}

} // namespace ravelin
