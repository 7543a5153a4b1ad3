/*
 * Checks how raw CPUID words become cache sizes and way counts. The tests fill the raw fields of a
 * CSystemInfo by hand, call DecodeCacheInfo and compare the ten decoded fields at once, so a value
 * landing in the wrong cache fails too. Leaf 2 descriptor bytes are decoded first; the extended
 * leaves then replace L1 and L2 where the processor reports them. The raw words must be in place
 * before the call, and the call also changes them, clearing those with bit 31 set.
 */
#include <gtest/gtest.h>

#include "cpu/system_info.h"

namespace ravelin {
namespace {

// The decoded result as one comparable value. Sizes are in KB, except the trace cache, which is in
// K micro-ops; 0 means that nothing was found or that the way count is unknown.
struct CacheFields {
    int l1dKB, l1dWays, l1iKB, l1iWays, traceK, traceWays, l2KB, l2Ways, l3KB, l3Ways;
    bool operator==(const CacheFields&) const = default;
};

// Lets GoogleTest print both sides of a mismatch as readable text. It has to stay in the namespace
// of CacheFields to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const CacheFields& f)
{
    return out << "L1D " << f.l1dKB << "/" << f.l1dWays << " L1I " << f.l1iKB << "/" << f.l1iWays << " trace "
               << f.traceK << "/" << f.traceWays << " L2 " << f.l2KB << "/" << f.l2Ways << " L3 " << f.l3KB << "/"
               << f.l3Ways;
}

// The order must follow the declaration of CacheFields: the members are all int, so a swapped pair
// would still compile.
CacheFields FieldsOf(const CSystemInfo& info)
{
    return { info.m_nL1DataKB, info.m_nL1DataWays, info.m_nL1CodeKB, info.m_nL1CodeWays, info.m_nTraceKuops,
        info.m_nTraceWays, info.m_nL2KB, info.m_nL2Ways, info.m_nL3KB, info.m_nL3Ways };
}

// The raw input of one decode and the outcome expected. The desc words are EAX, EBX, ECX and EDX
// of leaf 2; an empty list leaves them zero.
struct DecodeCase {
    const char* label;
    std::uint32_t maxLeaf;
    std::uint32_t desc[4];
    std::uint32_t maxExtLeaf;
    std::uint32_t extL1Ecx, extL1Edx, extL2Ecx;
    CacheFields expected;
};

// Descriptor words are read from the low byte up: 0x00434101 holds the count 01, then 41 (128 KB)
// and 43 (512 KB), and the last one wins. Extended L1 words hold the size in bits 31-24 and the
// ways in bits 23-16, so 0x40020000 is 64 KB, 2 ways. The extended L2 word holds the size in bits
// 31-16 and a way code in bits 15-12: 0x01008000 is 256 KB with code 8, meaning 16 ways.
const DecodeCase kCases[] = {
    { "unknown bytes ignored, trace and L2 from the last word", 2, { 0x665B5001, 0, 0, 0x00007A70 }, 0, 0, 0, 0,
        { 8, 4, 0, 0, 12, 8, 256, 8, 0, 0 } },
    { "Pentium III set", 2, { 0x03020101, 0, 0, 0x0C040843 }, 0, 0, 0, 0, { 16, 4, 16, 4, 0, 0, 512, 4, 0, 0 } },
    { "later L2 descriptor wins", 2, { 0x00434101, 0, 0, 0 }, 0, 0, 0, 0, { 0, 0, 0, 0, 0, 0, 512, 4, 0, 0 } },
    { "later L2 descriptor wins even when smaller", 2, { 0x00414301, 0, 0, 0 }, 0, 0, 0, 0,
        { 0, 0, 0, 0, 0, 0, 128, 4, 0, 0 } },
    { "repeat count byte is not a descriptor", 2, { 0x00000042, 0, 0, 0 }, 0, 0, 0, 0,
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "word with bit 31 set contributes nothing", 2, { 0x00000001, 0x80000041, 0x00000029, 0 }, 0, 0, 0, 0,
        { 0, 0, 0, 0, 0, 0, 0, 0, 4096, 8 } },
    { "L3, trace and code descriptors", 2, { 0x72220601, 0x00000085, 0, 0 }, 0, 0, 0, 0,
        { 0, 0, 8, 4, 32, 8, 2048, 8, 512, 4 } },
    { "descriptors only from leaf 2 upwards", 1, { 0x03020101, 0, 0, 0x0C040843 }, 0, 0, 0, 0,
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "extended leaves", 1, {}, 0x80000006, 0x40020000, 0x40020000, 0x01008000, { 64, 2, 64, 2, 0, 0, 256, 16, 0, 0 } },
    { "extended L1 replaces descriptors even with zeros", 2, { 0x03020101, 0, 0, 0x0C040843 }, 0x80000005, 0, 0,
        0x01008000, { 0, 0, 0, 0, 0, 0, 512, 4, 0, 0 } },
    { "extended L2 replaces descriptor L2, trace and L3 stay", 2, { 0x70220101, 0, 0, 0x00000043 }, 0x80000006,
        0x20080140, 0x40040140, 0x02006140, { 32, 8, 64, 4, 12, 8, 512, 8, 512, 4 } },
    { "extended leaves need their own highest leaf", 1, {}, 0x80000004, 0x40020000, 0x40020000, 0x01008000,
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    { "L2 way codes other than 6 and 8 stand for themselves", 0, {}, 0x80000006, 0, 0, 0x0080F000,
        { 0, 0, 0, 0, 0, 0, 128, 15, 0, 0 } },
    { "L2 way code 4", 0, {}, 0x80000006, 0, 0, 0x00404000, { 0, 0, 0, 0, 0, 0, 64, 4, 0, 0 } },
    // Codes that defer to the deterministic cache leaf leave the way count unknown, the size kept.
    { "L2 way code 7 (Intel: see leaf 4)", 0, {}, 0x80000006, 0, 0, 0x08007040, { 0, 0, 0, 0, 0, 0, 2048, 0, 0, 0 } },
    { "L2 way code 9 (AMD: see leaf 0x8000001D)", 0, {}, 0x80000006, 0, 0, 0x02009140,
        { 0, 0, 0, 0, 0, 0, 512, 0, 0, 0 } },
};

TEST(DecodeCacheInfo, DescriptorsAndExtendedLeaves)
{
    for (const DecodeCase& c : kCases) {
        CSystemInfo info;
        // The two highest-leaf values decide which raw words count. With 0x80000005 as the highest
        // extended leaf, the L1 words are used but the L2 word is ignored, even if it is filled.
        info.m_dwMaxLeaf = c.maxLeaf;
        for (int i = 0; i < 4; ++i)
            info.m_dwCacheDesc[i] = c.desc[i];
        info.m_dwMaxExtLeaf = c.maxExtLeaf;
        // Indexes follow the register order EAX, EBX, ECX, EDX: ECX describes the L1 data cache
        // and EDX the L1 code cache.
        info.m_dwExtL1Info[2] = c.extL1Ecx;
        info.m_dwExtL1Info[3] = c.extL1Edx;
        info.m_dwExtL2Info[2] = c.extL2Ecx;
        info.DecodeCacheInfo();
        EXPECT_EQ(FieldsOf(info), c.expected) << c.label;
    }
}

// Every row of the descriptor table alone in a set, and neighbouring values that are not rows.
TEST(DecodeCacheInfo, EachDescriptorSelectsItsCache)
{
    enum Cache { L1Code, L1Data, Trace, L2, L3, None };
    struct Row {
        std::uint8_t descriptor;
        Cache cache;
        int size, ways;
    };
    // The None rows lie next to or between real descriptors, so a decoder that matched ranges
    // instead of exact values would fail on them.
    const Row rows[] = {
        { 0x06, L1Code, 8, 4 },
        { 0x08, L1Code, 16, 4 },
        { 0x0A, L1Data, 8, 2 },
        { 0x0C, L1Data, 16, 4 },
        { 0x22, L3, 512, 4 },
        { 0x23, L3, 1024, 8 },
        { 0x25, L3, 2048, 8 },
        { 0x29, L3, 4096, 8 },
        { 0x41, L2, 128, 4 },
        { 0x42, L2, 256, 4 },
        { 0x43, L2, 512, 4 },
        { 0x44, L2, 1024, 4 },
        { 0x45, L2, 2048, 4 },
        { 0x66, L1Data, 8, 4 },
        { 0x67, L1Data, 16, 4 },
        { 0x68, L1Data, 32, 4 },
        { 0x70, Trace, 12, 8 },
        { 0x71, Trace, 16, 8 },
        { 0x72, Trace, 32, 8 },
        { 0x79, L2, 128, 8 },
        { 0x7A, L2, 256, 8 },
        { 0x7B, L2, 512, 8 },
        { 0x7C, L2, 1024, 8 },
        { 0x81, L2, 128, 8 },
        { 0x82, L2, 256, 8 },
        { 0x83, L2, 512, 8 },
        { 0x84, L2, 1024, 8 },
        { 0x85, L2, 2048, 8 },
        { 0x00, None, 0, 0 },
        { 0x07, None, 0, 0 },
        { 0x09, None, 0, 0 },
        { 0x0D, None, 0, 0 },
        { 0x21, None, 0, 0 },
        { 0x24, None, 0, 0 },
        { 0x2C, None, 0, 0 },
        { 0x40, None, 0, 0 },
        { 0x46, None, 0, 0 },
        { 0x49, None, 0, 0 },
        { 0x60, None, 0, 0 },
        { 0x69, None, 0, 0 },
        { 0x73, None, 0, 0 },
        { 0x78, None, 0, 0 },
        { 0x7D, None, 0, 0 },
        { 0x80, None, 0, 0 },
        { 0x86, None, 0, 0 },
        { 0xFF, None, 0, 0 },
    };
    for (const Row& row : rows) {
        // Starts from zeros, so a descriptor must fill its own cache and leave the other fields at
        // 0; a None row expects zeros throughout.
        CacheFields expected {};
        switch (row.cache) {
        case L1Code:
            expected.l1iKB = row.size, expected.l1iWays = row.ways;
            break;
        case L1Data:
            expected.l1dKB = row.size, expected.l1dWays = row.ways;
            break;
        case Trace:
            expected.traceK = row.size, expected.traceWays = row.ways;
            break;
        case L2:
            expected.l2KB = row.size, expected.l2Ways = row.ways;
            break;
        case L3:
            expected.l3KB = row.size, expected.l3Ways = row.ways;
            break;
        case None:
            break;
        }
        // The byte first after the count, and late in the last word (its top byte would set bit 31).
        for (int word : { 0, 3 }) {
            CSystemInfo info;
            info.m_dwMaxLeaf = 2;
            // The low byte of the first word is the repeat count, which is skipped, so a
            // descriptor in this word starts at bit 8.
            info.m_dwCacheDesc[0] = 0x00000001;
            // For 0x41 this gives 0x00004101 in word 0, or 0x00410000 in word 3.
            info.m_dwCacheDesc[word]
                |= word == 0 ? std::uint32_t { row.descriptor } << 8 : std::uint32_t { row.descriptor } << 16;
            info.DecodeCacheInfo();
            // The cast to int makes the stream print a hexadecimal number; a std::uint8_t would
            // come out as a character.
            EXPECT_EQ(FieldsOf(info), expected) << std::hex << int(row.descriptor) << " in word " << word;
        }
    }
}

// Decoding writes back to the raw words: a register marked invalid by bit 31 becomes 0, and the
// others keep their bits. 0x7FFFFFFF shows that the remaining 31 bits do not matter.
TEST(DecodeCacheInfo, ClearsOnlyTheWordsWithBit31Set)
{
    CSystemInfo info;
    info.m_dwMaxLeaf = 2;
    info.m_dwCacheDesc[0] = 0x00000001;
    info.m_dwCacheDesc[1] = 0x80000041;
    info.m_dwCacheDesc[2] = 0x7FFFFFFF;
    info.m_dwCacheDesc[3] = 0xFFFFFFFF;
    info.DecodeCacheInfo();
    EXPECT_EQ(info.m_dwCacheDesc[0], 0x00000001u);
    EXPECT_EQ(info.m_dwCacheDesc[1], 0u);
    EXPECT_EQ(info.m_dwCacheDesc[2], 0x7FFFFFFFu);
    EXPECT_EQ(info.m_dwCacheDesc[3], 0u);
}

TEST(DecodeCacheInfo, WritesEveryFieldEvenWhenNothingIsFound)
{
    CSystemInfo info;
    info.m_dwMaxLeaf = 1;
    // The 7s stand for leftovers of an earlier decode. With leaf 2 out of reach they must still be
    // overwritten with 0, since 0 is how a missing cache is told from a found one.
    info.m_nL1DataKB = info.m_nL1DataWays = info.m_nL1CodeKB = info.m_nL1CodeWays = 7;
    info.m_nTraceKuops = info.m_nTraceWays = info.m_nL2KB = info.m_nL2Ways = info.m_nL3KB = info.m_nL3Ways = 7;
    info.DecodeCacheInfo();
    EXPECT_EQ(FieldsOf(info), (CacheFields { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

} // namespace
} // namespace ravelin
