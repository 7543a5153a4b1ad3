#pragma once
#include <cstddef>
#include <cstdint>

namespace ravelin {

// Where the probes take their buffers from; tests count and refuse allocations.
class IProbeAllocator {
public:
    virtual ~IProbeAllocator() = default;
    // nullptr when the memory cannot be had.
    virtual void* Allocate(std::size_t bytes) = 0;
    virtual void Free(void* block) = 0;
};

// The process heap.
IProbeAllocator& HeapProbeAllocator();

inline constexpr std::size_t kProbeAlignment = 4096;

// One probe's buffer: size + 4096 bytes from the allocator, used from the first address inside
// the block that is a multiple of 4096. Released when the object goes.
class CProbeBuffer {
public:
    CProbeBuffer(IProbeAllocator& allocator, std::size_t size);
    ~CProbeBuffer();
    CProbeBuffer(const CProbeBuffer&) = delete;
    CProbeBuffer& operator=(const CProbeBuffer&) = delete;

    // nullptr when the allocation failed.
    unsigned char* Data() const { return m_pData; }

private:
    IProbeAllocator& m_allocator;
    void* m_pBlock;
    unsigned char* m_pData = nullptr;
};

} // namespace ravelin
