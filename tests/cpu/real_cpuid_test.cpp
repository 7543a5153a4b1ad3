#include <gtest/gtest.h>

#include "cpu/processor_identification.h"
#include "platform/cpuid_source.h"

namespace ravelin {
namespace {

// Only what holds on every x86-64 processor is asserted; the rest is compared with the raw
// instruction's own answer.
std::string RawVendor(const CpuidRegisters& leaf0)
{
    std::string vendor;
    for (std::uint32_t word : { leaf0.ebx, leaf0.edx, leaf0.ecx })
        for (int b = 0; b < 4; ++b)
            vendor += static_cast<char>((word >> (8 * b)) & 0xFF);
    return vendor.substr(0, vendor.find('\0'));
}

TEST(ThisMachine, IdentificationAgreesWithTheInstruction)
{
    ICpuidSource& cpuid = SystemCpuidSource();
    const CpuidRegisters leaf0 = cpuid.Query(0);
    const CpuidRegisters leaf1 = cpuid.Query(1);
    const CSystemInfo info = IdentifyThisProcessor();

    EXPECT_EQ(info.IsCpuidSupported(), 1);
    EXPECT_FALSE(info.m_strVendor.empty());
    EXPECT_EQ(info.m_strVendor, RawVendor(leaf0));
    EXPECT_EQ(info.m_dwMaxLeaf, leaf0.eax);
    EXPECT_GE(info.m_dwMaxLeaf, 1u);
    EXPECT_EQ(info.m_nFamily, static_cast<int>((leaf1.eax >> 8) & 0xF));
    EXPECT_EQ(info.m_nModel, static_cast<int>((leaf1.eax >> 4) & 0xF));
    EXPECT_EQ(info.m_dwFeatures, leaf1.edx);
    // x86-64 requires the FPU, TSC, MMX, SSE and SSE2, and its operating systems enable SSE.
    for (int bit : { 0, 4, 23, 25, 26 })
        EXPECT_TRUE(info.m_dwFeatures & (1u << bit)) << "feature bit " << bit;
    EXPECT_EQ(info.IsSseEnabled(), 1);
    EXPECT_GE(info.m_dwMaxExtLeaf, 0x80000001u);
    if (info.m_strVendor == "GenuineIntel" || info.m_strVendor == "AuthenticAMD") {
        EXPECT_FALSE(info.m_strMaker.empty());
    }
}

TEST(ThisMachine, FlagsTestsSeeA486OrLater)
{
    ICpuidSource& cpuid = SystemCpuidSource();
    const AlignmentCheckReadings first = cpuid.ToggleAlignmentCheck();
    EXPECT_EQ(first.dwAfter, first.dwBefore ^ 0x40000u);
    // The flags as first read were written back: a second test starts from the same state.
    const AlignmentCheckReadings second = cpuid.ToggleAlignmentCheck();
    EXPECT_EQ(second.dwBefore & 0x40000u, first.dwBefore & 0x40000u);

    const std::uint8_t image = cpuid.DivisionFlagsImage();
    EXPECT_EQ(image & 0x2A, 0x02) << int(image); // bit 1 always set, bits 3 and 5 always clear
}

} // namespace
} // namespace ravelin
