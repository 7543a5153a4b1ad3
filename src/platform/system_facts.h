#pragma once
#include <cstdint>
#include <string>

namespace ravelin {

// Platform identifiers of a version record: the two Windows lines, and Linux.
enum : int {
    kPlatformWindows9x = 1,
    kPlatformWindowsNT = 2,
    kPlatformLinux = 0x100,
};

// What the operating system says about its version.
struct OsVersionRecord {
    int nPlatformId = 0;
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
    std::string strServicePack; // Windows: the service-pack text
    std::string strRelease; // Linux: the kernel release (uname)
    std::string strPrettyName; // Linux: PRETTY_NAME of /etc/os-release, empty when none
};

struct LocalTime {
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
    int nUtcOffsetMinutes = 0; // local time minus UTC, e.g. 60 for CET, -300 for EST
};

// The facts of the machine that the system report prints.
class ISystemFacts {
public:
    virtual ~ISystemFacts() = default;
    virtual OsVersionRecord Version() = 0;
    // The processors this process may run on (its affinity mask).
    virtual int ProcessorCount() = 0;
    // The processors online, of which the process may be allowed fewer.
    virtual int OnlineProcessorCount() = 0;
    // Total physical memory in bytes.
    virtual std::uint64_t TotalMemoryBytes() = 0;
    virtual LocalTime Now() = 0;
};

// uname, /etc/os-release, sysconf, sysinfo and localtime_r.
ISystemFacts& SystemFacts();

// PRETTY_NAME of an os-release text, unquoted; empty when there is none.
std::string PrettyNameFromOsRelease(const std::string& osRelease);

} // namespace ravelin
