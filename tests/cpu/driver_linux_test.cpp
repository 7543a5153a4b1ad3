// The Linux driver layer against stand-ins in a temporary directory: a file for the msr device
// (8-byte values at the registers' offsets, a sparse file past 3 GB, so it is moved, never copied),
// a file for /dev/port, and a script in place of modprobe that makes the module and its device
// appear and disappear. Nothing here touches the
// machine's own devices or modules.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "cpu/driver_control.h"
#include "cpu/system_info.h"
#include "platform/hw_access.h"
#include "support/scratch_folder.h"

namespace ravelin {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and a LinuxHardwarePaths that points into it. SetUp creates the
// port file and the prepared registers, but no msr device, module directory or modprobe: the test
// decides whether the module is already loaded, can be loaded or is missing.
class LinuxDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_paths.strMsrDevice = (m_dir / "msr").string();
        m_paths.strPortDevice = (m_dir / "port").string();
        m_paths.strModuleDirectory = (m_dir / "module_msr").string();
        m_paths.strModprobe = (m_dir / "modprobe").string();
        m_prepared = m_dir / "msr.prepared";

        // The bytes all differ, so swapped halves would show: the low half is 0x55667788 and the
        // high half 0x11223344.
        WriteAt(m_prepared, 0x2A, 0x1122334455667788ull);
        WriteAt(m_prepared, 0xC0010015, 0x0A0B0C0D01020304ull);
        std::ofstream(m_paths.strPortDevice, std::ios::binary) << std::string(0x100, '\0');
        m_port = m_paths.strPortDevice;
    }

    static void WriteAt(const fs::path& file, std::uint64_t offset, std::uint64_t value)
    {
        // Opening for reading and writing fails on a missing file, and opening for writing alone
        // would truncate it and lose the registers written before. So the file is created first
        // and then changed in place.
        if (!fs::exists(file))
            std::ofstream(file, std::ios::binary).flush();
        std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekp(static_cast<std::streamoff>(offset));
        stream.write(reinterpret_cast<const char*>(&value), sizeof value);
    }

    // The stand-in logs its arguments and loads or unloads the "module".
    void InstallModprobe()
    {
        std::ofstream script(m_paths.strModprobe);
        script << "#!/bin/sh\n"
               << "echo \"$*\" >> '" << (m_dir / "modprobe.log").string() << "'\n"
               << "if [ \"$1\" = -r ]; then mv '" << m_paths.strMsrDevice << "' '" << m_prepared.string()
               << "' && rmdir '" << m_paths.strModuleDirectory << "'; else mkdir '" << m_paths.strModuleDirectory
               << "' && mv '" << m_prepared.string() << "' '" << m_paths.strMsrDevice << "'; fi\n";
        // The script must be written out and closed before it runs, as Linux refuses to execute a
        // file that is open for writing.
        script.close();
        fs::permissions(m_paths.strModprobe, fs::perms::owner_all);
    }
    void LoadModuleBeforehand()
    {
        fs::create_directory(m_paths.strModuleDirectory);
        fs::rename(m_prepared, m_paths.strMsrDevice);
    }
    // A missing log reads as an empty string, which is how a test sees that modprobe never ran.
    std::string ModprobeLog() const
    {
        std::ifstream log(m_dir / "modprobe.log");
        return std::string(std::istreambuf_iterator<char>(log), {});
    }
    bool ModuleLoaded() const { return fs::exists(m_paths.strModuleDirectory); }

    // Must stand before m_dir, which is initialized from it: members are initialized in the order
    // of their declaration.
    const testing::ScratchFolder m_scratch { "ravelin_driver_" };
    const fs::path& m_dir = m_scratch.Path();
    fs::path m_prepared;
    fs::path m_port;
    LinuxHardwarePaths m_paths;
};

struct Registers {
    std::uint32_t dwLow2A = 0;
    std::uint32_t dwHigh2A = 0;
    std::uint32_t dwLowHwcr = 0;
    std::uint32_t dwHighHwcr = 0;
    // Starts at 1, so the zeros expected after a failed read prove that ReadMsr wrote them.
    std::uint32_t dwLowMissing = 1;
    std::uint32_t dwHighMissing = 1;
};

int ReadThree(IHardwareAccess& hardware, Registers& r)
{
    return UseDriver(hardware, [&r](CDriverControl& driver) {
        driver.ReadMsr(0x2A, r.dwLow2A, r.dwHigh2A);
        driver.ReadMsr(0xC0010015, r.dwLowHwcr, r.dwHighHwcr);
        // The prepared file ends 8 bytes after offset 0xC0010015, at 0xC001001D, so this read
        // starts past its end and gets no data.
        driver.ReadMsr(0xC0010064, r.dwLowMissing, r.dwHighMissing);
    });
}

