#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "membench/load_loops.h"
#include "membench/memory_probes.h"
#include "membench/recording_allocator.h"
#include "membench/shuffled_chain.h"

namespace ravelin {
namespace {

using testing::RecordingAllocator;

TEST(MemoryProbes, SizesBelowOneGroupReturnZeroWithoutAllocating)
{
    RecordingAllocator allocator;
    const ProbeServices services { allocator };
    // A latency group is 16 pointer-wide nodes, 128 bytes.
    EXPECT_EQ(MeasureLatency(32, 1, 1000.0f, services), 0.0f);
    EXPECT_EQ(MeasureLatency(127, 0, 1000.0f, services), 0.0f);
    EXPECT_EQ(MeasureBandwidth(63, 32, services), 0.0f);
    EXPECT_EQ(MeasureBandwidth(127, 64, services), 0.0f);
    EXPECT_EQ(MeasureBandwidth(255, 128, services), 0.0f);
    EXPECT_EQ(MeasureBandwidth(4096, 48, services), 0.0f);
    EXPECT_TRUE(allocator.m_allocations.empty());
}

TEST(MemoryProbes, AllocationFailureGivesZero)
{
    RecordingAllocator allocator;
    allocator.m_bRefuse = true;
    const ProbeServices services { allocator };
    EXPECT_EQ(MeasureLatency(4096, 1, 1000.0f, services), 0.0f);
    EXPECT_EQ(MeasureBandwidth(4096, 128, services), 0.0f);
    EXPECT_EQ(allocator.m_allocations, (std::vector<std::size_t> { 4096 + 4096, 4096 + 4096 }));
    EXPECT_EQ(allocator.m_nFrees, 0);
}

TEST(MemoryProbes, ProbeBufferIsPageAlignedInsideItsBlock)
{
    RecordingAllocator allocator;
    for (std::size_t size : { 1024u, 4096u, 12288u }) {
        const CProbeBuffer buffer(allocator, size);
        ASSERT_NE(buffer.Data(), nullptr);
        const auto* block = static_cast<unsigned char*>(allocator.m_blocks.back());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.Data()) % 4096, 0u);
        EXPECT_GE(buffer.Data(), block);
        EXPECT_LE(buffer.Data() + size, block + size + 4096);
    }
    EXPECT_EQ(allocator.m_nFrees, 3);
}

TEST(MemoryProbes, ChaseFollowsTheChainLoadByLoad)
{
    constexpr std::size_t n = 1024;
    std::vector<void*> nodes(n);
    BuildShuffledChain(nodes);
    // One traversal of n loads returns to node 0, as do several.
    EXPECT_EQ(ChaseChain(nodes.data(), n / kLoadsPerGroup, 1), nodes.data());
    EXPECT_EQ(ChaseChain(nodes.data(), n / kLoadsPerGroup, 3), nodes.data());
    // Three groups are 48 dependent loads from node 0; a second pass goes on from there.
    std::vector<void*> after(3, nodes.data());
    for (std::size_t pass = 1; pass < after.size(); ++pass) {
        after[pass] = after[pass - 1];
        for (int load = 0; load < 48; ++load)
            after[pass] = *static_cast<void**>(after[pass]);
    }
    EXPECT_EQ(ChaseChain(nodes.data(), 3, 1), after[1]);
    EXPECT_EQ(ChaseChain(nodes.data(), 3, 2), after[2]);

    // The counted chase moves its node on in the same way.
    void* const* node = nodes.data();
    CountChaseTicks(node, 3);
    EXPECT_EQ(node, after[1]);
    CountChaseTicks(node, 3);
    EXPECT_EQ(node, after[2]);
    CountChaseTicks(node, n / kLoadsPerGroup);
    EXPECT_EQ(node, after[2]);
}

