/*
 * Runs CSystemInfo's Cyrix identification against a fake hardware layer and checks which fields of
 * the record change. A test puts a register value into the fake, fills a record, makes the call
 * and compares the fields. Name, code name and multiplier keep their old value where the register
 * value has nothing for them, while an empty L1 data cache gets a default. Reading the register
 * takes a whole driver cycle, and when the driver cannot be opened the record must stay as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cpu/fake_hw_access.h"
#include "cpu/system_info.h"

namespace ravelin {
namespace {

using ::testing::ElementsAre;
using testing::FakeHardwareAccess;

// One run of IdentifyCyrix: the record before the call, the register value the fake port returns,
// and the record expected after it. The test without a driver uses the same rows but compares with
// the "before" half.
struct Case {
    const char* pszTitle;
    std::uint32_t dwRegister;
    // The record before.
    const char* pszVendor;
    const char* pszName;
    // Zero stands for a cache not yet known. It becomes 8 KB with 4 ways unless the part found has
    // its own size, as the MediaGX has with 16 KB. A known size is not replaced by that default:
    // under 0xFF, 32 KB with 8 ways stays.
    int nL1KB;
    int nL1Ways;
    // The record after.
    const char* pszExpectedName;
    const char* pszExpectedCode;
    // The ratios are whole or half numbers, which a float holds exactly, so the tests compare with
    // EXPECT_EQ and need no tolerance.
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

// Leaves the code name and multiplier at their defaults, empty and 0, which is what a row expects
// back when its register value carries neither.
CSystemInfo MakeRecord(const Case& c)
{
    CSystemInfo info;
    info.m_strVendor = c.pszVendor;
    info.m_strMaker = "Cyrix";
    // A row with no vendor string stands for a processor without CPUID, so it has no family
    // either.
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
        // The driver's service was registered just for this read and must be gone again when the
        // call returns.
        EXPECT_FALSE(hardware.m_bRegistered);
    }
}

TEST(CyrixIdentify, TableHoldsEveryDeviceIdentification)
{
    struct Row {
        std::uint32_t dwRegister;
        const char* pszName; // nullptr: unchanged
        const char* pszCode;
        float fRatio; // 0: unchanged
    };
    // Values with the same part and ratio stand together, so the order is not numeric: 0x28 and
    // 0x2A both give 5x86 at 1, 0x29 and 0x2B give it at 2.
    const Row rows[] = {
        { 0x00, "Cx486 SLC", nullptr, 0 },
        { 0x01, "Cx486 DLC", nullptr, 0 },
        { 0x02, "Cx486 SLC2", nullptr, 2 },
        { 0x03, "Cx486 DLC2", nullptr, 2 },
        { 0x04, "Cx486SRx", nullptr, 0 },
        { 0x05, "Cx486DRx", nullptr, 0 },
        { 0x06, "Cx486SRx2", nullptr, 2 },
        { 0x07, "Cx486DRx2", nullptr, 2 },
        { 0x10, "Cx486S", nullptr, 0 },
        { 0x11, "Cx486S2", nullptr, 2 },
        { 0x12, "Cx486Se", nullptr, 0 },
        { 0x13, "Cx486S2e", nullptr, 2 },
        { 0x1A, "Cx486DX", nullptr, 0 },
        { 0x1B, "Cx486DX2", nullptr, 2 },
        { 0x1F, "Cx486DX4", nullptr, 3 },
        { 0x28, "5x86", nullptr, 1 },
        { 0x2A, "5x86", nullptr, 1 },
        { 0x29, "5x86", nullptr, 2 },
        { 0x2B, "5x86", nullptr, 2 },
        { 0x2D, "5x86", nullptr, 3 },
        { 0x2F, "5x86", nullptr, 3 },
        { 0x2C, "5x86", nullptr, 4 },
        { 0x2E, "5x86", nullptr, 4 },
        { 0x30, "6x86", "M1", 1 },
        { 0x32, "6x86", "M1", 1 },
        { 0x31, "6x86", "M1", 2 },
        { 0x33, "6x86", "M1", 2 },
        { 0x35, "6x86", "M1", 3 },
        { 0x37, "6x86", "M1", 3 },
        { 0x34, "6x86", "M1", 4 },
        { 0x36, "6x86", "M1", 4 },
        { 0x41, "MediaGX", nullptr, 3 },
        { 0x40, "MediaGX", nullptr, 4 },
        { 0x42, "MediaGX", nullptr, 4 },
        { 0x46, "MediaGX", nullptr, 4 },
        { 0x47, "MediaGX", nullptr, 5 },
        { 0x43, "MediaGX", nullptr, 6 },
        { 0x44, "MediaGX", nullptr, 7 },
        { 0x45, "MediaGX", nullptr, 8 },
        { 0x50, "6x86MX", "M2", 1 },
        { 0x58, "6x86MX", "M2", 1 },
        { 0x51, "6x86MX", "M2", 2 },
        { 0x59, "6x86MX", "M2", 2 },
        { 0x52, "6x86MX", "M2", 2.5f },
        { 0x5A, "6x86MX", "M2", 2.5f },
        { 0x53, "6x86MX", "M2", 3 },
        { 0x5B, "6x86MX", "M2", 3 },
        { 0x54, "6x86MX", "M2", 3.5f },
        { 0x5C, "6x86MX", "M2", 3.5f },
        { 0x55, "6x86MX", "M2", 4 },
        { 0x5D, "6x86MX", "M2", 4 },
        { 0x56, "6x86MX", "M2", 4.5f },
        { 0x5E, "6x86MX", "M2", 4.5f },
        { 0x57, "6x86MX", "M2", 5 },
        { 0x5F, "6x86MX", "M2", 5 },
        { 0x84, nullptr, nullptr, 2.5f },
        { 0x81, nullptr, nullptr, 3 },
        { 0x85, nullptr, nullptr, 3.5f },
        { 0x82, nullptr, nullptr, 4 },
        { 0x86, nullptr, nullptr, 4.5f },
        { 0x83, nullptr, nullptr, 5 },
        { 0x87, nullptr, nullptr, 5.5f },
        { 0x88, nullptr, nullptr, 6 },
        { 0x8A, nullptr, nullptr, 6.5f },
        { 0x89, nullptr, nullptr, 7 },
        { 0x8B, nullptr, nullptr, 7.5f },
        // Gaps between the rows change nothing.
        { 0x08, nullptr, nullptr, 0 },
        { 0x14, nullptr, nullptr, 0 },
        { 0x38, nullptr, nullptr, 0 },
        { 0x48, nullptr, nullptr, 0 },
        { 0x60, nullptr, nullptr, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "register 0x" << std::hex << row.dwRegister);
        FakeHardwareAccess hardware;
        hardware.m_dwPortValue = row.dwRegister;
        CSystemInfo info;
        info.m_strVendor = "CyrixInstead";
        // None of these three start values occurs in the rows, so a field left alone can be told
        // from one that was written. For 0x88 the name and code stay and the multiplier goes from
        // 9 to 6; for 0x00 the name changes and the 9 stays.
        info.m_strName = "Name";
        info.m_strCodeName = "Code";
        info.m_fMultiplier = 9.0f;
        info.IdentifyCyrix(hardware);
        EXPECT_EQ(info.m_strName, row.pszName != nullptr ? row.pszName : "Name");
        EXPECT_EQ(info.m_strCodeName, row.pszCode != nullptr ? row.pszCode : "Code");
        EXPECT_EQ(info.m_fMultiplier, row.fRatio != 0 ? row.fRatio : 9.0f);
    }
}

TEST(CyrixIdentify, SendsOnePortRequestForConfigurationRegisterFE)
{
    FakeHardwareAccess hardware;
    hardware.m_dwPortValue = 0x31;
    CSystemInfo info;
    // The vendor string stays empty: the maker alone is enough for DetectMultiplier to take the
    // Cyrix path.
    info.m_strMaker = "Cyrix";
    info.DetectMultiplier(hardware);
    // The write of 0xFE to port 0x22 and the read of port 0x23 travel in one request, in that
    // order, because the data port answers for the index written last.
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
        // With a driver, a row such as 0x1B ends at 8 KB and 4 ways. Here its zeros stay, so the
        // default must not be filled in before the register was read.
        EXPECT_EQ(info.m_nL1DataKB, c.nL1KB);
        EXPECT_EQ(info.m_nL1DataWays, c.nL1Ways);
        EXPECT_EQ(hardware.CountCalls("PortIo"), 0);
    }
}

} // namespace
} // namespace ravelin
