#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cpu/fake_hw_access.h"
#include "cpu/system_info.h"

namespace ravelin {
namespace {

using ::testing::ElementsAre;
using testing::FakeHardwareAccess;

struct Case {
    const char* pszTitle;
    std::uint32_t dwRegister;
    // The record before.
    const char* pszVendor;
    const char* pszName;
    int nL1KB;
    int nL1Ways;
    // The record after.
    const char* pszExpectedName;
    const char* pszExpectedCode;
    float fExpectedRatio;
    int nExpectedL1KB;
    int nExpectedL1Ways;
};

const Case kCases[] = {
    { "6x86 with CPUID", 0x31, "CyrixInstead", "6x86", 16, 2, "6x86", "M1", 2.0f, 16, 4 },
    { "486 without CPUID", 0x1B, "", "", 0, 0, "Cx486DX2", "", 2.0f, 8, 4 },
    { "MediaGX", 0x43, "CyrixInstead", "MediaGX", 0, 0, "MediaGX", "", 6.0f, 16, 4 },
    { "6x86MX with its naming kept", 0x88, "CyrixInstead", "6x86MX / M II", 64, 4, "6x86MX / M II", "", 6.0f, 64, 4 },
    { "6x86MX", 0x5A, "CyrixInstead", "", 0, 0, "6x86MX", "M2", 2.5f, 64, 4 },
    { "5x86", 0x2E, "", "", 0, 0, "5x86", "", 4.0f, 16, 4 },
    { "486 without a ratio", 0x00, "", "", 0, 0, "Cx486 SLC", "", 0.0f, 8, 4 },
    { "DX4", 0x1F, "", "", 0, 0, "Cx486DX4", "", 3.0f, 8, 4 },
    { "ratio only", 0x8B, "CyrixInstead", "", 0, 0, "", "", 7.5f, 8, 4 },
    { "not in the table", 0x80, "", "", 0, 0, "", "", 0.0f, 8, 4 },
    { "above the table", 0x8C, "", "", 0, 0, "", "", 0.0f, 8, 4 },
    { "unknown with a known L1", 0xFF, "CyrixInstead", "", 32, 8, "", "", 0.0f, 32, 8 },
};

CSystemInfo MakeRecord(const Case& c)
{
    CSystemInfo info;
    info.m_strVendor = c.pszVendor;
    info.m_strMaker = "Cyrix";
    info.m_nFamily = c.pszVendor[0] != '\0' ? 5 : 0;
    info.m_strName = c.pszName;
    info.m_nL1DataKB = c.nL1KB;
    info.m_nL1DataWays = c.nL1Ways;
    return info;
}

TEST(CyrixIdentify, NamesThePartFromItsDeviceIdentificationRegister)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszTitle);
        FakeHardwareAccess hardware;
        hardware.m_dwPortValue = c.dwRegister;
        CSystemInfo info = MakeRecord(c);
        info.IdentifyCyrix(hardware);
        EXPECT_EQ(info.m_strName, c.pszExpectedName);
        EXPECT_EQ(info.m_strCodeName, c.pszExpectedCode);
        EXPECT_EQ(info.m_fMultiplier, c.fExpectedRatio);
        EXPECT_EQ(info.m_nL1DataKB, c.nExpectedL1KB);
        EXPECT_EQ(info.m_nL1DataWays, c.nExpectedL1Ways);
        EXPECT_EQ(info.m_strMaker, "Cyrix");
        EXPECT_FALSE(hardware.m_bRegistered);
    }
}

TEST(CyrixIdentify, SendsOnePortRequestForConfigurationRegisterFE)
{
    FakeHardwareAccess hardware;
    hardware.m_dwPortValue = 0x31;
    CSystemInfo info;
    info.m_strMaker = "Cyrix";
    info.DetectMultiplier(hardware);
    EXPECT_THAT(hardware.m_portRequest, ElementsAre(8u, 7u, 0x22u, 1u, 0xFEu, 6u, 0x23u, 1u, 9u, 0u));
    EXPECT_EQ(hardware.CountCalls("PortIo"), 1);
    EXPECT_EQ(info.m_strName, "6x86");
}

TEST(CyrixIdentify, WithoutTheDriverNothingChangesNotEvenTheL1Cache)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszTitle);
        FakeHardwareAccess hardware;
        hardware.m_bDeviceOpens = false;
        hardware.m_dwPortValue = c.dwRegister;
        CSystemInfo info = MakeRecord(c);
        info.IdentifyCyrix(hardware);
        EXPECT_EQ(info.m_strName, c.pszName);
        EXPECT_EQ(info.m_strCodeName, "");
        EXPECT_EQ(info.m_fMultiplier, 0.0f);
        EXPECT_EQ(info.m_nL1DataKB, c.nL1KB);
        EXPECT_EQ(info.m_nL1DataWays, c.nL1Ways);
        EXPECT_EQ(hardware.CountCalls("PortIo"), 0);
    }
}

} // namespace
} // namespace ravelin