TEST(MemoryProbes, ALatencyTrialIsBoundedAndAShortChainIsTraversedWhole)
{
    struct Case {
        std::uint64_t nodes;
        std::uint64_t groups;
    };
    // A trial is 2^20 loads, 65536 groups.
    const Case cases[] = {
        { 0, 0 },
        { 15, 0 },
        { 16, 65536 }, // one group, traversed 65536 times
        { 31, 65536 },
        { 2048, 65536 }, // 16 KB: 512 traversals
        { 3000, 65637 }, // 187 groups: 351 traversals, the first whole number that reaches a trial
        { 1u << 19, 65536 }, // two traversals
        { (1u << 20) - 16, 131070 }, // just short of a trial: two traversals
        { 1u << 20, 65536 },
        { 1u << 25, 65536 }, // 256 MB: the first 2^20 loads of the chain
        { UINT64_MAX, 65536 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatencyGroupsPerTrial(c.nodes), c.groups) << c.nodes;
}

TEST(MemoryProbes, SizesBeyondWhatAProbeCanHoldReturnZeroWithoutAllocating)
{
    RecordingAllocator allocator;
    const ProbeServices services { allocator };
    // One 32-bit draw cannot choose among more nodes than 2^32.
    EXPECT_EQ(MeasureLatency((kMaxChainNodes + 1) * kChainNodeBytes, 1, 1000.0f, services), 0.0f);
    // The buffer and its alignment slack would not fit the address space.
    EXPECT_EQ(MeasureBandwidth(UINT64_MAX - 100, 32, services), 0.0f);
    EXPECT_TRUE(allocator.m_allocations.empty());
}

TEST(MemoryProbes, ReadLoopsCoverGroupsTimesGroupBytes)
{
    alignas(16) static unsigned char buffer[4096] = {};
    EXPECT_EQ(ReadLoop32(buffer, 64, 1), buffer + 64 * 64);
    EXPECT_EQ(ReadLoop64(buffer, 32, 2), buffer + 32 * 128);
    EXPECT_EQ(ReadLoop128(buffer, 16, 3), buffer + 16 * 256);
    EXPECT_EQ(ReadLoop128(buffer, 5, 1), buffer + 5 * 256);
}

// A count of 0 would run each loop 2^64 times round; a misaligned buffer would fault in the SSE
// loop. Each stops the process with the broken condition instead.
TEST(MemoryProbesDeathTest, LoopsRefuseCountsOfZeroAndAMisalignedBuffer)
{
    alignas(16) static void* nodes[64];
    BuildShuffledChain(nodes);
    void* const* node = nodes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(nodes);
    struct Case {
        const char* name;
        void (*run)(void* const*, const unsigned char*);
        const char* condition;
    };
    const Case cases[] = {
        { "chase, no group", [](void* const* n, const unsigned char*) { ChaseChain(n, 0, 1); }, "groups > 0" },
        { "chase, no pass", [](void* const* n, const unsigned char*) { ChaseChain(n, 1, 0); }, "reps > 0" },
        { "counted chase",
            [](void* const* n, const unsigned char*) {
                void* const* at = n;
                CountChaseTicks(at, 0);
            },
            "groups > 0" },
        { "empty loop", [](void* const*, const unsigned char*) { CountEmptyLoopTicks(0); }, "groups > 0" },
        { "32-bit reads", [](void* const*, const unsigned char* b) { ReadLoop32(b, 0, 1); }, "groups > 0" },
        { "64-bit reads", [](void* const*, const unsigned char* b) { ReadLoop64(b, 1, 0); }, "reps > 0" },
        { "128-bit reads", [](void* const*, const unsigned char* b) { ReadLoop128(b, 0, 1); }, "groups > 0" },
        { "128-bit reads, misaligned", [](void* const*, const unsigned char* b) { ReadLoop128(b + 8, 1, 1); },
            "16-byte aligned" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The line names the check's own place, not the header that reports it.
        EXPECT_DEATH(c.run(node, bytes),
            std::string("precondition failed: .*") + c.condition + R"(.* \(.*load_loops\.h:[0-9]+, )");
    }
}

TEST(MemoryProbes, ResultArithmetic)
{
    // 0.2 s for 100,000 traversals of 1024 loads at 1000 MHz.
    EXPECT_DOUBLE_EQ(LatencyFromSeconds(1000.0, 0.2, 1024, 100000), 1.953125);
    EXPECT_DOUBLE_EQ(LatencyFromTicks(10240 + 300, 300, 1024), 10.0);
    // An empty loop that took longer (a disturbed trial) is no latency, not a wrapped one.
    EXPECT_EQ(LatencyFromTicks(300, 500, 1024), 0.0);
    EXPECT_EQ(LatencyFromTicks(300, 300, 1024), 0.0);
    // 1 MiB read 50 times in 0.25 s.
    EXPECT_DOUBLE_EQ(BandwidthFromSeconds(1048576, 50, 0.25), 200.0);
}

} // namespace
} // namespace ravelin
