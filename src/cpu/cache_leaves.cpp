#include "cpu/cache_geometry.h"
#include "cpu/system_info.h"
#include "platform/cpuid_source.h"

namespace ravelin {
namespace {

// Far more subleaves than any processor describes; a recorded dump missing the terminating
// null entry still ends.
constexpr std::uint32_t kMaxCacheSubleaves = 16;
constexpr std::uint32_t kAmdTopologyExtensions = 1u << 22; // leaf 0x80000001 ECX

struct CacheLevels {
    CacheGeometry l1Data, l1Code, l2, l3;
};

void FillIfZero(int& nField, int nValue)
{
    if (nField == 0)
        nField = nValue;
}

// Intel leaf 4 and AMD leaf 0x8000001D share one layout. EAX: type in bits 0-4 (0 ends the
// list, 1 data, 2 code, 3 unified), level in bits 5-7. EBX: ways - 1 in bits 22-31, partitions
// - 1 in bits 12-21, line size - 1 in bits 0-11. ECX: sets - 1.
CacheLevels ReadDeterministicLeaf(ICpuidSource& cpuid, std::uint32_t leaf)
{
    CacheLevels levels;
    for (std::uint32_t subleaf = 0; subleaf < kMaxCacheSubleaves; ++subleaf) {
        CpuidRegisters registers = cpuid.Query(leaf, subleaf);
        const std::uint32_t type = registers.eax & 0x1F;
        if (type == 0)
            break;
        const std::uint32_t level = (registers.eax >> 5) & 0x7;
        const std::uint64_t ways = (registers.ebx >> 22) + 1;
        const std::uint64_t partitions = ((registers.ebx >> 12) & 0x3FF) + 1;
        const std::uint64_t lineSize = (registers.ebx & 0xFFF) + 1;
        const std::uint64_t sets = static_cast<std::uint64_t>(registers.ecx) + 1;
        const CacheGeometry geometry { static_cast<int>(ways * partitions * lineSize * sets / 1024),
            static_cast<int>(ways) };

        CacheGeometry* target = nullptr;
        if (level == 1 && type == 2)
            target = &levels.l1Code;
        else if (level == 1)
            target = &levels.l1Data; // a unified L1 counts as the data cache
        else if (level == 2 && type != 2)
            target = &levels.l2;
        else if (level == 3 && type != 2)
            target = &levels.l3;
        if (target != nullptr && target->nSize == 0)
            *target = geometry;
    }
    return levels;
}

// Leaf 0x80000006 EDX: L3 size in 512 KB units in bits 18-31, associativity code in bits
// 12-15. A code from 4 up stands for a range of way counts and gives its lowest; code 9 defers
// to leaf 0x8000001D, 7 is reserved and 15 (fully associative) gives no way count.
CacheGeometry ReadAmdL3(std::uint32_t edx)
{
    static constexpr int kWaysOfCode[16] = { 0, 1, 2, 3, 4, 6, 8, 0, 16, 0, 32, 48, 64, 96, 128, 0 };
    return { static_cast<int>(edx >> 18) * 512, kWaysOfCode[(edx >> 12) & 0xF] };
}

} // namespace

void CSystemInfo::FillFromCacheLeaves(ICpuidSource& cpuid)
{
    if (m_strVendor.empty())
        return;

    CacheLevels levels;
    if (m_strVendor == "AuthenticAMD") {
        if (m_dwMaxExtLeaf >= 0x8000001D && (cpuid.Query(0x80000001).ecx & kAmdTopologyExtensions))
            levels = ReadDeterministicLeaf(cpuid, 0x8000001D);
        if (levels.l3.nSize == 0 && m_dwMaxExtLeaf >= 0x80000006)
            levels.l3 = ReadAmdL3(m_dwExtL2Info[3]);
    } else if (m_dwMaxLeaf >= 4) {
        levels = ReadDeterministicLeaf(cpuid, 4);
    }

    FillIfZero(m_nL1DataKB, levels.l1Data.nSize);
    FillIfZero(m_nL1DataWays, levels.l1Data.nWays);
    FillIfZero(m_nL1CodeKB, levels.l1Code.nSize);
    FillIfZero(m_nL1CodeWays, levels.l1Code.nWays);
    FillIfZero(m_nL2KB, levels.l2.nSize);
    FillIfZero(m_nL2Ways, levels.l2.nWays);
    FillIfZero(m_nL3KB, levels.l3.nSize);
    FillIfZero(m_nL3Ways, levels.l3.nWays);
}

} // namespace ravelin
