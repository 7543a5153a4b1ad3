/*
 * Checks how gaps in the cache figures are filled from the CPUID leaves that list caches one per
 * subleaf. A recorded source plays the processor: tests store register values in it, set vendor
 * and highest leaves on a CSystemInfo, and call FillFromCacheLeaves. Vendor, highest leaf and, on
 * AMD, a feature bit choose the leaf. The source also counts queries, so tests can show that a
 * leaf was not read.
 */
#include <gtest/gtest.h>

#include "cpu/system_info.h"
#include "platform/recorded_cpuid_source.h"

namespace ravelin {
namespace {

// One deterministic cache-parameter entry (Intel leaf 4, AMD leaf 0x8000001D).
CpuidRegisters CacheEntry(std::uint32_t type, std::uint32_t level, std::uint32_t ways, std::uint32_t sets)
{
    // The fields store each value minus one, so ways and sets must be at least 1. The size is ways
    // * line size * sets, with the partition field left at 0 for one partition: 8 * 64 * 64 is 32
    // KB.
    constexpr std::uint32_t kLineSize = 64;
    return { type | (level << 5), ((ways - 1) << 22) | (kLineSize - 1), sets - 1, 0 };
}

constexpr std::uint32_t kData = 1, kCode = 2, kUnified = 3;

void SetIntelLeaf4(CRecordedCpuidSource& source)
{
    source.SetLeaf(4, 0, CacheEntry(kData, 1, 8, 64)); // 32 KB
    source.SetLeaf(4, 1, CacheEntry(kCode, 1, 8, 64)); // 32 KB
    source.SetLeaf(4, 2, CacheEntry(kUnified, 2, 16, 1024)); // 1 MB
    source.SetLeaf(4, 3, CacheEntry(kUnified, 3, 11, 53248)); // 36608 KB
}

CSystemInfo Intel(std::uint32_t maxLeaf)
{
    CSystemInfo info;
    info.m_strVendor = "GenuineIntel";
    info.m_dwMaxLeaf = maxLeaf;
    return info;
}

// Size and ways are filled separately: L1 code keeps its 16 KB but takes the missing 8 ways from
// the leaf.
TEST(FillFromCacheLeaves, IntelLeaf4FillsOnlyWhatIsStillZero)
{
    CRecordedCpuidSource source;
    SetIntelLeaf4(source);
    CSystemInfo info = Intel(4);
    info.m_nL2KB = 256; // from leaf 0x80000006: kept although leaf 4 says 1 MB
    info.m_nL2Ways = 8;
    info.m_nL1CodeKB = 16; // size known, ways not
    info.FillFromCacheLeaves(source);
    EXPECT_EQ(info.m_nL1DataKB, 32);
    EXPECT_EQ(info.m_nL1DataWays, 8);
    EXPECT_EQ(info.m_nL1CodeKB, 16);
    EXPECT_EQ(info.m_nL1CodeWays, 8);
    EXPECT_EQ(info.m_nL2KB, 256);
    EXPECT_EQ(info.m_nL2Ways, 8);
    EXPECT_EQ(info.m_nL3KB, 36608);
    EXPECT_EQ(info.m_nL3Ways, 11);
    EXPECT_EQ(info.m_nTraceKuops, 0);
}

TEST(FillFromCacheLeaves, Leaf4OnlyWhenTheProcessorHasIt)
{
    CRecordedCpuidSource source;
    SetIntelLeaf4(source);
    CSystemInfo info = Intel(3);
    info.FillFromCacheLeaves(source);
    EXPECT_EQ(info.m_nL1DataKB, 0);
    EXPECT_EQ(info.m_nL3KB, 0);
    EXPECT_EQ(source.QueryCount(4, 0), 0);

    // A high enough leaf is not sufficient: without a known vendor, leaf 4 is left alone.
    CSystemInfo noVendor = Intel(4);
    noVendor.m_strVendor.clear();
    noVendor.FillFromCacheLeaves(source);
    EXPECT_EQ(noVendor.m_nL1DataKB, 0);
}

TEST(FillFromCacheLeaves, UnifiedL1CountsAsDataAndTheListEndsAtTypeZero)
{
    CRecordedCpuidSource source;
    source.SetLeaf(4, 0, CacheEntry(kUnified, 1, 4, 32)); // 8 KB
    // Subleaf 1 was not set and so ends the list; this L3 entry would show up as 4 MB if the
    // reading went on.
    source.SetLeaf(4, 2, CacheEntry(kUnified, 3, 4, 1024)); // after the null entry: not read
    CSystemInfo info = Intel(5);
    info.FillFromCacheLeaves(source);
    EXPECT_EQ(info.m_nL1DataKB, 8);
    EXPECT_EQ(info.m_nL1DataWays, 4);
    EXPECT_EQ(info.m_nL1CodeKB, 0);
    EXPECT_EQ(info.m_nL3KB, 0);
}

TEST(FillFromCacheLeaves, EndlessSubleavesStillEnd)
{
    CRecordedCpuidSource source;
    // No entry here has type 0, so the loop needs a limit of its own, and it must stop before
    // subleaf 63.
    for (std::uint32_t subleaf = 0; subleaf < 64; ++subleaf)
        source.SetLeaf(4, subleaf, CacheEntry(kData, 1, 8, 64));
    CSystemInfo info = Intel(4);
    info.FillFromCacheLeaves(source);
    EXPECT_EQ(info.m_nL1DataKB, 32);
    EXPECT_EQ(source.QueryCount(4, 63), 0);
}

// An AMD processor whose feature bit 22 in ECX of leaf 0x80000001 announces leaf 0x8000001D. That
// leaf is filled in either case, so using it without the bit shows up in the results. The leaf 4
// entry would give an 8 KB L1 if it were read.
CRecordedCpuidSource AmdSource(bool bTopologyExtensions)
{
    CRecordedCpuidSource source;
    source.SetLeaf(0x80000001, { 0, 0, bTopologyExtensions ? (1u << 22) : 0u, 0 });
    source.SetLeaf(0x8000001D, 0, CacheEntry(kData, 1, 8, 64));
    source.SetLeaf(0x8000001D, 1, CacheEntry(kCode, 1, 4, 256));
    source.SetLeaf(0x8000001D, 2, CacheEntry(kUnified, 2, 8, 1024));
    source.SetLeaf(0x8000001D, 3, CacheEntry(kUnified, 3, 16, 8192)); // 8 MB
    source.SetLeaf(4, 0, CacheEntry(kData, 1, 2, 64)); // reserved on AMD
    return source;
}

CSystemInfo Amd(std::uint32_t maxExtLeaf, std::uint32_t leaf80000006Edx)
{
    CSystemInfo info;
    info.m_strVendor = "AuthenticAMD";
    // High enough for leaf 4, so the vendor alone keeps that leaf from being read.
    info.m_dwMaxLeaf = 0xD;
    info.m_dwMaxExtLeaf = maxExtLeaf;
    info.m_dwExtL2Info[3] = leaf80000006Edx;
    return info;
}

TEST(FillFromCacheLeaves, AmdLeaf8000001DWithTopologyExtensions)
{
    CRecordedCpuidSource source = AmdSource(true);
    // The EDX word would mean 16 MB; the 8 MB of the deterministic leaf must win.
    CSystemInfo info = Amd(0x8000001F, 0x00808140);
    info.FillFromCacheLeaves(source);
    EXPECT_EQ(info.m_nL1DataKB, 32);
    EXPECT_EQ(info.m_nL1DataWays, 8);
    EXPECT_EQ(info.m_nL1CodeKB, 64);
    EXPECT_EQ(info.m_nL2KB, 512);
    // Per core complex from leaf 0x8000001D, not the package total of leaf 0x80000006.
    EXPECT_EQ(info.m_nL3KB, 8192);
    EXPECT_EQ(info.m_nL3Ways, 16);
    EXPECT_EQ(source.QueryCount(4, 0), 0);
}

TEST(FillFromCacheLeaves, AmdL3FromLeaf80000006WithoutTheDeterministicLeaf)
{
    struct Case {
        bool bTopologyExtensions;
        std::uint32_t maxExtLeaf;
        std::uint32_t edx;
        int l3KB, l3Ways;
    };
    // EDX holds the L3 size in bits 31-18, in units of 512 KB, and a way code in bits 15-12.
    // 0x0030A000 has 12 units, so 6144 KB, and code 10, so 32 ways. A code for a span of ways
    // gives its lower end. The first two rows each lack one of the two conditions for leaf
    // 0x8000001D: the feature bit, then the highest leaf.
    const Case cases[] = {
        { false, 0x8000001F, 0x00808140, 16384, 16 },
        { true, 0x8000001C, 0x0030A000, 6144, 32 }, // highest leaf below 0x8000001D
        { false, 0x8000001B, 0x0018C000, 3072, 64 }, // code 12: 64 to 95 ways
        { false, 0x80000008, 0x00085000, 1024, 6 }, // code 5: 6 to 7 ways
        { false, 0x80000008, 0x00083000, 1024, 3 }, // code 3: 3 ways
        { false, 0x80000008, 0x00087000, 1024, 0 }, // code 7 is reserved
        { false, 0x80000008, 0x00049000, 512, 0 }, // code 9: see leaf 0x8000001D
        { false, 0x80000008, 0x0004F000, 512, 0 }, // fully associative: no way count
        { false, 0x80000005, 0x00806000, 0, 0 }, // leaf 0x80000006 not read
    };
    for (const Case& c : cases) {
        CRecordedCpuidSource source = AmdSource(c.bTopologyExtensions);
        CSystemInfo info = Amd(c.maxExtLeaf, c.edx);
        info.FillFromCacheLeaves(source);
        // Names the row in a failure message, as the expectations below carry no label.
        SCOPED_TRACE(::testing::Message() << std::hex << c.maxExtLeaf << " " << c.edx);
        EXPECT_EQ(info.m_nL3KB, c.l3KB);
        EXPECT_EQ(info.m_nL3Ways, c.l3Ways);
        EXPECT_EQ(info.m_nL1DataKB, 0); // neither leaf 4 nor an unannounced 0x8000001D
    }
}

} // namespace
} // namespace ravelin
