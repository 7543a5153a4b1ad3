/*
 * Presents the kernel's msr module and port device through a service-manager and driver interface
 * shaped like the Win32 one. Service handles are fixed numbers, while a device handle is a real
 * file descriptor that must be closed. The usual path is to open the manager, open or create the
 * service, start it, open the device, send word-based requests through DeviceControl, then close
 * and stop. Two flags record what this object registered and loaded, and they decide which stop
 * and delete calls succeed.
 */
#include "platform/hw_access.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock_source.h"
#include "platform/current_directory.h"

namespace ravelin {
namespace {

constexpr const char* kServiceName = "HwGate";
constexpr const char* kDevicePath = "\\\\.\\HwGate";
constexpr std::int32_t kDriverVersion = 100;
// Fixed tokens with no kernel object behind them. Being distinct and non-zero, they let the
// service calls refuse the wrong one and leave 0 free for kNullHandle.
constexpr HwHandle kManagerHandle = 1;
constexpr HwHandle kServiceHandle = 2;
constexpr std::uint32_t kMaxRequestWords = 16;

class LinuxHardwareAccess final : public IHardwareAccess {
public:
    explicit LinuxHardwareAccess(const LinuxHardwarePaths& paths)
        : m_paths(paths)
    {
    }

    int PlatformId() override { return kPlatformLinux; }
    std::string CurrentDirectory() override { return SystemCurrentDirectory().Get(); }
    std::string SystemDirectory() override
    {
        utsname name {};
        if (uname(&name) != 0)
            return {};
        return std::string("/lib/modules/") + name.release;
    }

    HwHandle OpenServiceManager(std::uint32_t) override { return kManagerHandle; }

    HwHandle OpenService(HwHandle manager, const std::string& name, std::uint32_t) override
    {
        // A module that was loaded before this object existed counts as a service too, even if
        // CreateService never ran here.
        if (manager != kManagerHandle || name != kServiceName || !(m_bRegistered || IsModuleLoaded())) {
            Fail(kErrorServiceDoesNotExist);
            return kNullHandle;
        }
        return kServiceHandle;
    }

    HwHandle CreateService(HwHandle manager, const std::string& name, const DriverServiceConfig&) override
    {
        if (manager != kManagerHandle || name != kServiceName) {
            Fail(kErrorAccessDenied);
            return kNullHandle;
        }
        if (m_bRegistered || IsModuleLoaded()) {
            Fail(kErrorServiceExists);
            return kNullHandle;
        }
        // Registration is this flag alone: the configuration is ignored, nothing is written to the
        // system, and a new object starts unregistered.
        m_bRegistered = true;
        return kServiceHandle;
    }

    bool StartService(HwHandle service) override
    {
        if (service != kServiceHandle)
            return Fail(kErrorServiceDoesNotExist);
        if (IsModuleLoaded())
            return Fail(kErrorServiceAlreadyRunning);
        // A zero exit from modprobe is not enough; the module must also be visible afterwards, or
        // the start fails.
        if (!RunModprobe(false) || !IsModuleLoaded())
            return Fail(kErrorServiceCannotStart);
        // Marks the module as this object's to unload. One that was already loaded has returned
        // above, so it never sets the flag.
        m_bLoadedModule = true;
        return true;
    }

    bool StopService(HwHandle service) override
    {
        // Only a module this object loaded is ever unloaded.
        if (service != kServiceHandle || !m_bLoadedModule)
            return Fail(kErrorServiceNotActive);
        // When removal fails the flag stays set, so a stop can be tried again and DeleteService
        // keeps refusing meanwhile.
        if (!RunModprobe(true))
            return Fail(kErrorServiceCannotStart);
        m_bLoadedModule = false;
        return true;
    }

    bool DeleteService(HwHandle service) override
    {
        // A module loaded here must be stopped before its service is deleted, and a service that
        // was merely found, not created here, cannot be deleted.
        if (service != kServiceHandle || !m_bRegistered || m_bLoadedModule)
            return Fail(kErrorAccessDenied);
        m_bRegistered = false;
        return true;
    }

    bool CloseServiceHandle(HwHandle handle) override { return handle == kManagerHandle || handle == kServiceHandle; }
    std::uint32_t LastError() override { return m_dwLastError; }

    HwHandle OpenDevice(const std::string& path, DeviceOpenMode) override
    {
        if (path != kDevicePath)
            return kInvalidDeviceHandle;
        // Read-only is enough because the device is used for register reads alone. A failure here
        // leaves LastError as it was, since that belongs to the service calls.
        const int fd = open(m_paths.strMsrDevice.c_str(), O_RDONLY | O_CLOEXEC);
        return fd < 0 ? kInvalidDeviceHandle : static_cast<HwHandle>(fd);
    }

    void CloseDevice(HwHandle device) override
    {
        // Descriptor 0 is a valid handle, so the test is for a negative value, not for
        // kNullHandle.
        if (device >= 0)
            close(static_cast<int>(device));
    }

