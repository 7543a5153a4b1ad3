#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace ravelin {

// One 32-bit draw chooses among at most this many nodes.
inline constexpr std::uint64_t kMaxChainNodes = std::uint64_t { 1 } << 32;

// Links the pointer-wide nodes into one cycle through every node, so that following it from
// node 0 visits each node once before coming back: each node holds the address of its
// successor, in the order the Gfsr521 sequence gives. At most kMaxChainNodes nodes.
void BuildShuffledChain(std::span<void*> nodes);

} // namespace ravelin
