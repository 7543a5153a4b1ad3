#pragma once
#include "cpu/system_info.h"

namespace ravelin {

class ICpuidSource;

// The whole identification of a processor: with CPUID, ProbeCpuid, DecodeCacheInfo,
// IdentifyProcessor and then the cache fields still 0 from the deterministic cache leaves;
// without it, ClassifyWithoutCpuid.
CSystemInfo IdentifyProcessorOf(ICpuidSource& cpuid);

// The same on the processor this program runs on.
CSystemInfo IdentifyThisProcessor();

} // namespace ravelin
