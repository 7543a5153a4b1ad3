#pragma once
#include <optional>
#include <string>

namespace ravelin {

// The one-, five- and fifteen-minute load averages.
struct LoadAverages {
    double d1Minute = 0.0;
    double d5Minutes = 0.0;
    double d15Minutes = 0.0;
};

// What the operating system says about the conditions a measurement ran under, beyond the
// facts of the system report. Each is empty where the system does not tell.
class IEnvironmentFacts {
public:
    virtual ~IEnvironmentFacts() = default;
    virtual std::optional<LoadAverages> LoadAverage() = 0;
    // The transparent-huge-page mode: "always", "madvise" or "never".
    virtual std::string TransparentHugePages() = 0;
    // The frequency governor of the first processor, e.g. "performance"; empty under a
    // hypervisor or a kernel without frequency scaling.
    virtual std::string CpuGovernor() = 0;
};

// /proc/loadavg, /sys/kernel/mm/transparent_hugepage/enabled and the cpufreq folder of cpu0.
IEnvironmentFacts& SystemEnvironmentFacts();

// The three averages at the start of a /proc/loadavg text.
std::optional<LoadAverages> LoadAveragesFromText(const std::string& text);
// The chosen word of a sysfs mode list, the one in brackets ("always [madvise] never").
std::string SelectedMode(const std::string& text);

} // namespace ravelin
