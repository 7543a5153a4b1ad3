#pragma once
#include <string>

#include "platform/cpuid_source.h"

namespace ravelin {

// Whether the processor says it runs under a hypervisor, and the hypervisor's vendor text
// ("KVMKVMKVM", "Microsoft Hv", "VMwareVMware", ...), empty when it gives none.
struct HypervisorInfo {
    int bPresent = 0;
    std::string strVendor;
};

HypervisorInfo DetectHypervisor(ICpuidSource& cpuid);

} // namespace ravelin
