/*
 * Checks how CDriverControl and UseDriver register, start, use and remove the HwGate driver, with
 * a fake in place of the operating system that logs calls and keeps the service state. A full run
 * gets the service started, opens the device, accepts its version, runs the callback, closes the
 * device and then removes the service. The object's held service name and remove flag decide about
 * that last step: a service that was there before, or was loaded with the flag at 0, stays in
 * place.
 */
#include "cpu/driver_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cpu/fake_hw_access.h"

namespace ravelin {
namespace {

using ::testing::ElementsAre;
using testing::FakeHardwareAccess;

// Runs the steps every user of the driver takes, with one register read as its request.
int UseWithOneRead(FakeHardwareAccess& hardware, DriverVersionCheck check = DriverVersionCheck::GetDriverVersion)
{
    // The result is 1 when the version was accepted and the callback ran, and 0 when a step before
    // it failed. The two halves read are dropped, as the tests look at the fake's records instead.
    return UseDriver(
        hardware,
        [](CDriverControl& driver) {
            std::uint32_t low = 0;
            std::uint32_t high = 0;
            driver.ReadMsr(0x2A, low, high);
        },
        check);
}

TEST(DriverControl, RegistersStartsUsesAndRemovesItsOwnService)
{
    FakeHardwareAccess hardware;
    EXPECT_EQ(UseWithOneRead(hardware), 1);

    // The first OpenService finds nothing, which leads to CreateService; the service is then
    // opened again to be started. The device opens after the start and closes before StopService.
    // Removal connects to the service manager anew and opens the service twice, once to stop it
    // and once to delete it.
    EXPECT_THAT(hardware.m_calls,
        ElementsAre("OpenServiceManager 0xF003F", "OpenService HwGate 0xF01FF",
            "CreateService HwGate /opt/ravelin/HwGate.sys", "OpenService HwGate 0xF01FF", "StartService",
            "OpenDevice \\\\.\\HwGate", "GetVersion", "ReadMsr 0x2A", "CloseDevice", "OpenServiceManager 0xF003F",
            "OpenService HwGate 0xF01FF", "StopService", "OpenService HwGate 0xF01FF", "DeleteService", "Sleep 100"));
    EXPECT_EQ(hardware.m_registration.strDisplayName, "HwGate");
    EXPECT_EQ(hardware.m_registration.dwDesiredAccess, kServiceAllAccess);
    EXPECT_EQ(hardware.m_registration.dwServiceType, kServiceKernelDriver);
    EXPECT_EQ(hardware.m_registration.dwStartType, kServiceAutoStart);
    EXPECT_EQ(hardware.m_registration.dwErrorControl, kServiceErrorNormal);
    // One control request asks for the version, the other reads the register.
    EXPECT_THAT(hardware.m_controlCodes, ElementsAre(DRV_IOCTL_NT, DRV_IOCTL_NT));
    EXPECT_THAT(hardware.m_openModes, ElementsAre(DeviceOpenMode::ExistingDevice));
    // Nothing is left behind.
    EXPECT_FALSE(hardware.m_bRegistered);
    EXPECT_FALSE(hardware.m_bRunning);
    EXPECT_FALSE(hardware.IsDeviceOpen());
    EXPECT_EQ(hardware.OpenServiceHandles(), 0u);
}

TEST(DriverControl, UsesAServiceThatExistsAndStartsAndLeavesItAlone)
{
    for (const bool running : { false, true }) {
        FakeHardwareAccess hardware;
        hardware.InstallExistingService(running);
        {
            // The inner block ends this object's life early, so its destructor is tested too: with
            // an empty name and the flag at 0 it must neither stop nor delete the service.
            CDriverControl driver(hardware);
            EXPECT_EQ(driver.LoadDriver(1), 1);
            EXPECT_EQ(driver.GetRemoveService(), 0);
            EXPECT_EQ(driver.GetServiceName(), "");
        }
        EXPECT_EQ(UseWithOneRead(hardware), 1);
        EXPECT_EQ(hardware.CountCalls("CreateService"), 0);
        EXPECT_EQ(hardware.CountCalls("StopService"), 0);
        EXPECT_EQ(hardware.CountCalls("DeleteService"), 0);
        EXPECT_TRUE(hardware.m_bRegistered);
        EXPECT_TRUE(hardware.m_bRunning);
        EXPECT_EQ(hardware.m_registration.strBinaryPath, "C:/elsewhere/HwGate.sys");
        EXPECT_EQ(hardware.OpenServiceHandles(), 0u);
    }
}

TEST(DriverControl, RegistrationThatExistsOrIsMarkedForDeleteCountsWhenTheServiceOpens)
{
    struct Case {
        const char* pszName;
        bool bMarkedForDelete;
        // The number of OpenService calls that fail before one gets through. With 1, the look for
        // an existing service fails; with 2, the open after the registration attempt fails as
        // well.
        int nOpenFailures;
        int nExpectedResult;
        const char* pszExpectedName;
    };
    const Case cases[] = {
        // The first open fails, registration answers "exists", the second open succeeds and starts.
        { "exists", false, 1, 1, "HwGate" },
        // A service marked for deletion opens but never starts: the registration still counts, so
        // the name is held, and its start fails.
        { "marked for delete", true, 0, 0, "HwGate" },
        // "exists", but the service cannot be opened: no registration is held.
        { "exists, not openable", false, 2, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        FakeHardwareAccess hardware;
        hardware.InstallExistingService(false);
        hardware.m_bMarkedForDelete = c.bMarkedForDelete;
        hardware.m_nOpenServiceFailures = c.nOpenFailures;
        {
            CDriverControl driver(hardware);
            // The remove flag passed in is 1, yet the object ends with 0, since the service was
            // not created by this call.
            EXPECT_EQ(driver.InstallService("HwGate", "/opt/ravelin/HwGate.sys", 1), c.nExpectedResult);
            EXPECT_EQ(driver.GetServiceName(), c.pszExpectedName);
            EXPECT_EQ(driver.GetRemoveService(), 0);
            // Checked while the object still lives: InstallService closes its handles itself and
            // does not leave them to the destructor.
            EXPECT_EQ(hardware.OpenServiceHandles(), 0u);
        }
        // A service that was there before is neither stopped nor deleted.
        EXPECT_EQ(hardware.CountCalls("StopService"), 0);
        EXPECT_EQ(hardware.CountCalls("DeleteService"), 0);
        EXPECT_TRUE(hardware.m_bRegistered);
        // The registration it found is not its own to replace.
        EXPECT_EQ(hardware.m_registration.strBinaryPath, "C:/elsewhere/HwGate.sys");
    }
}

TEST(DriverControl, HeldNameMakesTheSecondAttemptSucceedAtOnce)
{
    FakeHardwareAccess hardware;
    hardware.InstallExistingService(false);
    hardware.m_bMarkedForDelete = true;
    CDriverControl driver(hardware);
    // The first attempt finds the service, keeps its name and fails to start it. The second sees
    // the held name and reports success without another CreateService. A result of 1 therefore
    // does not prove that the driver runs; OpenDevice has to show that.
    EXPECT_EQ(driver.LoadDriver(1), 1);
    EXPECT_EQ(hardware.CountCalls("CreateService"), 1);
    EXPECT_EQ(driver.OpenDevice(driver.GetDevicePath()), 0);
}

TEST(DriverControl, ServiceThatRefusesToStopStaysRegisteredAndTheNameHeld)
{
    FakeHardwareAccess hardware;
    hardware.m_bStopSucceeds = false;
    {
        CDriverControl driver(hardware);
        driver.LoadDriver(1);
        ASSERT_EQ(driver.OpenDevice(driver.GetDevicePath()), 1);
        EXPECT_EQ(driver.GetDriverVersion(), 100);
        driver.CloseDevice();
        // Name and flag survive the failed stop, which lets the destructor try again: one
        // StopService here and one at the end of the block make the 2 counted below. DeleteService
        // is not reached while the service refuses to stop.
        EXPECT_EQ(driver.RemoveService(), 0);
        EXPECT_EQ(driver.GetServiceName(), "HwGate");
        EXPECT_EQ(driver.GetRemoveService(), 1);
    }
    // The destructor tries once more and cannot delete either.
    EXPECT_EQ(hardware.CountCalls("StopService"), 2);
    EXPECT_EQ(hardware.CountCalls("DeleteService"), 0);
    EXPECT_TRUE(hardware.m_bRegistered);
    EXPECT_EQ(hardware.m_registration.dwStartType, kServiceAutoStart);
    EXPECT_EQ(hardware.m_registration.strBinaryPath, "/opt/ravelin/HwGate.sys");
    EXPECT_EQ(hardware.OpenServiceHandles(), 0u);
}

TEST(DriverControl, DeviceThatDoesNotOpenTakesTheFailurePathAndRemovesTheService)
{
    FakeHardwareAccess hardware;
    hardware.m_bDeviceOpens = false;
    EXPECT_EQ(UseWithOneRead(hardware), 0);
    EXPECT_TRUE(hardware.m_msrReads.empty());
    EXPECT_EQ(hardware.CountCalls("GetVersion"), 0);
    // The service was already registered and started when the device failed to open, so the
    // failure path has to undo both.
    EXPECT_EQ(hardware.CountCalls("DeleteService"), 1);
    EXPECT_FALSE(hardware.m_bRegistered);
    EXPECT_FALSE(hardware.m_bRunning);
    EXPECT_EQ(hardware.OpenServiceHandles(), 0u);
}

TEST(DriverControl, VersionBelow100IsRefusedAnd100Accepted)
{
    struct Case {
        std::int32_t nVersion;
        DriverVersionCheck check;
        int nExpected;
    };
    // Both ways of asking for the version share the limit of 100, and the comparison is signed.
    // Taken as unsigned, -5 would be 4294967291 and would pass.
    const Case cases[] = {
        { 99, DriverVersionCheck::GetDriverVersion, 0 },
        { 100, DriverVersionCheck::GetDriverVersion, 1 },
        { 99, DriverVersionCheck::SendRequest, 0 },
        { 100, DriverVersionCheck::SendRequest, 1 },
        { -5, DriverVersionCheck::GetDriverVersion, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nVersion);
        FakeHardwareAccess hardware;
        hardware.m_nVersion = c.nVersion;
        EXPECT_EQ(UseWithOneRead(hardware, c.check), c.nExpected);
        // The expected result doubles as the number of register reads, since a refused version
        // keeps the callback from running.
        EXPECT_EQ(hardware.m_msrReads.size(), static_cast<std::size_t>(c.nExpected));
        EXPECT_FALSE(hardware.IsDeviceOpen());
        EXPECT_FALSE(hardware.m_bRegistered);
        EXPECT_EQ(hardware.OpenServiceHandles(), 0u);
    }
}

TEST(DriverControl, DriveRootGivesTwoSlashesAndTheSystemDirectoryIsTriedNext)
{
    // A service that never starts: each registration this object made is deleted again.
    FakeHardwareAccess hardware;
    // The file name is joined with a slash even when the directory ends in one, so "/" gives
    // "//HwGate.sys" where "/opt/ravelin" gives "/opt/ravelin/HwGate.sys".
    hardware.m_strCurrentDirectory = "/";
    hardware.m_bStartSucceeds = false;
    {
        CDriverControl driver(hardware);
        EXPECT_EQ(driver.LoadDriver(1), 0);
        EXPECT_EQ(driver.GetServiceName(), "");
    }
    EXPECT_EQ(hardware.CountCalls("CreateService HwGate //HwGate.sys"), 1);
    EXPECT_EQ(hardware.CountCalls("CreateService HwGate /lib/modules/6.1/HwGate.sys"), 1);
    // A failed start deletes the registration just made and lets go of the name. With the name
    // still held, the second attempt would report success without trying the other path.
    EXPECT_EQ(hardware.CountCalls("DeleteService"), 2);
    EXPECT_FALSE(hardware.m_bRegistered);
    EXPECT_EQ(hardware.OpenServiceHandles(), 0u);
}

TEST(DriverControl, DevicePathModeAndControlCodeFollowThePlatform)
{
    struct Case {
        int nPlatformId;
        int nOsKind;
        const char* pszPath;
        DeviceOpenMode mode;
        std::uint32_t dwCode;
    };
    const Case cases[] = {
        { kPlatformWin32Windows, 1, "\\\\.\\HwGate.VxD", DeviceOpenMode::DynamicDriver, DRV_IOCTL_9X },
        { kPlatformWin32Nt, 2, "\\\\.\\HwGate", DeviceOpenMode::ExistingDevice, DRV_IOCTL_NT },
        { kPlatformLinux, 3, "\\\\.\\HwGate", DeviceOpenMode::ExistingDevice, DRV_IOCTL_NT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nPlatformId);
        FakeHardwareAccess hardware;
        hardware.m_nPlatformId = c.nPlatformId;
        CDriverControl driver(hardware);
        EXPECT_EQ(driver.GetOsKind(), c.nOsKind);
        EXPECT_EQ(driver.GetDevicePath(), c.pszPath);
        EXPECT_EQ(UseWithOneRead(hardware), 1);
        EXPECT_THAT(hardware.m_openModes, ElementsAre(c.mode));
        EXPECT_THAT(hardware.m_controlCodes, ElementsAre(c.dwCode, c.dwCode));
    }
    // The 95/98/Me family registers no service: the device loads the dynamic driver.
    FakeHardwareAccess windows9x;
    windows9x.m_nPlatformId = kPlatformWin32Windows;
    EXPECT_EQ(UseWithOneRead(windows9x), 1);
    // Service work begins with OpenServiceManager, so a count of 0 rules out a registration.
    EXPECT_EQ(windows9x.CountCalls("OpenServiceManager"), 0);
}

TEST(DriverControl, OtherPlatformNeverOpensTheDevice)
{
    FakeHardwareAccess hardware;
    hardware.m_nPlatformId = 0;
    CDriverControl driver(hardware);
    EXPECT_EQ(driver.GetOsKind(), 0);
    EXPECT_EQ(driver.LoadDriver(1), 0);
    EXPECT_EQ(driver.OpenDevice(driver.GetDevicePath()), 0);
    EXPECT_EQ(driver.GetDriverVersion(), 0);
    std::uint32_t output = 0;
    EXPECT_EQ(driver.SendRequest(&output, 4, &output, 4), 0);
    EXPECT_EQ(UseWithOneRead(hardware), 0);
    // The calls above give 0 before they reach the hardware layer, so nothing is loaded, opened or
    // asked.
    EXPECT_TRUE(hardware.m_calls.empty());
}

TEST(DriverControl, RequestsNeedAnOpenDevice)
{
    FakeHardwareAccess hardware;
    CDriverControl driver(hardware);
    std::uint32_t output = 0;
    EXPECT_EQ(driver.GetDriverVersion(), 0);
    EXPECT_EQ(driver.SendRequest(&output, 4, &output, 4), 0);
    EXPECT_TRUE(hardware.m_controlCodes.empty());
    // A second open of an open device succeeds without another call.
    driver.LoadDriver(1);
    EXPECT_EQ(driver.OpenDevice(driver.GetDevicePath()), 1);
    EXPECT_EQ(driver.OpenDevice(driver.GetDevicePath()), 1);
    EXPECT_EQ(hardware.m_nDeviceOpens, 1);
}

TEST(DriverControl, RemoveServiceByNameLeavesTheObjectsFieldsAlone)
{
    FakeHardwareAccess hardware;
    CDriverControl driver(hardware);
    driver.LoadDriver(1);
    ASSERT_EQ(driver.GetServiceName(), "HwGate");
    EXPECT_EQ(driver.RemoveServiceByName("HwGate"), 1);
    EXPECT_FALSE(hardware.m_bRegistered);
    // Removal by name works on the service alone. The object keeps its name and flag, so it still
    // counts the registration as its own after the service is gone.
    EXPECT_EQ(driver.GetServiceName(), "HwGate");
    EXPECT_EQ(driver.GetRemoveService(), 1);
    EXPECT_EQ(driver.RemoveServiceByName(""), 0);
}

TEST(DriverControl, RemoveLaterZeroKeepsTheRegistration)
{
    FakeHardwareAccess hardware;
    {
        CDriverControl driver(hardware);
        EXPECT_EQ(driver.LoadDriver(0), 1);
        // With the flag at 0, a result of 1 means that there was nothing to do, not that the
        // service went away. The destructor follows the same rule, which the checks after the
        // block cover.
        EXPECT_EQ(driver.RemoveService(), 1);
    }
    EXPECT_TRUE(hardware.m_bRegistered);
    EXPECT_EQ(hardware.CountCalls("StopService"), 0);
}

} // namespace
} // namespace ravelin
