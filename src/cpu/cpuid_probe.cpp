/*
 * Fills the identification fields of CSystemInfo from CPUID answers, or from flag behaviour when
 * ClassifyWithoutCpuid is called. Each operation comes as a pair: the form without arguments
 * passes SystemCpuidSource() to the form that takes an ICpuidSource, so a different source can
 * supply the answers. ProbeCpuid asks for the highest basic and extended leaf first and queries
 * further leaves only within those limits; fields it doesn't reach keep their values. IsSseEnabled
 * relies on the feature word that ProbeCpuid stores, so the probe has to come first.
 */
#include <string_view>

#include "cpu/cpu_features.h"
#include "cpu/system_info.h"
#include "platform/cpuid_source.h"
#include "platform/visible_text.h"

namespace ravelin {
namespace {

std::string TrimWhiteSpace(std::string_view text)
{
    constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
    std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    // This search can't fail, since the first one has already found a character that is not white
    // space.
    std::size_t last = text.find_last_not_of(kWhiteSpace);
    return std::string(text.substr(first, last - first + 1));
}

// Register bytes lowest first, as the processor lays them out in memory; the text ends at the
// first NUL byte.
std::string TextOfRegisters(const std::uint32_t* words, std::size_t count)
{
    // Room for twelve words, the length of the brand text; count must not exceed 12.
    char bytes[48] = {};
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<char>((words[i] >> (8 * b)) & 0xFF);
    std::size_t length = 0;
    // The bound matters for a text that fills its registers with no NUL, such as the 12 characters
    // of "GenuineIntel".
    while (length < count * 4 && bytes[length] != '\0')
        ++length;
    return VisibleText(TrimWhiteSpace(std::string_view(bytes, length)));
}

// Takes count bits starting at bit low; count must stay below 32 for the shift. With 0x000306A9,
// Bits(word, 8, 4) gives family 6, Bits(word, 4, 4) gives model 10 and Bits(word, 16, 4) gives
// extended model 3.
int Bits(std::uint32_t word, int low, int count)
{
    return static_cast<int>((word >> low) & ((1u << count) - 1));
}

} // namespace

int CSystemInfo::IsCpuidSupported() const
{
    return IsCpuidSupported(SystemCpuidSource());
}

int CSystemInfo::IsCpuidSupported(ICpuidSource& cpuid) const
{
    return cpuid.CpuidExecutes() ? 1 : 0;
}

void CSystemInfo::ProbeCpuid()
{
    ProbeCpuid(SystemCpuidSource());
}

void CSystemInfo::ProbeCpuid(ICpuidSource& cpuid)
{
    if (!IsCpuidSupported(cpuid))
        return;

    CpuidRegisters leaf0 = cpuid.Query(0);
    // Early Pentiums answer leaf 0 with their signature instead of the highest leaf.
    if ((leaf0.eax & ~0xFFu) == 0x500) {
        // A signature of 0x525, for example, gives model 2 and stepping 5. No further leaf is
        // asked for, because the highest leaf is unknown.
        m_strVendor = "GenuineIntel";
        m_nFamily = 5;
        m_nModel = Bits(leaf0.eax, 4, 4);
        m_nStepping = Bits(leaf0.eax, 0, 4);
        // Bit 0 of the feature word stands for the floating-point unit.
        m_dwFeatures = 1;
        return;
    }
    m_dwMaxLeaf = leaf0.eax;
    // The vendor text runs through EBX, EDX, ECX, not in register order: "Genu", "ineI", "ntel".
    const std::uint32_t vendorWords[3] = { leaf0.ebx, leaf0.edx, leaf0.ecx };
    m_strVendor = TextOfRegisters(vendorWords, 3);

    if (m_dwMaxLeaf >= 1) {
        CpuidRegisters leaf1 = cpuid.Query(1);
        // The extended family and model are kept apart from the four-bit fields and not added in,
        // so code that reads m_nFamily or m_nModel alone sees the base values.
        m_nFamilyEx = Bits(leaf1.eax, 20, 8);
        m_nModelEx = Bits(leaf1.eax, 16, 4);
        m_nType = Bits(leaf1.eax, 12, 2);
        m_nFamily = Bits(leaf1.eax, 8, 4);
        m_nModel = Bits(leaf1.eax, 4, 4);
        m_nStepping = Bits(leaf1.eax, 0, 4);
        m_dwFeatures = leaf1.edx;
        m_nBrandId = Bits(leaf1.ebx, 0, 4);
        m_nLogicalCount = Bits(leaf1.ebx, 16, 8);
    }
    if (m_dwMaxLeaf >= 2) {
        CpuidRegisters leaf2 = cpuid.Query(2);
        // The descriptors are stored as raw register words; nothing is decoded here.
        m_dwCacheDesc[0] = leaf2.eax;
        m_dwCacheDesc[1] = leaf2.ebx;
        m_dwCacheDesc[2] = leaf2.ecx;
        m_dwCacheDesc[3] = leaf2.edx;
    }

    // Processors without extended leaves return something below 0x80000000 here.
    m_dwMaxExtLeaf = cpuid.Query(0x80000000).eax;
    // The comparison is unsigned, so an answer below 0x80000000 fails this test and the later
    // ones, and the extended fields stay untouched.
    if (m_dwMaxExtLeaf >= 0x80000001)
        m_dwExtFeatures = cpuid.Query(0x80000001).edx;
    if (m_dwMaxExtLeaf >= 0x80000004) {
        // Leaves 0x80000002 to 0x80000004 give 16 bytes each, 48 in all. The text continues from
        // one leaf to the next, so it is converted only after all three are in place.
        std::uint32_t brandWords[12] = {};
        for (std::uint32_t i = 0; i < 3; ++i) {
            CpuidRegisters part = cpuid.Query(0x80000002 + i);
            brandWords[i * 4 + 0] = part.eax;
            brandWords[i * 4 + 1] = part.ebx;
            brandWords[i * 4 + 2] = part.ecx;
            brandWords[i * 4 + 3] = part.edx;
        }
        m_strBrand = TextOfRegisters(brandWords, 12);
    }
    if (m_dwMaxExtLeaf >= 0x80000005) {
        CpuidRegisters leaf = cpuid.Query(0x80000005);
        m_dwExtL1Info[0] = leaf.eax;
        m_dwExtL1Info[1] = leaf.ebx;
        m_dwExtL1Info[2] = leaf.ecx;
        m_dwExtL1Info[3] = leaf.edx;
    }
    if (m_dwMaxExtLeaf >= 0x80000006) {
        CpuidRegisters leaf = cpuid.Query(0x80000006);
        m_dwExtL2Info[0] = leaf.eax;
        m_dwExtL2Info[1] = leaf.ebx;
        m_dwExtL2Info[2] = leaf.ecx;
        m_dwExtL2Info[3] = leaf.edx;
    }
    if (m_dwMaxExtLeaf >= 0x80000007)
        m_dwPowerFlags = cpuid.Query(0x80000007).edx;
}

int CSystemInfo::IsSseEnabled() const
{
    return IsSseEnabled(SystemCpuidSource());
}

int CSystemInfo::IsSseEnabled(ICpuidSource& cpuid) const
{
    // Without the flag the SSE trial is not run at all.
    if ((m_dwFeatures & kFeatureSse) == 0)
        return 0;
    // The flag says the processor has SSE; a fault says the operating system has not enabled it.
    return cpuid.SseExecutes() ? 1 : 0;
}

void CSystemInfo::ClassifyWithoutCpuid()
{
    ClassifyWithoutCpuid(SystemCpuidSource());
}

void CSystemInfo::ClassifyWithoutCpuid(ICpuidSource& cpuid)
{
    // A 386 cannot change the alignment-check flag.
    AlignmentCheckReadings readings = cpuid.ToggleAlignmentCheck();
    // Equal readings mean that the toggle had no effect.
    if (readings.dwAfter == readings.dwBefore) {
        m_strName = "386?";
        return;
    }
    // Cyrix 486-class parts leave the flags alone on a division; others change them.
    if (cpuid.DivisionFlagsImage() == kDivisionFlagsUntouched) {
        // Only the maker is set here; the name and cache size stay as they were.
        m_strMaker = "Cyrix";
    } else {
        m_strName = "486?";
        m_nL1DataKB = 8;
    }
}

} // namespace ravelin
