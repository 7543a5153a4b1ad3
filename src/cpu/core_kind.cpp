/*
 * Builds a record for each processor the process may run on, with its core kind where the part is
 * hybrid. IsHybridProcessor decides once whether leaf 0x1A is asked at all;
 * DescribeAllowedProcessors then copies each place and passes what its callback returns to
 * CoreKindFromLeaf1A. Places, flag and callback come in as arguments, so that step touches no
 * hardware itself, and DescribeThisMachinesAllowedProcessors supplies the real ones.
 */
#include "cpu/core_kind.h"

namespace ravelin {

bool IsHybridProcessor(ICpuidSource& cpuid)
{
    if (!cpuid.CpuidExecutes())
        return false;
    const CpuidRegisters vendor = cpuid.Query(0);
    // "GenuineIntel" in EBX, EDX, ECX: other vendors define leaf 7 EDX bit 15 otherwise or not at all.
    const bool intel = vendor.ebx == 0x756e6547 && vendor.edx == 0x49656e69 && vendor.ecx == 0x6c65746e;
    // EAX of leaf 0 is the highest basic leaf. Testing it first means leaf 7 is queried only where
    // leaf 0x1A exists too.
    return intel && vendor.eax >= 0x1A && (cpuid.Query(7, 0).edx & (1u << 15)) != 0;
}

CoreKind CoreKindFromLeaf1A(const CpuidRegisters& leaf1A)
{
    // For example, EAX 0x40000001 shifts down to 0x40 and gives Performance.
    switch (leaf1A.eax >> 24) {
    case 0x00:
        return CoreKind::None;
    case 0x20: // Intel Atom
        return CoreKind::Efficiency;
    case 0x40: // Intel Core
        return CoreKind::Performance;
    default:
        return CoreKind::Other;
    }
}

std::string CoreKindName(CoreKind kind)
{
    switch (kind) {
    case CoreKind::Performance:
        return "performance";
    case CoreKind::Efficiency:
        return "efficiency";
    case CoreKind::Other:
        return "other";
    case CoreKind::None:
        break;
    }
    return std::string();
}

std::vector<AllowedProcessorRecord> DescribeAllowedProcessors(const std::vector<ProcessorPlace>& places, bool hybrid,
    const std::function<std::optional<CpuidRegisters>(int processor)>& leaf1AOn)
{
    std::vector<AllowedProcessorRecord> records;
    for (const ProcessorPlace& place : places) {
        AllowedProcessorRecord record { place.nProcessor, place.nCore, place.nPackage, place.siblings, CoreKind::None };
        // When the callback returns nothing, the kind stays None and the record is still added, so
        // records match places one to one and in order.
        if (hybrid)
            if (const std::optional<CpuidRegisters> leaf = leaf1AOn(place.nProcessor))
                record.kind = CoreKindFromLeaf1A(*leaf);
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<AllowedProcessorRecord> DescribeThisMachinesAllowedProcessors()
{
    return DescribeAllowedProcessors(ReadProcessorPlaces(kSystemCpuFolder, AllowedProcessors()),
        IsHybridProcessor(SystemCpuidSource()), [](int processor) { return QueryCpuidOnProcessor(processor, 0x1A); });
}

} // namespace ravelin
