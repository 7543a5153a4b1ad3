#include "membench/memory_probes.h"

#include <gtest/gtest.h>

namespace ravelin {
namespace {

// A trial of the sweep's latency probe: the system check's count of loads, cut to fit about
// 40 ms at the pace of its first short trial, never below 2^16 loads.
TEST(SweepLatencyTrials, BoundedInTimeWhereLoadsAreSlow)
{
    struct Case {
        std::uint64_t nodes;
        double ticksPerLoad;
        double budget;
        std::uint64_t groups;
    };
    const double budget = 0.04 * 2600e6; // 40 ms of a 2600 MHz counter
    const Case cases[] = {
        // 256 MB from memory at 300 ns (780 ticks): 104e6 / (780 x 16) = 8333 groups, not 65536.
        { std::uint64_t { 1 } << 25, 780.0, budget, 8333 },
        // 24 KB from L1 at 4 ticks: the full trial of whole traversals fits.
        { 3072, 4.0, budget, 65664 },
        // 16 MB from the last cache at 50 ticks: the full 2^20 loads fit in 40 ms.
        { std::uint64_t { 1 } << 21, 50.0, budget, 65536 },
        // Never below 2^16 loads, however slow.
        { std::uint64_t { 1 } << 25, 1e6, budget, 4096 },
        // No pace known: the full trial.
        { std::uint64_t { 1 } << 25, 0.0, budget, 65536 },
        // A chain shorter than one group has none.
        { 8, 4.0, budget, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SweepLatencyGroupsPerTrial(c.nodes, c.ticksPerLoad, c.budget), c.groups) << c.nodes;
        EXPECT_LE(c.groups, LatencyGroupsPerTrial(c.nodes));
    }
}

} // namespace
} // namespace ravelin
