/*
 * Reads and sets the calling thread's processor mask, converts between processor numbers and the
 * kernel's list text, and reads topology files below a given folder. The folder readers use the
 * same list parser and turn text it rejects into an empty list, so their callers see no error.
 * QueryCpuidOnProcessor pins the thread to one processor, queries it and puts the former mask
 * back.
 */
#include "platform/processor_affinity.h"

#include "platform/text_file.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

namespace ravelin {
namespace {

// Kernels may be built for more processors than a cpu_set_t holds; a dynamic set of this many
// covers every x86-64 configuration (CONFIG_NR_CPUS is at most 8192).
constexpr int kMostProcessors = 8192;

// Owns a mask of 8192 bits, cleared on construction. m_size is its length in bytes (1024), which
// the CPU_*_S macros and the affinity calls need along with the pointer.
struct CpuSet {
    CpuSet()
        : m_pSet(CPU_ALLOC(kMostProcessors))
        , m_size(CPU_ALLOC_SIZE(kMostProcessors))
    {
        CPU_ZERO_S(m_size, m_pSet.get());
    }
    struct Free {
        void operator()(cpu_set_t* set) const { CPU_FREE(set); }
    };
    std::unique_ptr<cpu_set_t, Free> m_pSet;
    std::size_t m_size;
};

// The whole text must be one decimal number: "", "3x" and " 3" are refused. A leading minus is
// accepted, so range checks are left to the caller.
std::optional<int> Integer(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::vector<int> AllowedProcessors()
{
    CpuSet set;
    std::vector<int> processors;
    // Process id 0 means the calling thread. The kernel refuses a mask smaller than its own, and
    // any failure gives an empty list.
    if (sched_getaffinity(0, set.m_size, set.m_pSet.get()) != 0)
        return processors;
    for (int cpu = 0; cpu < kMostProcessors; ++cpu)
        if (CPU_ISSET_S(static_cast<std::size_t>(cpu), set.m_size, set.m_pSet.get()))
            processors.push_back(cpu);
    return processors;
}

bool RestrictToProcessors(const std::vector<int>& processors, std::string& error)
{
    // The numbers are checked while the mask is being built, so a bad one returns before the
    // thread's affinity changes. An empty list makes an empty mask, which the kernel refuses.
    CpuSet set;
    for (const int cpu : processors) {
        if (cpu < 0 || cpu >= kMostProcessors) {
            error = "processor " + std::to_string(cpu) + " does not exist";
            return false;
        }
        CPU_SET_S(static_cast<std::size_t>(cpu), set.m_size, set.m_pSet.get());
    }
    if (sched_setaffinity(0, set.m_size, set.m_pSet.get()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

// For "0-2,5" the first item adds 0, 1 and 2 and start moves to 4; the second has no dash, so last
// equals first and 5 is added. Empty text is a valid empty list, while a malformed item, such as
// the one after a trailing comma, rejects the whole text.
std::optional<std::vector<int>> ParseKernelProcessorList(const std::string& text)
{
    std::vector<int> processors;
    const std::string list = Trimmed(text);
    if (list.empty())
        return processors;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t dash = item.find('-');
        const std::optional<int> first = Integer(item.substr(0, dash));
        const std::optional<int> last = dash == std::string::npos ? first : Integer(item.substr(dash + 1));
        // The upper bound also limits the loop below, so a huge range cannot fill the memory.
        if (!first || !last || *first < 0 || *last < *first || *last >= kMostProcessors)
            return std::nullopt;
        for (int cpu = *first; cpu <= *last; ++cpu)
            processors.push_back(cpu);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Items may overlap, as in "0-3,2". Sorting comes first because std::unique drops adjacent
    // duplicates only.
    std::sort(processors.begin(), processors.end());
    processors.erase(std::unique(processors.begin(), processors.end()), processors.end());
    return processors;
}

// Expects ascending numbers without duplicates, as the parser returns them. For 0, 1, 2, 5, 6 it
// gives "0-2,5,6": a run of three or more takes a dash, a pair takes a comma.
std::string FormatKernelProcessorList(const std::vector<int>& processors)
{
    std::string text;
    for (std::size_t i = 0; i < processors.size();) {
        std::size_t last = i;
        while (last + 1 < processors.size() && processors[last + 1] == processors[last] + 1)
            ++last;
        if (!text.empty())
            text += ',';
        text += std::to_string(processors[i]);
        if (last > i) {
            text += last == i + 1 ? ',' : '-';
            text += std::to_string(processors[last]);
        }
        i = last + 1;
    }
    return text;
}

std::vector<int> OnlineProcessors(const std::string& cpuFolder)
{
    return ParseKernelProcessorList(ReadTextFile((cpuFolder + "/online").c_str())).value_or(std::vector<int> {});
}

std::vector<ProcessorPlace> ReadProcessorPlaces(const std::string& cpuFolder, const std::vector<int>& processors)
{
    std::vector<ProcessorPlace> places;
    for (const int cpu : processors) {
        ProcessorPlace place;
        place.nProcessor = cpu;
        const std::string folder = cpuFolder + "/cpu" + std::to_string(cpu) + "/topology/";
        // -1 stands for an unknown number. A processor with unreadable topology still gets its
        // entry, so the result matches the input in length and order.
        place.nCore = Integer(Trimmed(ReadTextFile((folder + "core_id").c_str()))).value_or(-1);
        place.nPackage = Integer(Trimmed(ReadTextFile((folder + "physical_package_id").c_str()))).value_or(-1);
        place.siblings = ParseKernelProcessorList(ReadTextFile((folder + "thread_siblings_list").c_str()))
                             .value_or(std::vector<int> {});
        places.push_back(std::move(place));
    }
    return places;
}

std::optional<CpuidRegisters> QueryCpuidOnProcessor(int processor, std::uint32_t leaf, std::uint32_t subleaf)
{
    if (processor < 0 || processor >= kMostProcessors)
        return std::nullopt;
    // Saved before anything changes; if the mask cannot be read, the thread is not moved at all.
    CpuSet before;
    if (sched_getaffinity(0, before.m_size, before.m_pSet.get()) != 0)
        return std::nullopt;
    CpuSet only;
    CPU_SET_S(static_cast<std::size_t>(processor), only.m_size, only.m_pSet.get());
    if (sched_setaffinity(0, only.m_size, only.m_pSet.get()) != 0)
        return std::nullopt;
    // The kernel moves the thread before sched_setaffinity returns.
    const CpuidRegisters registers = SystemCpuidSource().Query(leaf, subleaf);
    // Without this the thread would stay pinned to the queried processor. The registers wait in a
    // local so that the mask is restored before returning.
    sched_setaffinity(0, before.m_size, before.m_pSet.get());
    return registers;
}

} // namespace ravelin
