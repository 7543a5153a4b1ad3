#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "cpu/service_manager.h"
#include "platform/hw_access.h"

namespace ravelin {

// One connection to the hardware-access driver "HwGate": registers and starts its service when
// needed, opens its device, sends requests, and removes what it registered.
class CDriverControl {
public:
    explicit CDriverControl(IHardwareAccess& hardware);
    ~CDriverControl();
    CDriverControl(const CDriverControl&) = delete;
    CDriverControl& operator=(const CDriverControl&) = delete;

    int LoadDriver(int removeLater);
    int InstallService(const std::string& name, const std::string& path, int removeLater);
    std::string GetDevicePath() const;
    int OpenDevice(const std::string& path);
    void CloseDevice();
    // The driver's version; 0 when it cannot be asked.
    std::int32_t GetDriverVersion();
    // Non-zero when the request was sent, whatever the driver answered.
    int SendRequest(const void* input, std::uint32_t inputSize, void* output, std::uint32_t outputSize);
    int RemoveService();
    int RemoveServiceByName(const std::string& name);

    // DRV_CMD_READ_MSR into a zero-filled buffer: the register's low and high 32 bits.
    void ReadMsr(std::uint32_t index, std::uint32_t& low, std::uint32_t& high);
    // The clean-up after a failed use: close the device and remove a service this object registered.
    void ReleaseAfterFailure();

    int GetOsKind() const { return m_nOsKind; }
    int GetRemoveService() const { return m_bRemoveService; }
    const std::string& GetServiceName() const { return m_strServiceName; }
    bool IsDeviceOpen() const { return m_hDevice != kInvalidDeviceHandle; }

private:
    // The driver directories with a slash appended; empty when unknown.
    std::string CurrentDirectoryWithSlash() const;
    std::string SystemDirectoryWithSlash() const;
    bool UsesKnownPlatform() const;

    HwHandle m_hDevice = kInvalidDeviceHandle;
    int m_nOsKind = 0; // 1 = Windows 95/98/Me family, 2 = NT family, 3 = Linux, 0 = other
    int m_bRemoveService = 0;
    std::string m_strServiceName;
    IHardwareAccess& m_hardware;
    CServiceManager m_services;
};

// How a user of the driver checks its version.
enum class DriverVersionCheck {
    GetDriverVersion,
    // The version request through SendRequest; a request that cannot be sent fails the check.
    SendRequest,
};

// The steps every user of the driver takes: create a connection, load the driver, open its device,
// require version 100 or later, run the requests, close the device and remove the service. On any
// failure the requests do not run and the connection cleans up. Returns non-zero when they ran.
int UseDriver(IHardwareAccess& hardware, const std::function<void(CDriverControl&)>& requests,
    DriverVersionCheck check = DriverVersionCheck::GetDriverVersion);

} // namespace ravelin
