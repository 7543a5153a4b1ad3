/*
 * Reads CPUID feature bits into a UnitSet on each call; a leaf the processor does not support
 * leaves its flags false.
 */
#include "cpu_units.h"

#include <cpuid.h>

namespace tern {

UnitSet ProcessorUnits()
{
    UnitSet units;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        units.bMMX = (edx >> 23) & 1u;
        units.bSSE = (edx >> 25) & 1u;
        units.bSSE2 = (edx >> 26) & 1u;
    }
    if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx)) {
        units.b3DNow = (edx >> 31) & 1u;
        units.bE3DNow = (edx >> 30) & 1u;
    }
    return units;
}

} // namespace tern
