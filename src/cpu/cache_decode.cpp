#include "cpu/cache_geometry.h"
#include "cpu/system_info.h"

namespace ravelin {
namespace {

enum class CacheKind { L1Code, L1Data, Trace, L2, L3 };

struct CacheDescriptor {
    std::uint8_t byValue;
    CacheKind kind;
    int nSize; // KB; thousands of micro-operations for the trace cache
    int nWays;
};

// Leaf 2 descriptor bytes; every other value is ignored.
constexpr CacheDescriptor kDescriptors[] = {
    { 0x06, CacheKind::L1Code, 8, 4 },
    { 0x08, CacheKind::L1Code, 16, 4 },
    { 0x0A, CacheKind::L1Data, 8, 2 },
    { 0x0C, CacheKind::L1Data, 16, 4 },
    { 0x22, CacheKind::L3, 512, 4 },
    { 0x23, CacheKind::L3, 1024, 8 },
    { 0x25, CacheKind::L3, 2048, 8 },
    { 0x29, CacheKind::L3, 4096, 8 },
    { 0x41, CacheKind::L2, 128, 4 },
    { 0x42, CacheKind::L2, 256, 4 },
    { 0x43, CacheKind::L2, 512, 4 },
    { 0x44, CacheKind::L2, 1024, 4 },
    { 0x45, CacheKind::L2, 2048, 4 },
    { 0x66, CacheKind::L1Data, 8, 4 },
    { 0x67, CacheKind::L1Data, 16, 4 },
    { 0x68, CacheKind::L1Data, 32, 4 },
    { 0x70, CacheKind::Trace, 12, 8 },
    { 0x71, CacheKind::Trace, 16, 8 },
    { 0x72, CacheKind::Trace, 32, 8 },
    { 0x79, CacheKind::L2, 128, 8 },
    { 0x7A, CacheKind::L2, 256, 8 },
    { 0x7B, CacheKind::L2, 512, 8 },
    { 0x7C, CacheKind::L2, 1024, 8 },
    { 0x81, CacheKind::L2, 128, 8 },
    { 0x82, CacheKind::L2, 256, 8 },
    { 0x83, CacheKind::L2, 512, 8 },
    { 0x84, CacheKind::L2, 1024, 8 },
    { 0x85, CacheKind::L2, 2048, 8 },
};

const CacheDescriptor* FindDescriptor(std::uint8_t byValue)
{
    for (const CacheDescriptor& descriptor : kDescriptors)
        if (descriptor.byValue == byValue)
            return &descriptor;
    return nullptr;
}

// Leaf 0x80000006 ECX bits 12-15: the two codes that differ from the way count they stand for.
// Code 7 (Intel) and code 9 (AMD) say "see the deterministic cache leaf" and are reserved on the
// other maker's table, so they give no way count and the deterministic leaf supplies it.
int L2WaysFromCode(int code)
{
    if (code == 6)
        return 8;
    if (code == 8)
        return 16;
    if (code == 7 || code == 9)
        return 0;
    return code;
}

} // namespace

void CSystemInfo::DecodeCacheInfo()
{
    CacheGeometry l1Code, l1Data, trace, l2, l3;
    auto geometryOf = [&](CacheKind kind) -> CacheGeometry& {
        switch (kind) {
        case CacheKind::L1Code:
            return l1Code;
        case CacheKind::L1Data:
            return l1Data;
        case CacheKind::Trace:
            return trace;
        case CacheKind::L2:
            return l2;
        case CacheKind::L3:
            break;
        }
        return l3;
    };

    // Leaf 2: a word with bit 31 set carries no descriptors. Byte 0 is the repeat count, which
    // is not followed; a later descriptor for the same cache replaces an earlier one.
    if (m_dwMaxLeaf >= 2) {
        for (std::uint32_t& word : m_dwCacheDesc)
            if (word & 0x80000000u)
                word = 0;
        for (int index = 1; index < 16; ++index) {
            auto byValue = static_cast<std::uint8_t>((m_dwCacheDesc[index / 4] >> (8 * (index % 4))) & 0xFF);
            if (const CacheDescriptor* descriptor = FindDescriptor(byValue))
                geometryOf(descriptor->kind) = { descriptor->nSize, descriptor->nWays };
        }
    }

    // Leaf 0x80000005 ECX (data) and EDX (code): size in bits 24-31, ways in bits 16-23. It
    // replaces the descriptors' L1 values even when it reports zeros.
    if (m_dwMaxExtLeaf >= 0x80000005) {
        l1Data = { static_cast<int>(m_dwExtL1Info[2] >> 24), static_cast<int>((m_dwExtL1Info[2] >> 16) & 0xFF) };
        l1Code = { static_cast<int>(m_dwExtL1Info[3] >> 24), static_cast<int>((m_dwExtL1Info[3] >> 16) & 0xFF) };
    }
    // Leaf 0x80000006 ECX: L2 size in bits 16-31, associativity code in bits 12-15.
    if (m_dwMaxExtLeaf >= 0x80000006) {
        l2 = { static_cast<int>(m_dwExtL2Info[2] >> 16),
            L2WaysFromCode(static_cast<int>((m_dwExtL2Info[2] >> 12) & 0xF)) };
    }

    m_nL1DataKB = l1Data.nSize;
    m_nL1DataWays = l1Data.nWays;
    m_nL1CodeKB = l1Code.nSize;
    m_nL1CodeWays = l1Code.nWays;
    m_nTraceKuops = trace.nSize;
    m_nTraceWays = trace.nWays;
    m_nL2KB = l2.nSize;
    m_nL2Ways = l2.nWays;
    m_nL3KB = l3.nSize;
    m_nL3Ways = l3.nWays;
}

} // namespace ravelin
