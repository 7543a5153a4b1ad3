/*
 * Answers questions about the running Linux system by asking the kernel and the C library anew on
 * each call. Version joins the uname release with the distribution's name, which
 * PrettyNameFromOsRelease takes from the os-release text, and passes both through VisibleText. A
 * failed query gives a fallback value instead of an error, such as zero memory or one processor.
 * SystemFacts hands out one shared object without fields.
 */
#include "platform/system_facts.h"

#include "platform/text_file.h"
#include "platform/visible_text.h"

#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <sstream>

namespace ravelin {
namespace {

// Undoes the shell-style quoting that os-release allows for a value.
std::string Unquote(const std::string& value)
{
    // Unquoted text is returned unchanged.
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\''))
        return value;
    const char quote = value.front();
    // Whatever follows the last matching quote is dropped. If the opening quote is the only one,
    // end is 0 and the result is empty.
    const std::size_t end = value.rfind(quote);
    std::string text;
    for (std::size_t i = 1; i < end; ++i) {
        // Within double quotes a backslash is dropped and the next character kept; within single
        // quotes it is an ordinary character.
        if (quote == '"' && value[i] == '\\' && i + 1 < end)
            ++i;
        text += value[i];
    }
    return text;
}

class LinuxSystemFacts final : public ISystemFacts {
public:
    OsVersionRecord Version() override
    {
        OsVersionRecord record;
        record.nPlatformId = kPlatformLinux;
        utsname names {};
        if (uname(&names) == 0)
            record.strRelease = VisibleText(names.release);
        // The copy under /usr/lib is the standard fallback when /etc has none.
        std::string osRelease = ReadTextFile("/etc/os-release");
        if (osRelease.empty())
            osRelease = ReadTextFile("/usr/lib/os-release");
        record.strPrettyName = PrettyNameFromOsRelease(osRelease);
        return record;
    }

    int ProcessorCount() override
    {
        // taskset or a container's cpuset may leave fewer than are online; more threads than
        // these would only share them.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        // The call can fail when the kernel's mask is larger than cpu_set_t; the online count then
        // stands in.
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            const int count = CPU_COUNT(&allowed);
            if (count > 0)
                return count;
        }
        return OnlineProcessorCount();
    }

    int OnlineProcessorCount() override
    {
        const long count = sysconf(_SC_NPROCESSORS_ONLN);
        // sysconf gives -1 when it cannot tell, so at least one processor is reported.
        return count > 0 ? static_cast<int>(count) : 1;
    }

    std::uint64_t TotalMemoryBytes() override
    {
        struct sysinfo info { };
        if (sysinfo(&info) != 0)
            return 0;
        // totalram counts units of mem_unit bytes. Widening it first keeps the product from
        // overflowing where long has 32 bits.
        return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
    }

    LocalTime Now() override
    {
        const time_t now = time(nullptr);
        tm parts {};
        LocalTime local;
        // On failure the record goes back with all its fields zero.
        if (localtime_r(&now, &parts) == nullptr)
            return local;
        // tm counts years from 1900 and months from 0, and gives the offset in seconds: 19800
        // becomes 330 minutes.
        local.nYear = parts.tm_year + 1900;
        local.nMonth = parts.tm_mon + 1;
        local.nDay = parts.tm_mday;
        local.nHour = parts.tm_hour;
        local.nMinute = parts.tm_min;
        local.nSecond = parts.tm_sec;
        local.nUtcOffsetMinutes = static_cast<int>(parts.tm_gmtoff / 60);
        return local;
    }
};

} // namespace

std::string PrettyNameFromOsRelease(const std::string& osRelease)
{
    std::istringstream lines(osRelease);
    std::string line;
    const std::string key = "PRETTY_NAME=";
    while (std::getline(lines, line)) {
        // Matches only at the start of a line, and the first match wins.
        if (line.compare(0, key.size(), key) == 0)
            return VisibleText(Unquote(line.substr(key.size())));
    }
    return std::string();
}

ISystemFacts& SystemFacts()
{
    static LinuxSystemFacts facts;
    return facts;
}

} // namespace ravelin
