/*
 * Serves malloc blocks through the allocator interface and logs each request and free, so a test
 * can check afterwards what was asked for and released.
 */
#pragma once
#include <cstdlib>
#include <vector>

#include "membench/probe_buffer.h"

namespace ravelin::testing {

// Hands out heap blocks and records what was asked; can refuse.
class RecordingAllocator final : public IProbeAllocator {
public:
    bool m_bRefuse = false;
    std::vector<std::size_t> m_allocations;
    std::vector<void*> m_blocks;
    int m_nFrees = 0;

    void* Allocate(std::size_t bytes) override
    {
        // Logged before the refusal check, so a refused request still counts here but adds no
        // block.
        m_allocations.push_back(bytes);
        if (m_bRefuse)
            return nullptr;
        void* block = std::malloc(bytes);
        m_blocks.push_back(block);
        return block;
    }
    void Free(void* block) override
    {
        ++m_nFrees;
        std::free(block);
    }
};

} // namespace ravelin::testing