    void DeviceControl(
        HwHandle device, std::uint32_t, std::span<const std::byte> input, std::span<std::byte> output) override
    {
        // A request the kernel refuses leaves the output zero-filled.
        std::fill(output.begin(), output.end(), std::byte { 0 });
        if (device < 0)
            return;
        std::uint32_t words[kMaxRequestWords] = {};
        // Whole words only, at most 16: an input of 10 bytes gives a count of 2 and its last two
        // bytes are dropped. Copying into the array also spares the byte span any alignment
        // requirement.
        const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(input.size() / 4, kMaxRequestWords));
        std::memcpy(words, input.data(), count * 4);
        if (count == 0)
            return;
        switch (words[0]) {
        case DRV_CMD_GET_VERSION:
            StoreOutput(output, &kDriverVersion, sizeof kDriverVersion);
            break;
        case DRV_CMD_READ_MSR:
            // The register index is the second word. A short request or a refused read leaves the
            // zeros in place, so a zero answer does not prove that the register holds zero.
            if (count >= 2) {
                std::uint64_t value = 0;
                // The msr driver reads the register whose index is the file offset.
                if (pread(static_cast<int>(device), &value, sizeof value, static_cast<off_t>(words[1]))
                    == static_cast<ssize_t>(sizeof value))
                    StoreOutput(output, &value, sizeof value);
            }
            break;
        case DRV_CMD_PORT_IO:
            RunPortSteps({ words + 1, count - 1 }, output);
            break;
        default:
            break;
        }
    }

    void Sleep(unsigned milliseconds) override { SleepMilliseconds(milliseconds); }

private:
    // Returns false in every case, so a bool method can record its code and fail in one statement.
    // Successful calls do not clear the code.
    bool Fail(std::uint32_t error)
    {
        m_dwLastError = error;
        return false;
    }

    bool IsModuleLoaded() const
    {
        // Either path is enough: a device node without a module directory still counts as loaded.
        return access(m_paths.strModuleDirectory.c_str(), F_OK) == 0 || access(m_paths.strMsrDevice.c_str(), F_OK) == 0;
    }

    // All or nothing: an output shorter than the value keeps the zeros that DeviceControl put
    // there.
    static void StoreOutput(std::span<std::byte> output, const void* value, std::size_t size)
    {
        if (output.size() >= size)
            std::memcpy(output.data(), value, size);
    }

    // Runs a list of port steps in order. A read takes three words (step, port, width), a write
    // four (with the value last). The words 7, 0x70, 1, 5, 6, 0x71, 1, 9 write byte 5 to port
    // 0x70, read one byte from port 0x71 at i = 4 and stop at i = 7. The output receives the last
    // value read, or 0 if there was none.
    void RunPortSteps(std::span<const std::uint32_t> steps, std::span<std::byte> output)
    {
        const std::size_t count = steps.size();
        const int fd = open(m_paths.strPortDevice.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return;
        std::uint32_t result = 0;
        std::size_t i = 0;
        while (i < count && steps[i] != DRV_PORT_END) {
            // The length test is part of recognising a step, so a truncated one is treated like an
            // unknown one and ends the run before any word past the end is read.
            const bool isOut = steps[i] == DRV_PORT_OUT && i + 3 < count;
            const bool isIn = steps[i] == DRV_PORT_IN && i + 2 < count;
            if (!isOut && !isIn)
                break;
            const std::uint32_t port = steps[i + 1];
            const std::uint32_t width = steps[i + 2];
            // A bad step ends the run but undoes nothing: earlier writes stand, and the last value
            // read is still stored.
            if (port > 0xFFFF || (width != 1 && width != 2 && width != 4))
                break;
            // /dev/port reads and writes the port whose number is the file offset, byte by byte
            // from the low end of the value.
            if (isOut) {
                const std::uint32_t value = steps[i + 3];
                if (pwrite(fd, &value, width, static_cast<off_t>(port)) != static_cast<ssize_t>(width))
                    break;
                i += 4;
            } else {
                // Zeroed because a read of one or two bytes fills just the low end.
                std::uint32_t value = 0;
                if (pread(fd, &value, width, static_cast<off_t>(port)) != static_cast<ssize_t>(width))
                    break;
                result = value;
                i += 3;
            }
        }
        close(fd);
        StoreOutput(output, &result, sizeof result);
    }

    // modprobe with a fixed argument list and environment, its output discarded; no shell.
    bool RunModprobe(bool remove) const
    {
        const char* program = m_paths.strModprobe.c_str();
        char* const loadArguments[] = { const_cast<char*>(program), const_cast<char*>("msr"), nullptr };
        char* const removeArguments[]
            = { const_cast<char*>(program), const_cast<char*>("-r"), const_cast<char*>("msr"), nullptr };
        char* const environment[] = { const_cast<char*>("PATH=/usr/sbin:/usr/bin:/sbin:/bin"), nullptr };

        posix_spawn_file_actions_t actions;
        if (posix_spawn_file_actions_init(&actions) != 0)
            return false;
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        // posix_spawn returns its error number directly. A program that cannot be executed shows
        // up either here or as exit status 127, and both count as failure.
        const int spawned
            = posix_spawn(&child, program, &actions, nullptr, remove ? removeArguments : loadArguments, environment);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        int status = 0;
        // A signal can interrupt the wait; trying again makes sure the child is reaped and its
        // status known.
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR)
                return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    LinuxHardwarePaths m_paths;
    bool m_bRegistered = false;
    // Set by a successful StartService and cleared by a successful StopService. Destroying the
    // object does not unload the module.
    bool m_bLoadedModule = false;
    std::uint32_t m_dwLastError = 0;
};

} // namespace

std::unique_ptr<IHardwareAccess> CreateLinuxHardwareAccess(const LinuxHardwarePaths& paths)
{
    return std::make_unique<LinuxHardwareAccess>(paths);
}

IHardwareAccess& SystemHardwareAccess()
{
    static LinuxHardwareAccess access { LinuxHardwarePaths {} };
    return access;
}

} // namespace ravelin
