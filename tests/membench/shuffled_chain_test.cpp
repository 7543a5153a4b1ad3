#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "membench/gfsr521.h"
#include "membench/shuffled_chain.h"

namespace ravelin {
namespace {

// Node indices in the order one traversal from node 0 visits them.
std::vector<std::size_t> VisitOrder(const std::vector<void*>& nodes)
{
    std::vector<std::size_t> order;
    void* const* base = nodes.data();
    std::size_t at = 0;
    do {
        order.push_back(at);
        at = static_cast<std::size_t>(static_cast<void* const*>(nodes[at]) - base);
    } while (at != 0 && order.size() <= nodes.size());
    return order;
}

std::vector<void*> Build(std::size_t n)
{
    std::vector<void*> nodes(n, reinterpret_cast<void*>(std::uintptr_t { 1 }));
    EXPECT_TRUE(BuildShuffledChain(nodes.data(), n));
    return nodes;
}

// The algorithm as first described: a draw is rejected by looking at the node itself.
std::vector<void*> BuildByTestingNodes(std::size_t n)
{
    std::vector<void*> nodes(n, nullptr);
    Gfsr521 random;
    std::size_t current = 0;
    for (std::size_t links = 0; links < n - 1;) {
        const std::size_t k = static_cast<std::size_t>((std::uint64_t { random.Next() } * n) >> 32);
        if (nodes[k] != nullptr || k == current)
            continue;
        nodes[current] = &nodes[k];
        current = k;
        ++links;
    }
    nodes[current] = &nodes[0];
    return nodes;
}

// Orders computed by a separate script written from the algorithm's description.
TEST(ShuffledChain, MatchesIndependentlyComputedOrders)
{
    EXPECT_EQ(
        VisitOrder(Build(16)), (std::vector<std::size_t> { 0, 4, 10, 8, 7, 6, 5, 3, 13, 12, 2, 15, 11, 14, 1, 9 }));
    EXPECT_EQ(VisitOrder(Build(32)),
        (std::vector<std::size_t> { 0, 8, 21, 16, 14, 13, 1, 11, 7, 10, 9, 26, 24, 15, 27, 17, 4, 30, 31, 23, 29, 28,
            12, 20, 6, 3, 22, 2, 25, 18, 19, 5 }));

    // 4096 bytes of pointer-wide nodes.
    const std::vector<std::size_t> order = VisitOrder(Build(512));
    ASSERT_EQ(order.size(), 512u);
    const std::vector<std::size_t> head(order.begin(), order.begin() + 20);
    const std::vector<std::size_t> tail(order.end() - 5, order.end());
    EXPECT_EQ(head,
        (std::vector<std::size_t> {
            0, 138, 342, 265, 228, 214, 22, 177, 120, 238, 164, 256, 236, 158, 421, 422, 399, 390, 248, 443 }));
    EXPECT_EQ(tail, (std::vector<std::size_t> { 140, 358, 144, 249, 109 }));
}

TEST(ShuffledChain, VisitsEveryNodeOnceAndReturnsToNodeZero)
{
    for (std::size_t n : { std::size_t { 1 }, std::size_t { 2 }, std::size_t { 1024 }, std::size_t { 131072 } }) {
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

TEST(ShuffledChain, EqualsTheNodeTestingAlgorithmAndRepeats)
{
    for (std::size_t n : { 3, 16, 100, 512, 1000, 4096, 65536 }) {
        SCOPED_TRACE(n);
        const std::vector<void*> expected = BuildByTestingNodes(n);
        const std::vector<void*> fast = Build(n);
        EXPECT_EQ(VisitOrder(fast), VisitOrder(expected));
        EXPECT_EQ(VisitOrder(Build(n)), VisitOrder(fast));
    }
}

} // namespace
} // namespace ravelin
