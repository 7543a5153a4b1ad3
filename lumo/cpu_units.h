#pragma once
#include <cstdint>

namespace lumo {

// The unit mask for a processor whose CPUID leaf 1 and leaf 0x80000001 returned these EDX words:
// the units the processor has and that LAME has a switch for.
std::uint32_t UnitMaskFromCpuid(std::uint32_t standardEdx, std::uint32_t extendedEdx);

// The mask for the processor this runs on.
std::uint32_t ProcessorUnitMask();

} // namespace lumo
