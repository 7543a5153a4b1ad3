#pragma once
#include <cstddef>

namespace ravelin {

// Links the n pointer-wide nodes into one cycle that starts and ends at node 0: each node holds
// the address of its successor, in the order the Gfsr521 sequence gives. A draw is rejected
// when the node already has a successor or is the current node; visited nodes are kept in a
// bitmap, so a rejection costs a bit test instead of a cache miss in the buffer.
// False (nodes untouched) when the bitmap cannot be allocated.
bool BuildShuffledChain(void** nodes, std::size_t n);

} // namespace ravelin
