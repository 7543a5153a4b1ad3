#include "cpu/processor_identification.h"

#include "platform/cpuid_source.h"

namespace ravelin {

CSystemInfo IdentifyProcessorOf(ICpuidSource& cpuid)
{
    CSystemInfo info;
    if (!info.IsCpuidSupported(cpuid)) {
        info.ClassifyWithoutCpuid(cpuid);
        return info;
    }
    info.ProbeCpuid(cpuid);
    // Naming reads the decoded L2 and overrides cache fields, so it follows decoding; the leaves
    // only fill what both left undetermined.
    info.DecodeCacheInfo();
    info.IdentifyProcessor();
    info.FillFromCacheLeaves(cpuid);
    return info;
}

CSystemInfo IdentifyThisProcessor()
{
    return IdentifyProcessorOf(SystemCpuidSource());
}

} // namespace ravelin
