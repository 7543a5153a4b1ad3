#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "membench/memory_probes.h"
#include "membench/recording_allocator.h"
#include "platform/processor_affinity.h"

namespace ravelin {
namespace {

using testing::RecordingAllocator;

// The probes on this machine's own processor and memory, at a size every machine holds.
TEST(MemoryProbes, RealProbesGiveAFigureAndReleaseTheirBuffer)
{
    RecordingAllocator allocator;
    const ProbeServices services { allocator };
    EXPECT_GT(MeasureLatency(16384, 1, 1000.0f, services), 0.0f);
    EXPECT_GT(MeasureLatency(16384, 0, 1000.0f, services), 0.0f);
    for (int width : { 32, 64, 128 })
        EXPECT_GT(MeasureBandwidth(16384, width, services), 0.0f) << width;
    EXPECT_EQ(allocator.m_allocations, std::vector<std::size_t>(5, 16384 + 4096));
    EXPECT_EQ(allocator.m_nFrees, 5);
    // Without the counter a clock of 0 makes the latency 0.
    EXPECT_EQ(MeasureLatency(4096, 0, 0.0f, services), 0.0f);
}

// The sweep's latency with its bounded trials and the bandwidth of several threads at once, on
// this machine's processors; no figure is compared with a speed.
TEST(MemoryProbes, SweepLatencyAndThreadedBandwidthGiveFigures)
{
    RecordingAllocator allocator;
    const ProbeServices services { allocator };
    EXPECT_GT(MeasureSweepLatency(1 << 20, 1, 1000.0f, services), 0.0f);
    EXPECT_EQ(allocator.m_nFrees, 1);
    const std::vector<int> allowed = AllowedProcessors();
    ASSERT_FALSE(allowed.empty());
    const std::vector<int> two(allowed.begin(), allowed.begin() + std::min<std::size_t>(2, allowed.size()));
    EXPECT_GT(MeasureBandwidthOn(65536, 64, two), 0.0f);
    EXPECT_EQ(MeasureBandwidthOn(65536, 64, { allowed.front(), 9000 }), 0.0f) << "a processor it may not run on";
    EXPECT_EQ(MeasureBandwidthOn(65536, 48, two), 0.0f) << "no such load width";
    EXPECT_EQ(AllowedProcessors(), allowed) << "the caller's thread keeps its processors";
}

} // namespace
} // namespace ravelin
