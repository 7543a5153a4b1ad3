#include "cpu/hypervisor.h"

#include "cpu/cpu_features.h"
#include "platform/visible_text.h"

namespace ravelin {
namespace {

constexpr std::uint32_t kHypervisorLeaf = 0x40000000;

void AppendRegister(std::string& text, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        text += static_cast<char>((value >> shift) & 0xFF);
}

} // namespace

HypervisorInfo DetectHypervisor(ICpuidSource& cpuid)
{
    HypervisorInfo info;
    if (!cpuid.CpuidExecutes() || cpuid.Query(0).eax < 1)
        return info;
    // Only with the hypervisor bit does leaf 0x40000000 belong to the hypervisor (on bare metal
    // it repeats another leaf).
    if ((cpuid.Query(1).ecx & kFeatureEcxHypervisor) == 0)
        return info;
    info.bPresent = 1;
    // Leaf 0x40000000: EBX ECX EDX hold the vendor text, NUL-padded.
    const CpuidRegisters vendor = cpuid.Query(kHypervisorLeaf);
    AppendRegister(info.strVendor, vendor.ebx);
    AppendRegister(info.strVendor, vendor.ecx);
    AppendRegister(info.strVendor, vendor.edx);
    const std::size_t nul = info.strVendor.find('\0');
    if (nul != std::string::npos)
        info.strVendor.resize(nul);
    info.strVendor = VisibleText(info.strVendor);
    return info;
}

} // namespace ravelin
