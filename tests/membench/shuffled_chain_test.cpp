/*
 * Builds pointer chains, turns each back into a list of node indices by following it from node 0,
 * and checks that list. Build makes the chain and VisitOrder reads it. Recorded orders pin the
 * exact shuffle, while the other tests check that a chain is one closed cycle and that building it
 * again gives the same order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "membench/shuffled_chain.h"

namespace ravelin {
namespace {

// Node indices in the order one traversal from node 0 visits them.
std::vector<std::size_t> VisitOrder(const std::vector<void*>& nodes)
{
    std::vector<std::size_t> order;
    void* const* base = nodes.data();
    std::size_t at = 0;
    // The size bound ends the walk on a chain that loops without coming back to node 0. The order
    // then has n + 1 entries, which a check against n rejects.
    do {
        order.push_back(at);
        at = static_cast<std::size_t>(static_cast<void* const*>(nodes[at]) - base);
    } while (at != 0 && order.size() <= nodes.size());
    return order;
}

std::vector<void*> Build(std::size_t n)
{
    // Each slot starts as the non-null address 1, so a node the builder failed to write would not
    // pass for cleared memory.
    std::vector<void*> nodes(n, reinterpret_cast<void*>(std::uintptr_t { 1 }));
    BuildShuffledChain(nodes);
    // The return moves or elides the vector, which keeps its heap buffer. A copy would leave the
    // stored addresses pointing into the old one.
    return nodes;
}

// Orders computed by a separate script written from the algorithm's description: Sattolo's
// shuffle of the successor table, from the last node down, each swapping with node
// (r x i) >> 32 for the next Gfsr521 output r.
TEST(ShuffledChain, MatchesIndependentlyComputedOrders)
{
    EXPECT_EQ(
        VisitOrder(Build(16)), (std::vector<std::size_t> { 0, 12, 5, 2, 11, 15, 4, 13, 6, 8, 1, 7, 14, 9, 3, 10 }));
    EXPECT_EQ(VisitOrder(Build(32)),
        (std::vector<std::size_t> { 0, 3, 2, 21, 23, 10, 13, 29, 15, 27, 11, 19, 24, 5, 4, 22, 7, 26, 1, 25, 31, 8, 30,
            20, 9, 17, 18, 14, 6, 16, 28, 12 }));
    EXPECT_EQ(VisitOrder(Build(3)), (std::vector<std::size_t> { 0, 1, 2 }));

    struct Case {
        std::size_t n;
        std::vector<std::size_t> head;
        std::vector<std::size_t> tail;
    };
    const Case cases[] = {
        // 4096 bytes of pointer-wide nodes.
        { 512, { 0, 424, 436, 320, 314, 198, 397, 389, 165, 13, 197, 306, 499, 154, 121, 287, 471, 300, 68, 194 },
            { 491, 229, 104, 238, 271 } },
        { 100, { 0, 71, 68, 83, 63, 27, 55, 12 }, { 79, 36, 90, 28 } },
        { 1000, { 0, 461, 577, 427, 297, 56, 367, 950 }, { 590, 38, 592, 759 } },
        { 65536, { 0, 38290, 11574, 13160, 37122, 14872, 52646, 19311 }, { 3796, 885, 12647, 27500 } },
        { 131072, { 0, 34735, 78783, 106791, 108691, 38347, 14581, 8930, 52248, 18040 },
            { 78376, 96472, 109186, 6689, 93036 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const std::vector<std::size_t> order = VisitOrder(Build(c.n));
        // Has to stop the test on a short order, since the iterator ranges below would run outside
        // the vector.
        ASSERT_EQ(order.size(), c.n);
        EXPECT_EQ(std::vector<std::size_t>(order.begin(), order.begin() + c.head.size()), c.head);
        EXPECT_EQ(std::vector<std::size_t>(order.end() - c.tail.size(), order.end()), c.tail);
    }
}

TEST(ShuffledChain, VisitsEveryNodeOnceAndReturnsToNodeZero)
{
    // Length 1 is the edge case: node 0 must point to itself, and the walk still records it once.
    for (std::size_t n : { std::size_t { 1 }, std::size_t { 2 }, std::size_t { 1000 }, std::size_t { 1024 },
             std::size_t { 131072 }, std::size_t { 1 } << 21 }) {
        SCOPED_TRACE(n);
        const std::vector<void*> nodes = Build(n);
        const std::vector<std::size_t> order = VisitOrder(nodes);
        ASSERT_EQ(order.size(), n);
        std::vector<bool> seen(n, false);
        for (std::size_t index : order) {
            ASSERT_FALSE(seen[index]) << index;
            seen[index] = true;
        }
        const std::size_t last = order.back();
        EXPECT_EQ(nodes[last], &nodes[0]);
    }
}

TEST(ShuffledChain, EveryBuildOfALengthIsTheSameChain)
{
    for (std::size_t n : { 3, 16, 100, 4096, 65536 }) {
        SCOPED_TRACE(n);
        // Indices are compared rather than pointers, because the two chains lie in separate
        // buffers.
        EXPECT_EQ(VisitOrder(Build(n)), VisitOrder(Build(n)));
    }
}

} // namespace
} // namespace ravelin
