/*
 * Supplies page-aligned probe buffers by allocating 4096 spare bytes and moving the start up to
 * the next boundary, with malloc and free behind the default allocator.
 */
#include "membench/probe_buffer.h"

#include <cstdlib>

namespace ravelin {
namespace {

class CHeapProbeAllocator final : public IProbeAllocator {
public:
    void* Allocate(std::size_t bytes) override { return std::malloc(bytes); }
    void Free(void* block) override { std::free(block); }
};

} // namespace

IProbeAllocator& HeapProbeAllocator()
{
    static CHeapProbeAllocator allocator;
    return allocator;
}

CProbeBuffer::CProbeBuffer(IProbeAllocator& allocator, std::size_t size)
    : m_allocator(allocator)
    // A size so close to the address space's end that the alignment slack would wrap is refused.
    , m_pBlock(size <= SIZE_MAX - kProbeAlignment ? allocator.Allocate(size + kProbeAlignment) : nullptr)
{
    if (!m_pBlock)
        return;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(m_pBlock);
    // Address 8208 rounds up to 12288, an offset of 4080; the offset stays below 4096, so size
    // bytes still fit.
    const std::uintptr_t aligned = (address + kProbeAlignment - 1) & ~std::uintptr_t { kProbeAlignment - 1 };
    m_pData = static_cast<unsigned char*>(m_pBlock) + (aligned - address);
}

CProbeBuffer::~CProbeBuffer()
{
    // The allocator gets back its own pointer, not the aligned one.
    if (m_pBlock)
        m_allocator.Free(m_pBlock);
}

} // namespace ravelin
