/*
 * Stands in for the operating system behind IHardwareAccess, so that driver setup and device
 * requests can be tested without a real driver. A test fills in the script fields, lets the code
 * under test make its calls, then checks the flags and logs. Manager and service handles come from
 * one counter and stay in m_openHandles until closed, and the service calls look there before they
 * change the record. The device is separate: one fixed handle, open at most once at a time.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/hw_access.h"

namespace ravelin::testing {

// A scripted service manager and driver device. The service "HwGate" is one record that a test
// sets up (existing, running, marked for deletion, refusing to stop); every call is logged in
// order, and the handles still open can be counted.
class FakeHardwareAccess final : public IHardwareAccess {
public:
    // The script.
    int m_nPlatformId = kPlatformLinux;
    std::string m_strCurrentDirectory = "/opt/ravelin";
    std::string m_strSystemDirectory = "/lib/modules/6.1";
    bool m_bManagerOpens = true;
    // OpenService counts this down, so with 2 the first two opens fail with access denied and the
    // third succeeds.
    int m_nOpenServiceFailures = 0; // so many OpenService calls fail even for a registered service
    bool m_bStartSucceeds = true;
    bool m_bStopSucceeds = true;
    bool m_bDeviceOpens = true;
    std::int32_t m_nVersion = 100;
    std::map<std::uint32_t, std::uint64_t> m_msrValues; // registers not listed are refused
    std::uint32_t m_dwPortValue = 0;

    // The service as the system holds it; a test may also set it up beforehand.
    bool m_bRegistered = false;
    bool m_bRunning = false;
    bool m_bMarkedForDelete = false;
    // DeleteService leaves this as it is, so a test can still read the configuration after the
    // service is gone.
    DriverServiceConfig m_registration;

    // What happened.
    std::vector<std::string> m_calls;
    std::vector<std::uint32_t> m_msrReads;
    std::vector<std::uint32_t> m_portRequest;
    std::vector<std::uint32_t> m_controlCodes;
    std::vector<DeviceOpenMode> m_openModes;
    int m_nDeviceOpens = 0;

    // Registers a service that starts, as if it had been there before the program ran.
    void InstallExistingService(bool running)
    {
        m_bRegistered = true;
        m_bRunning = running;
        m_registration.strBinaryPath = "C:/elsewhere/HwGate.sys";
        m_registration.dwStartType = 3;
    }
    void SetMsr(std::uint32_t index, std::uint32_t low, std::uint32_t high = 0)
    {
        // The high half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. High 1 and low 2 give 0x100000002.
        m_msrValues[index] = (static_cast<std::uint64_t>(high) << 32) | low;
    }
    std::size_t OpenServiceHandles() const { return m_openHandles.size(); }
    bool IsDeviceOpen() const { return m_bDeviceOpen; }
    int CountCalls(const std::string& prefix) const
    {
        int count = 0;
        // A search limited to position 0 is a prefix test. The prefix "OpenService" therefore
        // counts "OpenServiceManager" entries too, while "OpenService " with the space does not.
        for (const std::string& call : m_calls)
            count += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    int PlatformId() override { return m_nPlatformId; }
    std::string CurrentDirectory() override { return m_strCurrentDirectory; }
    std::string SystemDirectory() override { return m_strSystemDirectory; }

    HwHandle OpenServiceManager(std::uint32_t access) override
    {
        m_calls.push_back("OpenServiceManager " + Hex(access));
        return m_bManagerOpens ? NewHandle() : kNullHandle;
    }
    HwHandle OpenService(HwHandle manager, const std::string& name, std::uint32_t access) override
    {
        m_calls.push_back("OpenService " + name + " " + Hex(access));
        // This comes before the scripted failures, so a closed manager, another name or an
        // unregistered service does not use one up.
        if (!IsOpen(manager) || name != "HwGate" || !m_bRegistered)
            return Fail(kErrorServiceDoesNotExist);
        if (m_nOpenServiceFailures > 0) {
            --m_nOpenServiceFailures;
            return Fail(kErrorAccessDenied);
        }
        return NewHandle();
    }
    HwHandle CreateService(HwHandle manager, const std::string& name, const DriverServiceConfig& config) override
    {
        m_calls.push_back("CreateService " + name + " " + config.strBinaryPath);
        if (!IsOpen(manager))
            return Fail(kErrorAccessDenied);
        // The deletion mark is tested before existence, so a service that is both registered and
        // marked reports the mark.
        if (m_bMarkedForDelete)
            return Fail(kErrorServiceMarkedForDelete);
        if (m_bRegistered)
            return Fail(kErrorServiceExists);
        m_bRegistered = true;
        m_registration = config;
        return NewHandle();
    }
    bool StartService(HwHandle service) override
    {
        m_calls.push_back("StartService");
        if (!IsOpen(service))
            return FailBool(kErrorServiceDoesNotExist);
        if (m_bMarkedForDelete)
            return FailBool(kErrorServiceMarkedForDelete);
        if (m_bRunning)
            return FailBool(kErrorServiceAlreadyRunning);
        if (!m_bStartSucceeds)
            return FailBool(kErrorServiceCannotStart);
        m_bRunning = true;
        return true;
    }
    bool StopService(HwHandle service) override
    {
        m_calls.push_back("StopService");
        // A closed handle, a stopped service and a scripted refusal share one error code. After a
        // refusal the service still counts as running.
        if (!IsOpen(service) || !m_bRunning || !m_bStopSucceeds)
            return FailBool(kErrorServiceNotActive);
        m_bRunning = false;
        return true;
    }
    bool DeleteService(HwHandle service) override
    {
        m_calls.push_back("DeleteService");
        if (!IsOpen(service))
            return FailBool(kErrorServiceDoesNotExist);
        // Only the registration goes. m_bRunning keeps its value, so a driver that was running can
        // still be opened with OpenDevice, and the service handle stays open until it is closed.
        m_bRegistered = false;
        return true;
    }
    // erase returns how many entries it removed, so closing a handle twice or closing an unknown
    // one gives false.
    bool CloseServiceHandle(HwHandle handle) override { return m_openHandles.erase(handle) == 1; }
    std::uint32_t LastError() override { return m_dwLastError; }

    HwHandle OpenDevice(const std::string& path, DeviceOpenMode mode) override
    {
        m_calls.push_back("OpenDevice " + path);
        m_openModes.push_back(mode);
        const bool driverLoaded = m_bRunning || mode == DeviceOpenMode::DynamicDriver;
        // A second open is refused until CloseDevice. Refused attempts are already in m_calls and
        // m_openModes, while m_nDeviceOpens counts successes only.
        if (!m_bDeviceOpens || !driverLoaded || m_bDeviceOpen)
            return kInvalidDeviceHandle;
        m_bDeviceOpen = true;
        ++m_nDeviceOpens;
        return kDevice;
    }
    void CloseDevice(HwHandle device) override
    {
        m_calls.push_back("CloseDevice");
        if (device == kDevice)
            m_bDeviceOpen = false;
    }
    void DeviceControl(
        HwHandle device, std::uint32_t controlCode, std::span<const std::byte> input, std::span<std::byte> out) override
    {
        m_controlCodes.push_back(controlCode);
        const std::size_t inputSize = input.size();
        const std::size_t outputSize = out.size();
        void* const output = out.data();
        // Only whole 32-bit words are copied: 10 bytes of input give two words and the last two
        // bytes are dropped.
        std::vector<std::uint32_t> words(inputSize / 4);
        std::memcpy(words.data(), input.data(), words.size() * 4);
        if (device != kDevice || !m_bDeviceOpen || words.empty())
            return;
        // Command and sizes must match exactly. Any other request leaves the output untouched and
        // adds nothing to m_calls, though its control code has been recorded.
        if (words[0] == DRV_CMD_GET_VERSION && inputSize == 8 && outputSize == 4) {
            m_calls.push_back("GetVersion");
            std::memcpy(output, &m_nVersion, 4);
        } else if (words[0] == DRV_CMD_READ_MSR && inputSize == 12 && outputSize == 8) {
            m_calls.push_back("ReadMsr " + Hex(words[1]));
            m_msrReads.push_back(words[1]);
            // For an unlisted register the output keeps what the caller put there, which is the
            // only sign of refusal since this method returns nothing. The attempt is logged either
            // way.
            const auto found = m_msrValues.find(words[1]);
            if (found != m_msrValues.end())
                std::memcpy(output, &found->second, 8);
        } else if (words[0] == DRV_CMD_PORT_IO && outputSize == 4) {
            m_calls.push_back("PortIo");
            m_portRequest = words;
            std::memcpy(output, &m_dwPortValue, 4);
        }
    }

    void Sleep(unsigned milliseconds) override { m_calls.push_back("Sleep " + std::to_string(milliseconds)); }

private:
    static constexpr HwHandle kDevice = 77;

    static std::string Hex(std::uint32_t value)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        // The loop body runs at least once, so 0 becomes "0x0". Digits come out lowest first and
        // go in at the front: 26 gives A, then 1, hence "0x1A".
        do {
            text.insert(text.begin(), digits[value % 16]);
            value /= 16;
        } while (value != 0);
        return "0x" + text;
    }
    HwHandle NewHandle()
    {
        // The first handle is 101 and the numbers only rise, so a closed handle does not become
        // valid again and none equals the device handle 77.
        const HwHandle handle = ++m_nextHandle;
        m_openHandles.insert(handle);
        return handle;
    }
    bool IsOpen(HwHandle handle) const { return m_openHandles.count(handle) == 1; }
    HwHandle Fail(std::uint32_t error)
    {
        m_dwLastError = error;
        return kNullHandle;
    }
    bool FailBool(std::uint32_t error)
    {
        m_dwLastError = error;
        return false;
    }

    HwHandle m_nextHandle = 100;
    std::set<HwHandle> m_openHandles;
    bool m_bDeviceOpen = false;
    // Set by failures and not cleared by successes, so it is meaningful only right after a failed
    // call.
    std::uint32_t m_dwLastError = 0;
};

} // namespace ravelin::testing
