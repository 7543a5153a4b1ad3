/*
 * Checks which reader the multiplier detection picks for a processor, and that the driver it needs
 * is removed again. One shared list of processors drives the tests: a record is built from a row,
 * detection runs against a fake driver that logs its calls, and the logged reads are compared with
 * those the row names. The same list is run again with the driver made to fail, and once more to
 * check the clean-up after a normal read. Decoded ratios are not checked here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu/fake_hw_access.h"
#include "cpu/system_info.h"

namespace ravelin {
namespace {

using testing::FakeHardwareAccess;

// One row of the dispatch list: what identifies the processor and what detection should read for
// it. An empty register list means that no reader applies and the hardware must not be touched.
struct Processor {
    const char* pszVendor;
    const char* pszMaker;
    int nFamily;
    int nModel;
    int nStepping;
    int nFamilyEx;
    int nModelEx;
    // The registers the chosen reader reads, in order; a port request is 0xFFFFFFFF.
    std::vector<std::uint32_t> registers;
};

// Shares a list with register numbers, so it must differ from every register the rows use.
constexpr std::uint32_t kPort = 0xFFFFFFFF;

CSystemInfo MakeRecord(const Processor& p)
{
    CSystemInfo info;
    info.m_strVendor = p.pszVendor;
    info.m_strMaker = p.pszMaker;
    info.m_nFamily = p.nFamily;
    info.m_nModel = p.nModel;
    info.m_nStepping = p.nStepping;
    info.m_nFamilyEx = p.nFamilyEx;
    info.m_nModelEx = p.nModelEx;
    info.m_strName = "Name";
    info.m_strCodeName = "Code";
    // The tests below expect this same 7.5 for an unchanged record, so the values have to be
    // changed together.
    info.m_fMultiplier = 7.5f;
    return info;
}

std::vector<std::uint32_t> RegistersRead(const FakeHardwareAccess& hardware)
{
    // The copy keeps the order of the reads. A port request is added once at the end, however many
    // port calls were made, so its place among the register reads is not checked.
    std::vector<std::uint32_t> registers = hardware.m_msrReads;
    if (hardware.CountCalls("PortIo") > 0)
        registers.push_back(kPort);
    return registers;
}

const std::vector<Processor>& Processors()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    // Rows often sit on both sides of a limit: Intel family 6 model 3 reads 0x2A alone at stepping
    // 2 and also 0x17 at stepping 3. The maker counts as well as the vendor: an empty vendor with
    // maker "Cyrix" still leads to the port.
    static const std::vector<Processor> processors = {
        { "GenuineIntel", "Intel", 5, 2, 5, 0, 0, {} },
        // Family 6 with extended model 0, every model: the power-on ratio code, and the platform
        // from model 3 stepping 3 on.
        { "GenuineIntel", "Intel", 6, 0, 0, 0, 0, { 0x2A } },
        { "GenuineIntel", "Intel", 6, 1, 9, 0, 0, { 0x2A } },
        { "GenuineIntel", "Intel", 6, 2, 0, 0, 0, { 0x2A } },
        { "GenuineIntel", "Intel", 6, 3, 2, 0, 0, { 0x2A } },
        { "GenuineIntel", "Intel", 6, 3, 3, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 4, 0, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 5, 2, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 6, 5, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 7, 3, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 8, 3, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 9, 5, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 10, 1, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 11, 1, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 12, 0, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 13, 6, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 14, 8, 0, 0, { 0x2A, 0x17 } },
        { "GenuineIntel", "Intel", 6, 15, 11, 0, 0, { 0x2A, 0x17 } },
        // From extended model 1 on: the maximum non-turbo ratio.
        { "GenuineIntel", "Intel", 6, 7, 6, 0, 1, { 0xCE } },
        { "GenuineIntel", "Intel", 6, 10, 5, 0, 1, { 0xCE } },
        { "GenuineIntel", "Intel", 6, 7, 1, 0, 9, { 0xCE } },
        { "GenuineIntel", "Intel", 15, 0, 10, 0, 0, { 0x2A } },
        { "GenuineIntel", "Intel", 15, 1, 2, 0, 0, { 0x2A } },
        { "GenuineIntel", "Intel", 15, 2, 9, 0, 0, { 0x2C } },
        { "GenuineIntel", "Intel", 15, 6, 5, 0, 0, { 0x2C } },
        { "GenuineIntel", "Intel", 15, 0, 0, 1, 0, {} },
        { "AuthenticAMD", "AMD", 5, 8, 7, 0, 0, {} },
        { "AuthenticAMD", "AMD", 5, 8, 8, 0, 0, { 0xC0000087 } },
        { "AuthenticAMD", "AMD", 5, 9, 0, 0, 0, { 0xC0000087 } },
        { "AuthenticAMD", "AMD", 5, 6, 0, 0, 0, {} },
        { "AuthenticAMD", "AMD", 6, 4, 2, 0, 0, { 0xC0010015 } },
        { "AuthenticAMD", "AMD", 15, 4, 0, 0, 0, {} },
        { "AuthenticAMD", "AMD", 15, 1, 0, 7, 0, {} },
        { "AuthenticAMD", "AMD", 15, 1, 2, 8, 0, { 0xC0010064 } },
        { "AuthenticAMD", "AMD", 15, 1, 1, 10, 2, { 0xC0010064 } },
        { "AuthenticAMD", "AMD", 15, 4, 0, 11, 4, { 0xC0010064 } },
        { "CentaurHauls", "IDT", 5, 4, 0, 0, 0, {} },
        { "CentaurHauls", "IDT", 5, 8, 6, 0, 0, { 0x10A } },
        { "CentaurHauls", "IDT", 5, 8, 7, 0, 0, { 0x10A, 0x147 } },
        { "CentaurHauls", "IDT", 5, 9, 0, 0, 0, { 0x10A, 0x147 } },
        { "CentaurHauls", "VIA", 6, 0, 0, 0, 0, { 0x2A } },
        { "CentaurHauls", "VIA", 6, 1, 0, 0, 0, { 0x2A } },
        { "CentaurHauls", "VIA", 6, 2, 0, 0, 0, { 0x2A } },
        { "CentaurHauls", "VIA", 6, 3, 0, 0, 0, { 0x2A } },
        { "CentaurHauls", "VIA", 6, 4, 0, 0, 0, { 0x2A } },
        { "CentaurHauls", "VIA", 6, 5, 0, 0, 0, { 0x2A } },
        { "CentaurHauls", "VIA", 6, 6, 0, 0, 0, { 0x2A } },
        { "CentaurHauls", "VIA", 6, 7, 3, 0, 0, { 0x2A } },
        { "CentaurHauls", "VIA", 6, 8, 1, 0, 0, { 0x2A } },
        { "CentaurHauls", "VIA", 6, 9, 8, 0, 0, { 0x2A } },
        // Later VIA parts keep their ratio elsewhere.
        { "CentaurHauls", "VIA", 6, 10, 0, 0, 0, {} },
        { "CentaurHauls", "VIA", 6, 15, 2, 0, 0, {} },
        { "CentaurHauls", "VIA", 6, 9, 0, 0, 1, {} },
        { "CyrixInstead", "Cyrix", 5, 2, 0, 0, 0, { kPort } },
        { "", "Cyrix", 0, 0, 0, 0, 0, { kPort } },
        // Vendors are compared exactly.
        { "genuineintel", "", 6, 8, 3, 0, 0, {} },
        { "GenuineTMx86", "Transmeta", 5, 4, 3, 0, 0, {} },
        { "", "", 0, 0, 0, 0, 0, {} },
    };
    return processors;
}

std::string Describe(const Processor& p)
{
    // The first operand has to be a std::string, as two C strings cannot be added. Base and
    // extended numbers stay apart: extended model 1 with model 7 prints as "model 1:7".
    return std::string(p.pszVendor) + "/" + p.pszMaker + " family " + std::to_string(p.nFamily) + "+"
        + std::to_string(p.nFamilyEx) + " model " + std::to_string(p.nModelEx) + ":" + std::to_string(p.nModel)
        + " stepping " + std::to_string(p.nStepping);
}

TEST(RatioDispatch, PicksTheReaderByVendorFamilyModelAndStepping)
{
    for (const Processor& p : Processors()) {
        SCOPED_TRACE(Describe(p));
        FakeHardwareAccess hardware;
        CSystemInfo info = MakeRecord(p);
        info.DetectMultiplier(hardware);
        // Vector equality covers order and count, so an extra or repeated read fails as well as a
        // missing one.
        EXPECT_EQ(RegistersRead(hardware), p.registers);
        if (p.registers.empty()) {
            // Without a matching reader not even the driver may be set up, so the call log has to
            // be empty.
            EXPECT_TRUE(hardware.m_calls.empty());
            EXPECT_EQ(info.m_fMultiplier, 7.5f);
        }
    }
}

TEST(RatioDispatch, WithoutTheDriverNothingChangesAndNothingIsLeftBehind)
{
    struct Failure {
        const char* pszName;
        // Lambdas without captures convert to this plain function pointer.
        void (*setUp)(FakeHardwareAccess&);
    };
    const Failure failures[] = {
        { "device does not open", [](FakeHardwareAccess& h) { h.m_bDeviceOpens = false; } },
        { "driver version 99", [](FakeHardwareAccess& h) { h.m_nVersion = 99; } },
        { "service does not start", [](FakeHardwareAccess& h) { h.m_bStartSucceeds = false; } },
        { "no service manager", [](FakeHardwareAccess& h) { h.m_bManagerOpens = false; } },
    };
    for (const Failure& failure : failures) {
        for (const Processor& p : Processors()) {
            SCOPED_TRACE(std::string(failure.pszName) + ", " + Describe(p));
            FakeHardwareAccess hardware;
            failure.setUp(hardware);
            hardware.m_dwPortValue = 0x31;
            // Values wait at the port and in 0x2A, so a reader that carried on after the failed
            // setup would have something to decode and could change the record.
            hardware.SetMsr(0x2A, 0xFFFFFFFF, 0xFFFFFFFF);
            CSystemInfo info = MakeRecord(p);
            info.DetectMultiplier(hardware);
            EXPECT_EQ(info.m_fMultiplier, 7.5f);
            EXPECT_EQ(info.m_strName, "Name");
            EXPECT_EQ(info.m_strCodeName, "Code");
            EXPECT_EQ(info.m_nL1DataKB, 0);
            EXPECT_TRUE(hardware.m_msrReads.empty());
            // Whichever step failed, the earlier ones have to be undone: no registration, no
            // running service, no open device and no service handle.
            EXPECT_FALSE(hardware.m_bRegistered);
            EXPECT_FALSE(hardware.m_bRunning);
            EXPECT_FALSE(hardware.IsDeviceOpen());
            EXPECT_EQ(hardware.OpenServiceHandles(), 0u);
        }
    }
}

TEST(RatioDispatch, EveryReaderRemovesTheDriverAfterUse)
{
    for (const Processor& p : Processors()) {
        // Rows without a reader never install the driver, so the single deletion expected below
        // would not hold for them.
        if (p.registers.empty())
            continue;
        SCOPED_TRACE(Describe(p));
        FakeHardwareAccess hardware;
        CSystemInfo info = MakeRecord(p);
        info.DetectMultiplier(hardware);
        // Exactly one deletion, also for rows with two registers, so both reads share one
        // installation of the driver.
        EXPECT_EQ(hardware.CountCalls("DeleteService"), 1);
        EXPECT_FALSE(hardware.m_bRegistered);
        EXPECT_FALSE(hardware.IsDeviceOpen());
        EXPECT_EQ(hardware.OpenServiceHandles(), 0u);
    }
}

} // namespace
} // namespace ravelin
