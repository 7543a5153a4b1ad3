#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cpuid_source.h"

namespace ravelin {

// The logical processors (kernel numbers from 0) this process may run on, ascending:
// sched_getaffinity of the calling thread. Empty when the kernel does not say.
std::vector<int> AllowedProcessors();

// Restricts the calling thread, and every thread it starts from now on, to these processors
// (sched_setaffinity). Called before any other thread exists, it restricts the whole run. The
// error names the processors the kernel refused.
bool RestrictToProcessors(const std::vector<int>& processors, std::string& error);

// Where one logical processor sits, from /sys/devices/system/cpu/cpuN/topology: -1 or empty
// where the kernel does not say.
struct ProcessorPlace {
    int nProcessor = 0;
    int nCore = -1; // core_id: unique within its package
    int nPackage = -1; // physical_package_id
    std::vector<int> siblings; // thread_siblings_list: the SMT threads of its core, itself included
};

// The places of the given processors under a folder laid out as /sys/devices/system/cpu (tests
// pass a recorded tree).
std::vector<ProcessorPlace> ReadProcessorPlaces(const std::string& cpuFolder, const std::vector<int>& processors);
inline constexpr const char* kSystemCpuFolder = "/sys/devices/system/cpu";

// The kernel's list format ("0-3,8,10-11"), ascending and without repeats; nothing for text
// that is not one.
std::optional<std::vector<int>> ParseKernelProcessorList(const std::string& text);

// The same format from a list: consecutive processors become a range.
std::string FormatKernelProcessorList(const std::vector<int>& processors);

// The processors online (/sys/devices/system/cpu/online); empty when the kernel does not say.
std::vector<int> OnlineProcessors(const std::string& cpuFolder = kSystemCpuFolder);

// CPUID on one processor: the calling thread runs there for the query and then gets its
// affinity back. Nothing when it may not run there.
std::optional<CpuidRegisters> QueryCpuidOnProcessor(int processor, std::uint32_t leaf, std::uint32_t subleaf = 0);

} // namespace ravelin
