#pragma once
#include <cstdint>
#include <string>

namespace ravelin {

// The description of the processor the program runs on. Every number starts at 0 and every
// text empty; 0 or an empty text means absent or undetermined.
class CSystemInfo {
public:
    std::uint32_t m_dwMaxLeaf = 0; // CPUID leaf 0 EAX; 0 without CPUID
    std::string m_strVendor; // leaf 0 EBX EDX ECX, trimmed
    int m_nFamilyEx = 0; // leaf 1 EAX bits 20-27
    int m_nModelEx = 0; // leaf 1 EAX bits 16-19
    int m_nType = 0; // leaf 1 EAX bits 12-13
    int m_nFamily = 0; // leaf 1 EAX bits 8-11
    int m_nModel = 0; // leaf 1 EAX bits 4-7
    int m_nStepping = 0; // leaf 1 EAX bits 0-3
    std::uint32_t m_dwFeatures = 0; // leaf 1 EDX
    int m_nBrandId = 0; // leaf 1 EBX bits 0-3
    int m_nLogicalCount = 0; // leaf 1 EBX bits 16-23
    std::uint32_t m_dwCacheDesc[4] = {}; // leaf 2 EAX EBX ECX EDX
    std::uint32_t m_dwMaxExtLeaf = 0; // leaf 0x80000000 EAX
    std::uint32_t m_dwExtFeatures = 0; // leaf 0x80000001 EDX
    std::string m_strBrand; // leaves 0x80000002-4, trimmed
    std::uint32_t m_dwExtL1Info[4] = {}; // leaf 0x80000005
    std::uint32_t m_dwExtL2Info[4] = {}; // leaf 0x80000006
    std::uint32_t m_dwPowerFlags = 0; // leaf 0x80000007 EDX
    std::string m_strMaker;
    std::string m_strName;
    std::string m_strCodeName;
    int m_nL1DataKB = 0;
    int m_nL1DataWays = 0;
    int m_nL1CodeKB = 0;
    int m_nL1CodeWays = 0;
    int m_nTraceKuops = 0;
    int m_nTraceWays = 0;
    int m_nL2KB = 0;
    int m_nL2Ways = 0;
    int m_nL3KB = 0;
    int m_nL3Ways = 0;
    float m_fMultiplier = 0.0f; // core clock / bus clock

    // Identification through CPUID and the run-time instruction tests; the overloads without an
    // argument use the processor this program runs on.
    int IsCpuidSupported() const;
    int IsCpuidSupported(class ICpuidSource& cpuid) const;
    void ProbeCpuid();
    void ProbeCpuid(class ICpuidSource& cpuid);
    int IsSseEnabled() const;
    int IsSseEnabled(class ICpuidSource& cpuid) const;
    void ClassifyWithoutCpuid();
    void ClassifyWithoutCpuid(class ICpuidSource& cpuid);
    void DecodeCacheInfo();
    void IdentifyProcessor();
    // Sets every cache size and associativity that is still 0 from the deterministic
    // cache-parameter leaves (Intel leaf 4; AMD leaves 0x8000001D and 0x80000006 EDX).
    void FillFromCacheLeaves(class ICpuidSource& cpuid);

    // Bus ratio and Cyrix identification through the hardware-access driver; the overloads
    // without an argument use the machine's own driver.
    void DetectMultiplier();
    void DetectMultiplier(class IHardwareAccess& hardware);
    void ReadRatioIntelFamily6(class IHardwareAccess& hardware);
    void ReadRatioIntelFamily15Early(class IHardwareAccess& hardware);
    void ReadRatioIntelFamily15(class IHardwareAccess& hardware);
    void ReadRatioIntelMaxNonTurbo(class IHardwareAccess& hardware);
    void ReadRatioAmdFamily5(class IHardwareAccess& hardware);
    void ReadRatioAmdFamily6(class IHardwareAccess& hardware);
    void ReadRatioAmdPState0(class IHardwareAccess& hardware);
    void ReadRatioCentaurFamily5Fixed(class IHardwareAccess& hardware);
    void ReadRatioCentaurFamily5Fraction(class IHardwareAccess& hardware);
    void ReadRatioCentaurFamily6(class IHardwareAccess& hardware);
    void IdentifyCyrix();
    void IdentifyCyrix(class IHardwareAccess& hardware);
};

} // namespace ravelin
