/*
 * Checks which CPUID leaves the probe reads and how it unpacks them, using a recorded source that
 * also counts queries. FullSource fills more leaves than a given limit allows, so a leaf read past
 * the limit would leave a mark in CSystemInfo. ProbeCpuid takes the limits from leaf 0 and leaf
 * 0x80000000 and stores fields, raw registers and trimmed texts. The closing tests cover
 * processors without CPUID, where ClassifyWithoutCpuid works from flag behaviour alone and
 * IdentifyProcessorOf must choose that path.
 */
#include <gtest/gtest.h>

#include "cpu/cpuid_leaves.h"
#include "cpu/processor_identification.h"
#include "cpu/system_info.h"
#include "platform/recorded_cpuid_source.h"

namespace ravelin {
namespace {

using testing::SetBrandLeaves;
using testing::VendorLeaf;

// Bit 25 of leaf 1's EDX, the SSE flag.
constexpr std::uint32_t kSse = 1u << 25;

// A processor answering every leaf the probe may read, so that what the probe stores shows which
// leaves it read.
CRecordedCpuidSource FullSource(std::uint32_t maxLeaf, std::uint32_t maxExtLeaf)
{
    CRecordedCpuidSource source;
    source.SetLeaf(0, VendorLeaf(maxLeaf, "GenuineIntel"));
    // The signature 0x683 reads as family 6, model 8, stepping 3.
    source.SetLeaf(1, { 0x00000683, 0x00000002, 0xFFFFFFFF, 0x0387FBFF });
    source.SetLeaf(2, { 0x03020101, 0x11, 0x22, 0x0C040882 });
    // Only this reported limit varies with the argument. The extended leaves below are recorded
    // regardless, so it is the probe that must stop at the limit.
    source.SetLeaf(0x80000000, { maxExtLeaf, 0, 0, 0 });
    source.SetLeaf(0x80000001, { 0, 0, 0, 0xC0400000 });
    SetBrandLeaves(source, "Brand");
    // The low digit gives the register, 1 for EAX to 4 for EDX, and the high digit the leaf: 0x53
    // is ECX of leaf 0x80000005. A swapped register or leaf therefore shows in the value.
    source.SetLeaf(0x80000005, { 0x51, 0x52, 0x53, 0x54 });
    source.SetLeaf(0x80000006, { 0x61, 0x62, 0x63, 0x64 });
    source.SetLeaf(0x80000007, { 0x71, 0x72, 0x73, 0x06 });
    return source;
}

// The maker, the name and the L1 sizes are left out on purpose, because classification without
// CPUID may set them: a "486?" gets 8 KB of L1 data cache.
void ExpectNoCpuidFields(const CSystemInfo& info)
{
    EXPECT_EQ(info.m_dwMaxLeaf, 0u);
    EXPECT_EQ(info.m_strVendor, "");
    EXPECT_EQ(info.m_nFamily, 0);
    EXPECT_EQ(info.m_nModel, 0);
    EXPECT_EQ(info.m_dwFeatures, 0u);
    EXPECT_EQ(info.m_dwCacheDesc[0], 0u);
    EXPECT_EQ(info.m_dwMaxExtLeaf, 0u);
    EXPECT_EQ(info.m_dwExtFeatures, 0u);
    EXPECT_EQ(info.m_strBrand, "");
    EXPECT_EQ(info.m_strCodeName, "");
    EXPECT_EQ(info.m_nL2KB, 0);
}

TEST(ProbeCpuid, Leaf1FieldsComeFromTheirOwnBits)
{
    CRecordedCpuidSource source;
    source.SetLeaf(0, VendorLeaf(1, "GenuineIntel"));
    // Every field's neighbouring bits are set, so a wrong shift or mask shows.
    source.SetLeaf(1, { 0xFAB56F47, 0xFFAB12F5, 0xFFFFFFFF, 0x12345678 });
    CSystemInfo info;
    info.ProbeCpuid(source);
    EXPECT_EQ(info.m_dwMaxLeaf, 1u);
    // The digits of 0xFAB56F47 split into F, AB, 5, 6, F, 4, 7. AB is the extended family and 5
    // the extended model. The 6 is binary 0110, whose low two bits give type 2, and F, 4, 7 are
    // family, model and stepping.
    EXPECT_EQ(info.m_nFamilyEx, 0xAB);
    EXPECT_EQ(info.m_nModelEx, 5);
    EXPECT_EQ(info.m_nType, 2);
    EXPECT_EQ(info.m_nFamily, 15);
    EXPECT_EQ(info.m_nModel, 4);
    EXPECT_EQ(info.m_nStepping, 7);
    EXPECT_EQ(info.m_dwFeatures, 0x12345678u);
    EXPECT_EQ(info.m_nBrandId, 5);
    EXPECT_EQ(info.m_nLogicalCount, 0xAB);
}

TEST(ProbeCpuid, EarlySignatureInLeaf0IsAFamily5Pentium)
{
    CRecordedCpuidSource source = FullSource(0, 0x80000008);
    // EAX here is a signature rather than a highest leaf: 0x543 is family 5, model 4, stepping 3.
    source.SetLeaf(0, { 0x543, 0, 0, 0 });
    CSystemInfo info;
    info.ProbeCpuid(source);
    // The vendor registers are zero, so the probe supplies this name itself.
    EXPECT_EQ(info.m_strVendor, "GenuineIntel");
    EXPECT_EQ(info.m_nFamily, 5);
    EXPECT_EQ(info.m_nModel, 4);
    EXPECT_EQ(info.m_nStepping, 3);
    // Bit 0 alone is the floating-point unit. It is assumed, since leaf 1 is not read.
    EXPECT_EQ(info.m_dwFeatures, 1u);
    EXPECT_EQ(info.m_dwMaxLeaf, 0u);
    EXPECT_EQ(info.m_dwMaxExtLeaf, 0u);
    EXPECT_EQ(info.m_strBrand, "");
    // FullSource still records both leaves, so the counts prove that the probe stopped after leaf
    // 0.
    EXPECT_EQ(source.QueryCount(1), 0);
    EXPECT_EQ(source.QueryCount(0x80000000), 0);
}

TEST(ProbeCpuid, SignatureFormNeedsExactly0x5xx)
{
    // 0x4FF and 0x600 lie just outside the range on either side. 0x1500 has the right low digits
    // but a higher bit set, so a test of bits 8 to 11 alone would wrongly accept it.
    for (std::uint32_t eax : { 0x4FFu, 0x600u, 0x1500u }) {
        CRecordedCpuidSource source;
        source.SetLeaf(0, { eax, 0, 0, 0 });
        CSystemInfo info;
        info.ProbeCpuid(source);
        EXPECT_EQ(info.m_dwMaxLeaf, eax) << std::hex << eax;
        EXPECT_EQ(info.m_strVendor, "") << std::hex << eax;
    }
}

TEST(ProbeCpuid, HighestStandardLeafLimitsWhatIsRead)
{
    CRecordedCpuidSource leaf1Only = FullSource(1, 0);
    CSystemInfo info;
    info.ProbeCpuid(leaf1Only);
    EXPECT_EQ(info.m_nFamily, 6);
    // The OR is zero only if all four words are.
    EXPECT_EQ(info.m_dwCacheDesc[0] | info.m_dwCacheDesc[1] | info.m_dwCacheDesc[2] | info.m_dwCacheDesc[3], 0u);
    // The stored zeros could also come from a leaf that was read and dropped. The count rules that
    // out.
    EXPECT_EQ(leaf1Only.QueryCount(2), 0);

    CRecordedCpuidSource withLeaf2 = FullSource(2, 0);
    CSystemInfo info2;
    info2.ProbeCpuid(withLeaf2);
    // The word is kept raw, including its low byte 01, which is a repeat count and not a cache
    // descriptor.
    EXPECT_EQ(info2.m_dwCacheDesc[0], 0x03020101u);
    EXPECT_EQ(info2.m_dwCacheDesc[1], 0x11u);
    EXPECT_EQ(info2.m_dwCacheDesc[2], 0x22u);
    EXPECT_EQ(info2.m_dwCacheDesc[3], 0x0C040882u);
    EXPECT_EQ(withLeaf2.QueryCount(2), 1);

    CRecordedCpuidSource none = FullSource(0, 0);
    CSystemInfo info0;
    info0.ProbeCpuid(none);
    // Leaf 0 itself gives the vendor even when it is the highest leaf, but the family needs leaf
    // 1.
    EXPECT_EQ(info0.m_strVendor, "GenuineIntel");
    EXPECT_EQ(info0.m_nFamily, 0);
    EXPECT_EQ(none.QueryCount(1), 0);
}

TEST(ProbeCpuid, HighestExtendedLeafLimitsWhatIsRead)
{
    struct Case {
        std::uint32_t maxExt;
        std::uint32_t extFeatures;
        const char* brand;
        std::uint32_t l1Ecx, l2Ecx, power;
    };
    // Each row raises the limit and may unlock one more result. The brand needs all of 0x80000002
    // to 0x80000004, so it appears at 0x80000004, and 0x80000008 adds nothing to the fields
    // compared here.
    const Case cases[] = {
        { 0x00000002, 0, "", 0, 0, 0 }, // no extended leaves: a value below 0x80000000
        { 0x80000000, 0, "", 0, 0, 0 },
        { 0x80000001, 0xC0400000, "", 0, 0, 0 },
        { 0x80000004, 0xC0400000, "Brand", 0, 0, 0 },
        { 0x80000005, 0xC0400000, "Brand", 0x53, 0, 0 },
        { 0x80000006, 0xC0400000, "Brand", 0x53, 0x63, 0 },
        { 0x80000007, 0xC0400000, "Brand", 0x53, 0x63, 0x06 },
        { 0x80000008, 0xC0400000, "Brand", 0x53, 0x63, 0x06 },
    };
    for (const Case& c : cases) {
        CRecordedCpuidSource source = FullSource(1, c.maxExt);
        CSystemInfo info;
        info.ProbeCpuid(source);
        SCOPED_TRACE(::testing::Message() << std::hex << c.maxExt);
        EXPECT_EQ(info.m_dwMaxExtLeaf, c.maxExt);
        EXPECT_EQ(info.m_dwExtFeatures, c.extFeatures);
        EXPECT_EQ(info.m_strBrand, c.brand);
        EXPECT_EQ(info.m_dwExtL1Info[2], c.l1Ecx);
        EXPECT_EQ(info.m_dwExtL2Info[2], c.l2Ecx);
        EXPECT_EQ(info.m_dwPowerFlags, c.power);
    }
}

TEST(ProbeCpuid, ExtendedLeavesAreStoredWhole)
{
    CRecordedCpuidSource source = FullSource(1, 0x80000007);
    CSystemInfo info;
    info.ProbeCpuid(source);
    // Index 2, the ECX word, is compared in the test of the limits above. These are the other
    // three.
    EXPECT_EQ(info.m_dwExtL1Info[0], 0x51u);
    EXPECT_EQ(info.m_dwExtL1Info[1], 0x52u);
    EXPECT_EQ(info.m_dwExtL1Info[3], 0x54u);
    EXPECT_EQ(info.m_dwExtL2Info[0], 0x61u);
    EXPECT_EQ(info.m_dwExtL2Info[1], 0x62u);
    EXPECT_EQ(info.m_dwExtL2Info[3], 0x64u);
}

TEST(ProbeCpuid, BrandTextEndsAtNulOrAfter48BytesAndIsTrimmed)
{
    const std::string s47(47, 'x');
    // The last character differs from the rest, so losing the 48th byte or repeating its neighbour
    // would show.
    const std::string s48 = std::string(47, 'y') + "z";
    struct Case {
        std::string raw;
        std::string expected;
    };
    // Trimming works on both ends and covers tab, CR, LF, VT and FF as well as spaces, while inner
    // spaces stay. The "Left" case passes its length of 10 so that the text after the NUL reaches
    // the registers and must be cut by the probe.
    const Case cases[] = {
        { s47, s47 }, // 47 characters and a NUL
        { s48, s48 }, // 48 characters, no NUL at all
        { "   Intel(R) Pentium(R) 4 CPU 2.40GHz", "Intel(R) Pentium(R) 4 CPU 2.40GHz" },
        { "AMD Ryzen\t \r\n\v\f", "AMD Ryzen" },
        { std::string("Left\0Right", 10), "Left" },
        { std::string(48, ' '), "" },
    };
    for (const Case& c : cases) {
        CRecordedCpuidSource source;
        source.SetLeaf(0, VendorLeaf(1, "GenuineIntel"));
        // This is the lowest limit that covers all three brand leaves.
        source.SetLeaf(0x80000000, { 0x80000004, 0, 0, 0 });
        SetBrandLeaves(source, c.raw);
        CSystemInfo info;
        info.ProbeCpuid(source);
        EXPECT_EQ(info.m_strBrand, c.expected);
    }
}

TEST(ProbeCpuid, VendorTextIsTrimmed)
{
    CRecordedCpuidSource source;
    // The name fills all twelve bytes, so there is no NUL to end it, and only the last space may
    // go.
    source.SetLeaf(0, VendorLeaf(1, "UMC UMC UMC "));
    CSystemInfo info;
    info.ProbeCpuid(source);
    EXPECT_EQ(info.m_strVendor, "UMC UMC UMC");
}

TEST(ProbeCpuid, WithoutCpuidNothingIsReadOrChanged)
{
    CRecordedCpuidSource source = FullSource(2, 0x80000008);
    // The leaves stay recorded, so anything the probe read in spite of this flag would be visible.
    source.m_bCpuidExecutes = false;
    CSystemInfo info;
    EXPECT_EQ(info.IsCpuidSupported(source), 0);
    info.ProbeCpuid(source);
    ExpectNoCpuidFields(info);
    EXPECT_EQ(source.QueryCount(0), 0);
}

TEST(IsSseEnabled, NeedsTheFlagAndAnInstructionThatExecutes)
{
    struct Case {
        std::uint32_t features;
        bool bExecutes;
        int expected;
    };
    // The second row sets all flags except SSE, which catches a test for any nonzero value or for
    // a wrong bit.
    const Case cases[] = {
        { 0, true, 0 },
        { ~kSse, true, 0 },
        { kSse, false, 0 }, // the processor has SSE, the operating system has not enabled it
        { kSse, true, 1 },
    };
    for (const Case& c : cases) {
        CRecordedCpuidSource source;
        source.m_bSseExecutes = c.bExecutes;
        CSystemInfo info;
        // The flag word is set directly, so the check depends on this field and the source, not on
        // an earlier probe.
        info.m_dwFeatures = c.features;
        EXPECT_EQ(info.IsSseEnabled(source), c.expected) << std::hex << c.features << " " << c.bExecutes;
    }
}

TEST(ClassifyWithoutCpuid, FlagsTestsTellThe386The486AndCyrixApart)
{
    struct Case {
        bool bAlignmentCheckToggles;
        std::uint8_t byDivisionFlags;
        const char* maker;
        const char* name;
        int nL1DataKB;
    };
    // An alignment-check flag that cannot be toggled decides for the 386 first: the first row has
    // the same division flags as the Cyrix row. After that, 0x02 means that the division left the
    // flags alone, which marks a Cyrix, and any difference, even the single carry bit in 0x03,
    // gives "486?".
    const Case cases[] = {
        { false, 0x02, "", "386?", 0 }, // the 386 stops before the division test
        { false, 0x16, "", "386?", 0 },
        { true, 0x16, "", "486?", 8 },
        { true, 0x03, "", "486?", 8 }, // only the carry changed
        { true, 0x02, "Cyrix", "", 0 },
    };
    for (const Case& c : cases) {
        CRecordedCpuidSource source;
        source.m_bCpuidExecutes = false;
        source.m_bAlignmentCheckToggles = c.bAlignmentCheckToggles;
        source.m_byDivisionFlags = c.byDivisionFlags;
        CSystemInfo info;
        info.ClassifyWithoutCpuid(source);
        SCOPED_TRACE(::testing::Message() << c.bAlignmentCheckToggles << " " << int(c.byDivisionFlags));
        EXPECT_EQ(info.m_strMaker, c.maker);
        EXPECT_EQ(info.m_strName, c.name);
        EXPECT_EQ(info.m_nL1DataKB, c.nL1DataKB);
        // Only a size is assumed for the 486. The associativity stays unknown at zero.
        EXPECT_EQ(info.m_nL1DataWays, 0);
        ExpectNoCpuidFields(info);
    }
}

// Without CPUID the whole identification is the classification: no leaf is read, so a recorded
// Pentium III behind a missing instruction shows nothing of itself.
TEST(IdentifyProcessorOf, WithoutCpuidOnlyClassifies)
{
    CRecordedCpuidSource source = FullSource(2, 0x80000008);
    source.m_bCpuidExecutes = false;
    const CSystemInfo info = IdentifyProcessorOf(source);
    // The source's default flag answers lead to this name, since the test sets only the CPUID
    // switch.
    EXPECT_EQ(info.m_strName, "486?");
    EXPECT_EQ(info.m_nL1DataKB, 8);
    EXPECT_EQ(info.m_strMaker, "");
    ExpectNoCpuidFields(info);
    EXPECT_EQ(source.QueryCount(0), 0);
    // Leaf 4 describes caches outside the probe's own leaves, so this shows that the later cache
    // step is skipped too.
    EXPECT_EQ(source.QueryCount(4, 0), 0);
}

} // namespace
} // namespace ravelin
