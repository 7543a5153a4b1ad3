#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cpuid_source.h"
#include "platform/processor_affinity.h"

namespace ravelin {

// Intel's hybrid parts mix two kinds of core; CPUID leaf 7 EDX bit 15 says a part is one, and
// leaf 0x1A EAX bits 31-24, read on each logical processor, say which kind that one is.
enum class CoreKind { None, Performance, Efficiency, Other };

bool IsHybridProcessor(ICpuidSource& cpuid);
CoreKind CoreKindFromLeaf1A(const CpuidRegisters& leaf1A);
// "performance", "efficiency", "other"; empty for None.
std::string CoreKindName(CoreKind kind);

// One processor the run may use, for the report of the result document.
struct AllowedProcessorRecord {
    int nProcessor = 0;
    int nCore = -1;
    int nPackage = -1;
    std::vector<int> siblings; // its core's SMT threads, itself included
    CoreKind kind = CoreKind::None;

    bool operator==(const AllowedProcessorRecord&) const = default;
};

// The places as the kernel gives them, with each processor's core kind on a hybrid part; leaf1AOn
// runs CPUID leaf 0x1A on the processor it is given (nothing when it cannot).
std::vector<AllowedProcessorRecord> DescribeAllowedProcessors(const std::vector<ProcessorPlace>& places, bool hybrid,
    const std::function<std::optional<CpuidRegisters>(int processor)>& leaf1AOn);

// The processors this process may run on, with their places from /sys and, on a hybrid part,
// their core kinds by CPUID on each of them.
std::vector<AllowedProcessorRecord> DescribeThisMachinesAllowedProcessors();

} // namespace ravelin
