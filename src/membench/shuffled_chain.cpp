#include "membench/shuffled_chain.h"

#include <cstdint>
#include <memory>
#include <new>

#include "membench/gfsr521.h"

namespace ravelin {

bool BuildShuffledChain(void** nodes, std::size_t n)
{
    if (n == 0)
        return true;
    const std::size_t words = (n + 63) / 64;
    std::unique_ptr<std::uint64_t[]> visited(new (std::nothrow) std::uint64_t[words]());
    if (!visited)
        return false;

    for (std::size_t i = 0; i < n; ++i)
        nodes[i] = nullptr;

    Gfsr521 random;
    std::size_t current = 0;
    visited[0] = 1;
    // A node "has a successor" exactly when it was current before, so together with the current
    // node the rejected draws are the visited ones.
    for (std::size_t links = 1; links < n;) {
        const std::uint64_t r = random.Next();
        const std::size_t k = static_cast<std::size_t>((r * static_cast<std::uint64_t>(n)) >> 32);
        const std::uint64_t bit = std::uint64_t { 1 } << (k & 63);
        if (visited[k >> 6] & bit)
            continue;
        visited[k >> 6] |= bit;
        nodes[current] = &nodes[k];
        current = k;
        ++links;
    }
    nodes[current] = &nodes[0];
    return true;
}

} // namespace ravelin
