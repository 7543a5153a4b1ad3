// The SIMD units this processor reports.
#pragma once

#include "frame_analysis.h"

namespace tern {

// CPUID leaf 1 EDX bits 23 (MMX), 25 (SSE), 26 (SSE2); leaf 0x80000001 EDX bits 31 (3DNow!) and
// 30 (extended 3DNow!).
UnitSet ProcessorUnits();

} // namespace tern
