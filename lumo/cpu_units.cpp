/*
 * Turns the processor's CPUID feature bits into MPGE_UNIT_ flags. ProcessorUnitMask reads the two
 * EDX words, and UnitMaskFromCpuid maps them without touching the hardware, so it gives the same
 * answer for the same words on any machine.
 */
#include "cpu_units.h"

#include <cpuid.h>

#include "encoder/mpge_interface.h"

namespace lumo {

std::uint32_t UnitMaskFromCpuid(std::uint32_t standardEdx, std::uint32_t extendedEdx)
{
    std::uint32_t mask = 0;
    if (standardEdx & (1u << 23))
        mask |= MPGE_UNIT_MMX;
    if (standardEdx & (1u << 25))
        mask |= MPGE_UNIT_SSE;
    if (standardEdx & (1u << 26))
        mask |= MPGE_UNIT_SSE2;
    if (extendedEdx & (1u << 31))
        mask |= MPGE_UNIT_3DNOW;
    // Bit 30 is AMD's extended 3DNow!; Intel leaves it clear.
    if (extendedEdx & (1u << 30))
        mask |= MPGE_UNIT_E3DNOW;
    return mask;
}

std::uint32_t ProcessorUnitMask()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // A leaf the processor does not report leaves its word at 0, so the units it describes are
    // absent from the mask.
    std::uint32_t standardEdx = 0;
    std::uint32_t extendedEdx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        standardEdx = edx;
    // GCC's header returns the highest leaf unsigned, Clang's signed.
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000001u
        && __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx))
        extendedEdx = edx;
    return UnitMaskFromCpuid(standardEdx, extendedEdx);
}

} // namespace lumo
