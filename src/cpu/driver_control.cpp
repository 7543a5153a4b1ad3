/*
 * Reaches the hardware through a kernel driver: it registers and starts the driver's service,
 * opens its device, sends requests and undoes the registration. UseDriver runs that whole sequence
 * for a caller, and the requests see only an open device with an accepted version.
 * m_strServiceName and m_bRemoveService record what this object registered and whether it has to
 * delete it. The clean-up methods do nothing when nothing is left to undo, so the destructor can
 * repeat them after an explicit clean-up.
 */
#include "cpu/driver_control.h"

#include <cstddef>

namespace ravelin {
namespace {

constexpr const char* kServiceName = "HwGate";
constexpr const char* kDriverFile = "HwGate.sys";
constexpr const char* kDeviceBase = "\\\\.\\HwGate";
constexpr std::int32_t kLowestDriverVersion = 100;
constexpr unsigned kPauseAfterDeleteMs = 100;

// The kind decides the device path, the open mode and the control code. With 0, InstallService,
// OpenDevice and SendRequest all refuse.
int OsKindOf(int platformId)
{
    switch (platformId) {
    case kPlatformWin32Windows:
        return 1;
    case kPlatformWin32Nt:
        return 2;
    case kPlatformLinux:
        return 3;
    default:
        return 0;
    }
}

// Stops and deletes the named service through an open manager, then closes both handles.
int StopAndDelete(CServiceManager& services, IHardwareAccess& hardware, const std::string& name)
{
    if (name.empty())
        return 0;
    if (!services.OpenManager())
        return 0;
    // A service that refuses to stop is not deleted.
    if (!services.StopNamedService(name) || !services.DeleteNamedService(name)) {
        // Both handles are closed on this path too, so a refused stop or delete leaves no handle
        // open.
        services.CloseBoth();
        return 0;
    }
    hardware.Sleep(kPauseAfterDeleteMs);
    services.CloseBoth();
    return 1;
}

} // namespace

// m_nOsKind is declared before m_hardware and so is initialised first; it has to use the
// parameter, not the member.
CDriverControl::CDriverControl(IHardwareAccess& hardware)
    : m_nOsKind(OsKindOf(hardware.PlatformId()))
    , m_hardware(hardware)
    , m_services(hardware)
{
}

CDriverControl::~CDriverControl()
{
    // The device goes first, because an open handle keeps the driver in use and can stop its
    // service from ending.
    CloseDevice();
    RemoveService();
}

int CDriverControl::LoadDriver(int removeLater)
{
    // The file beside the program is tried before the one in the system directory. An unknown
    // directory gives an empty prefix, which leaves the bare file name.
    if (InstallService(kServiceName, CurrentDirectoryWithSlash() + kDriverFile, removeLater))
        return 1;
    return InstallService(kServiceName, SystemDirectoryWithSlash() + kDriverFile, removeLater);
}

int CDriverControl::InstallService(const std::string& name, const std::string& path, int removeLater)
{
    // A held name is a registration this object already made.
    if (!m_strServiceName.empty())
        return 1;
    // Linux serves the driver the way the NT family does.
    if (m_nOsKind != 2 && m_nOsKind != 3)
        return 0;
    if (!m_services.OpenManager())
        return 0;

    // A service that is already registered is only started. No name is recorded for it, so this
    // object won't remove it later.
    if (m_services.OpenNamedService(name) && m_services.StartOpenedService()) {
        m_services.CloseBoth();
        return 1;
    }

    bool createdHere = false;
    if (!m_services.CreateDriverService(name, path, &createdHere)) {
        m_services.CloseBoth();
        return 0;
    }
    // Recorded before the start, so that the clean-up can find the service if the start fails.
    m_strServiceName = name;
    // A service that was there before is never stopped or deleted by this object.
    m_bRemoveService = createdHere ? removeLater : 0;

    m_services.OpenNamedService(name);
    if (m_services.StartOpenedService()) {
        m_services.CloseBoth();
        return 1;
    }

    // A service that never started accepts no stop request; one this object has just created is
    // deleted without it rather than left registered to start with the system.
    if (!RemoveService() && m_bRemoveService && m_services.OpenManager() && m_services.DeleteNamedService(name)) {
        // RemoveService answers 1 when there is nothing to remove, so a service that existed
        // before never gets to this deletion.
        m_hardware.Sleep(kPauseAfterDeleteMs);
        m_strServiceName.clear();
        m_bRemoveService = 0;
    }
    m_services.CloseBoth();
    return 0;
}

std::string CDriverControl::GetDevicePath() const
{
    std::string path = kDeviceBase;
    if (m_nOsKind == 1)
        path += ".VxD";
    return path;
}

int CDriverControl::OpenDevice(const std::string& path)
{
    // A device that is already open is kept, and the path is ignored.
    if (IsDeviceOpen())
        return 1;
    if (!UsesKnownPlatform())
        return 0;
    // On the 95/98/Me family, opening the path loads the driver itself; elsewhere the service must
    // already have created the device.
    const DeviceOpenMode mode = m_nOsKind == 1 ? DeviceOpenMode::DynamicDriver : DeviceOpenMode::ExistingDevice;
    m_hDevice = m_hardware.OpenDevice(path, mode);
    return IsDeviceOpen() ? 1 : 0;
}

void CDriverControl::CloseDevice()
{
    if (IsDeviceOpen()) {
        m_hardware.CloseDevice(m_hDevice);
        // The invalid handle turns a second call into a no-op.
        m_hDevice = kInvalidDeviceHandle;
    }
}

std::int32_t CDriverControl::GetDriverVersion()
{
    const std::uint32_t request[2] = { DRV_CMD_GET_VERSION, 0 };
    std::int32_t version = 0;
    // An unsent request gives 0, which is below the lowest accepted version and so fails that
    // check.
    if (!SendRequest(request, sizeof request, &version, sizeof version))
        return 0;
    return version;
}

int CDriverControl::SendRequest(const void* input, std::uint32_t inputSize, void* output, std::uint32_t outputSize)
{
    if (!IsDeviceOpen() || !UsesKnownPlatform())
        return 0;
    const std::uint32_t code = m_nOsKind == 1 ? DRV_IOCTL_9X : DRV_IOCTL_NT;
    // The outcome of the call is not passed on, so a caller has to preset its output buffer to
    // tell an answer from none.
    m_hardware.DeviceControl(m_hDevice, code, { static_cast<const std::byte*>(input), inputSize },
        { static_cast<std::byte*>(output), outputSize });
    return 1;
}

int CDriverControl::RemoveService()
{
    if (m_bRemoveService == 0)
        return 1;
    // After a failure the name and the flag are kept, so a later call, such as the one in the
    // destructor, tries again.
    if (!StopAndDelete(m_services, m_hardware, m_strServiceName))
        return 0;
    m_strServiceName.clear();
    m_bRemoveService = 0;
    return 1;
}

int CDriverControl::RemoveServiceByName(const std::string& name)
{
    return StopAndDelete(m_services, m_hardware, name);
}

void CDriverControl::ReadMsr(std::uint32_t index, std::uint32_t& low, std::uint32_t& high)
{
    const std::uint32_t request[3] = { DRV_CMD_READ_MSR, index, 0 };
    // The zeros are what the caller gets when the request isn't sent; a zero result alone doesn't
    // prove that the register was read.
    std::uint32_t value[2] = { 0, 0 };
    SendRequest(request, sizeof request, value, sizeof value);
    low = value[0];
    high = value[1];
}

void CDriverControl::ReleaseAfterFailure()
{
    CloseDevice();
    // RemoveServiceByName leaves the recorded name alone, so it is cleared here, and only after
    // success.
    if (m_bRemoveService != 0 && RemoveServiceByName(m_strServiceName)) {
        m_strServiceName.clear();
        m_bRemoveService = 0;
    }
}

std::string CDriverControl::CurrentDirectoryWithSlash() const
{
    const std::string directory = m_hardware.CurrentDirectory();
    // An empty directory stays empty, because a lone slash would point to the root directory.
    return directory.empty() ? std::string() : directory + "/";
}

std::string CDriverControl::SystemDirectoryWithSlash() const
{
    const std::string directory = m_hardware.SystemDirectory();
    return directory.empty() ? std::string() : directory + "/";
}

bool CDriverControl::UsesKnownPlatform() const
{
    return m_nOsKind == 1 || m_nOsKind == 2 || m_nOsKind == 3;
}

int UseDriver(IHardwareAccess& hardware, const std::function<void(CDriverControl&)>& requests, DriverVersionCheck check)
{
    CDriverControl driver(hardware);
    // The result is not tested: on the 95/98/Me family InstallService answers 0, yet opening the
    // device can still load the driver. The open below decides.
    driver.LoadDriver(1);
    if (!driver.OpenDevice(driver.GetDevicePath())) {
        driver.ReleaseAfterFailure();
        return 0;
    }
    bool versionAccepted = false;
    if (check == DriverVersionCheck::GetDriverVersion) {
        versionAccepted = driver.GetDriverVersion() >= kLowestDriverVersion;
    } else {
        const std::uint32_t request[2] = { DRV_CMD_GET_VERSION, 0 };
        std::int32_t version = 0;
        // A request that isn't sent fails at once and version is not looked at, so both kinds of
        // check refuse it.
        versionAccepted = driver.SendRequest(request, sizeof request, &version, sizeof version) != 0
            && version >= kLowestDriverVersion;
    }
    if (!versionAccepted) {
        driver.CloseDevice();
        driver.ReleaseAfterFailure();
        return 0;
    }
    // The reference is valid only during this call. If the callback throws, the destructor closes
    // the device and removes the service.
    requests(driver);
    driver.CloseDevice();
    driver.RemoveService();
    return 1;
}

} // namespace ravelin
