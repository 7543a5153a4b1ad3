#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "membench/memory_probes.h"
#include "membench/recording_allocator.h"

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

} // namespace
} // namespace ravelin
