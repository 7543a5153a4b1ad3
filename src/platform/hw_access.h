#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/system_facts.h"

namespace ravelin {

// Handles of the service manager, its services and the driver device. Service handles are null
// (0) when absent; the device handle is kInvalidDeviceHandle when closed.
using HwHandle = std::intptr_t;
inline constexpr HwHandle kNullHandle = 0;
inline constexpr HwHandle kInvalidDeviceHandle = -1;

// The version record's platform identifiers (kPlatformLinux among them) under their Win32 names.
inline constexpr int kPlatformWin32Windows = kPlatformWindows9x;
inline constexpr int kPlatformWin32Nt = kPlatformWindowsNT;

// Error codes the service calls leave behind, with their Win32 values.
inline constexpr std::uint32_t kErrorServiceDoesNotExist = 1060;
inline constexpr std::uint32_t kErrorServiceAlreadyRunning = 1056;
inline constexpr std::uint32_t kErrorServiceCannotStart = 1058;
inline constexpr std::uint32_t kErrorServiceNotActive = 1062;
inline constexpr std::uint32_t kErrorServiceMarkedForDelete = 1072;
inline constexpr std::uint32_t kErrorServiceExists = 1073;
inline constexpr std::uint32_t kErrorAccessDenied = 5;

// Access masks and service settings, with their Win32 values.
inline constexpr std::uint32_t kServiceManagerAllAccess = 0xF003F;
inline constexpr std::uint32_t kServiceAllAccess = 0xF01FF;
inline constexpr std::uint32_t kServiceKernelDriver = 1;
inline constexpr std::uint32_t kServiceAutoStart = 2;
inline constexpr std::uint32_t kServiceErrorNormal = 1;

// What a kernel-driver service is registered with.
struct DriverServiceConfig {
    std::string strDisplayName;
    std::uint32_t dwDesiredAccess = 0;
    std::uint32_t dwServiceType = 0;
    std::uint32_t dwStartType = 0;
    std::uint32_t dwErrorControl = 0;
    std::string strBinaryPath;
};

// How the driver device is opened: a dynamic driver that the system loads for the handle and
// unloads with it, or the device of a driver that already runs.
enum class DeviceOpenMode {
    DynamicDriver,
    ExistingDevice,
};

// The service manager and the hardware-access driver's device.
class IHardwareAccess {
public:
    virtual ~IHardwareAccess() = default;

    // The running system's platform identifier; 0 when it cannot be told.
    virtual int PlatformId() = 0;
    // The working directory and the system's driver directory, without a trailing separator;
    // empty on failure.
    virtual std::string CurrentDirectory() = 0;
    virtual std::string SystemDirectory() = 0;

    virtual HwHandle OpenServiceManager(std::uint32_t desiredAccess) = 0;
    virtual HwHandle OpenService(HwHandle manager, const std::string& name, std::uint32_t desiredAccess) = 0;
    virtual HwHandle CreateService(HwHandle manager, const std::string& name, const DriverServiceConfig& config) = 0;
    virtual bool StartService(HwHandle service) = 0;
    virtual bool StopService(HwHandle service) = 0;
    virtual bool DeleteService(HwHandle service) = 0;
    virtual bool CloseServiceHandle(HwHandle handle) = 0;
    // The error code of the last service call that failed.
    virtual std::uint32_t LastError() = 0;

    virtual HwHandle OpenDevice(const std::string& path, DeviceOpenMode mode) = 0;
    virtual void CloseDevice(HwHandle device) = 0;
    // One device control request; whatever the driver answers stays in the output buffer.
    virtual void DeviceControl(
        HwHandle device, std::uint32_t controlCode, std::span<const std::byte> input, std::span<std::byte> output)
        = 0;

    virtual void Sleep(unsigned milliseconds) = 0;
};

// The driver's requests are little-endian 32-bit words, the first one the command.
inline constexpr std::uint32_t DRV_CMD_GET_VERSION = 1;
inline constexpr std::uint32_t DRV_CMD_READ_MSR = 4;
inline constexpr std::uint32_t DRV_CMD_PORT_IO = 8;
inline constexpr std::uint32_t DRV_PORT_IN = 6;
inline constexpr std::uint32_t DRV_PORT_OUT = 7;
inline constexpr std::uint32_t DRV_PORT_END = 9;
inline constexpr std::uint32_t DRV_IOCTL_NT = 0x222000;
inline constexpr std::uint32_t DRV_IOCTL_9X = 0x800;

// Where the Linux implementation finds the kernel's facilities.
struct LinuxHardwarePaths {
    std::string strMsrDevice = "/dev/cpu/0/msr";
    std::string strPortDevice = "/dev/port";
    std::string strModuleDirectory = "/sys/module/msr";
    std::string strModprobe = "/sbin/modprobe";
};

// The driver served by the kernel's msr module and /dev/port: the service "HwGate" exists and runs
// while the module is loaded, starting it loads the module, stopping it unloads the module only
// when this object loaded it.
std::unique_ptr<IHardwareAccess> CreateLinuxHardwareAccess(const LinuxHardwarePaths& paths);

// The machine's own, with the standard paths.
IHardwareAccess& SystemHardwareAccess();

} // namespace ravelin