TEST_F(LinuxDriverTest, LoadsTheModuleReadsRegistersAndUnloadsWhatItLoaded)
{
    InstallModprobe();
    auto hardware = CreateLinuxHardwareAccess(m_paths);
    Registers r;
    ASSERT_EQ(ReadThree(*hardware, r), 1);
    EXPECT_EQ(r.dwLow2A, 0x55667788u);
    EXPECT_EQ(r.dwHigh2A, 0x11223344u);
    // An index above 2^31 is a file offset too.
    EXPECT_EQ(r.dwLowHwcr, 0x01020304u);
    EXPECT_EQ(r.dwHighHwcr, 0x0A0B0C0Du);
    // A read the kernel refuses leaves zeros.
    EXPECT_EQ(r.dwLowMissing, 0u);
    EXPECT_EQ(r.dwHighMissing, 0u);
    // modprobe ran with the fixed arguments only, and the machine is as it was.
    EXPECT_EQ(ModprobeLog(), "msr\n-r msr\n");
    EXPECT_FALSE(ModuleLoaded());
}

TEST_F(LinuxDriverTest, ModuleLoadedBeforeIsUsedAndLeftLoaded)
{
    // The working script is there so that an unwanted modprobe call would leave a line in the log.
    InstallModprobe();
    LoadModuleBeforehand();
    auto hardware = CreateLinuxHardwareAccess(m_paths);
    Registers r;
    ASSERT_EQ(ReadThree(*hardware, r), 1);
    EXPECT_EQ(r.dwLow2A, 0x55667788u);
    EXPECT_EQ(ModprobeLog(), "");
    EXPECT_TRUE(ModuleLoaded());
}

TEST_F(LinuxDriverTest, PortRequestWritesTheIndexAndReadsTheDataPort)
{
    LoadModuleBeforehand();
    {
        // A plain file cannot act as an indexed register, so the answer lies ready at 0x23 and the
        // index written to 0x22 is checked afterwards. The inner block closes the stream, which
        // puts the byte into the file before the driver layer reads it.
        std::fstream port(m_port, std::ios::in | std::ios::out | std::ios::binary);
        port.seekp(0x23);
        port.put(static_cast<char>(0x31));
    }
    auto hardware = CreateLinuxHardwareAccess(m_paths);
    CSystemInfo info;
    info.m_strVendor = "CyrixInstead";
    info.DetectMultiplier(*hardware);
    EXPECT_EQ(info.m_strName, "6x86");
    EXPECT_EQ(info.m_fMultiplier, 2.0f);

    std::ifstream port(m_port, std::ios::binary);
    port.seekg(0x22);
    EXPECT_EQ(port.get(), 0xFE);
}

TEST_F(LinuxDriverTest, WithoutModprobeOrModuleEveryReaderLeavesTheRecordAlone)
{
    // m_paths.strModprobe names no file here.
    auto hardware = CreateLinuxHardwareAccess(m_paths);
    const char* vendors[] = { "GenuineIntel", "AuthenticAMD", "CentaurHauls", "CyrixInstead" };
    for (const char* vendor : vendors) {
        // One hardware object serves all twelve records, so a failed load must leave nothing
        // behind that lets a later one succeed. The Cyrix records also show the L1 size staying at
        // 0 instead of taking its default.
        for (int family : { 5, 6, 15 }) {
            CSystemInfo info;
            info.m_strVendor = vendor;
            info.m_nFamily = family;
            info.m_nModel = 9;
            info.m_nFamilyEx = family == 15 ? 8 : 0;
            info.m_strName = "Name";
            info.m_fMultiplier = 3.5f;
            info.DetectMultiplier(*hardware);
            EXPECT_EQ(info.m_fMultiplier, 3.5f) << vendor << " family " << family;
            EXPECT_EQ(info.m_strName, "Name");
            EXPECT_EQ(info.m_nL1DataKB, 0);
        }
    }
    EXPECT_FALSE(ModuleLoaded());
    // The service registration lives in the object only; another run finds nothing either.
    CDriverControl driver(*hardware);
    EXPECT_EQ(driver.LoadDriver(1), 0);
    EXPECT_EQ(driver.GetServiceName(), "");
}

TEST_F(LinuxDriverTest, OnlyTheDriversDevicePathOpens)
{
    LoadModuleBeforehand();
    auto hardware = CreateLinuxHardwareAccess(m_paths);
    EXPECT_EQ(hardware->OpenDevice("\\\\.\\Other", DeviceOpenMode::ExistingDevice), kInvalidDeviceHandle);
    // The Windows device name serves on Linux too, while the file behind it comes from m_paths.
    const HwHandle device = hardware->OpenDevice("\\\\.\\HwGate", DeviceOpenMode::ExistingDevice);
    ASSERT_NE(device, kInvalidDeviceHandle);
    // Starts at 0, so the 100 must come from the request. It is also the lowest version that
    // UseDriver accepts.
    std::int32_t version = 0;
    const std::uint32_t request[2] = { DRV_CMD_GET_VERSION, 0 };
    hardware->DeviceControl(
        device, DRV_IOCTL_NT, std::as_bytes(std::span(request)), std::as_writable_bytes(std::span(&version, 1)));
    EXPECT_EQ(version, 100);
    // No CDriverControl owns this handle, so the test closes it itself.
    hardware->CloseDevice(device);
}

} // namespace
} // namespace ravelin
