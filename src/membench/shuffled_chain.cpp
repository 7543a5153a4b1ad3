#include "membench/shuffled_chain.h"

#include <cstdint>
#include <utility>

#include "membench/gfsr521.h"
#include "platform/precondition.h"

namespace ravelin {

void BuildShuffledChain(std::span<void*> nodes)
{
    const std::size_t n = nodes.size();
    Expects(n <= kMaxChainNodes, "at most kMaxChainNodes nodes");
    for (std::size_t i = 0; i < n; ++i)
        nodes[i] = &nodes[i];
    // Sattolo's shuffle of the successor table: swapping only with a lower index leaves one
    // cycle through all n nodes, with one draw per node, so the work grows with n and not with
    // the draws that linking a chain node by node has to reject.
    Gfsr521 random;
    for (std::size_t i = n > 0 ? n - 1 : 0; i > 0; --i) {
        const std::size_t k
            = static_cast<std::size_t>((std::uint64_t { random.Next() } * static_cast<std::uint64_t>(i)) >> 32);
        std::swap(nodes[i], nodes[k]);
    }
}

} // namespace ravelin
