#include <cstdint>

#include "cpu/driver_control.h"
#include "cpu/system_info.h"

namespace ravelin {
namespace {

struct IntelP6Ratio {
    float fOther;
    float fModel11;
};

// Indexed by EBL_CR_POWERON bits 25-22, plus 16 for bit 27 on the parts that have it.
constexpr IntelP6Ratio kIntelP6Ratios[32] = {
    { 5.0f, 12.0f }, { 3.0f, 3.5f }, { 4.0f, 3.5f }, { 2.0f, 4.0f }, //
    { 5.5f, 5.5f }, { 3.5f, 3.5f }, { 4.5f, 11.5f }, { 2.5f, 3.5f }, //
    { 16.0f, 16.0f }, { 7.0f, 7.0f }, { 8.0f, 8.0f }, { 6.0f, 6.0f }, //
    { 2.0f, 4.0f }, { 7.5f, 7.5f }, { 1.5f, 3.5f }, { 6.5f, 6.5f }, //
    { 9.0f, 9.0f }, { 11.0f, 11.0f }, { 12.0f, 12.0f }, { 2.0f, 3.5f }, //
    { 9.5f, 9.5f }, { 11.5f, 11.5f }, { 8.5f, 8.5f }, { 2.5f, 3.5f }, //
    { 3.5f, 3.5f }, { 7.0f, 3.5f }, { 13.0f, 13.0f }, { 10.0f, 10.0f }, //
    { 14.0f, 14.0f }, { 7.5f, 3.5f }, { 15.0f, 15.0f }, { 10.5f, 10.5f }, //
};

} // namespace

void CSystemInfo::DetectMultiplier()
{
    DetectMultiplier(SystemHardwareAccess());
}

void CSystemInfo::DetectMultiplier(IHardwareAccess& hardware)
{
    // Each reader decodes registers of its own processors only; a later part at the same family
    // number keeps its ratio elsewhere or not at all. From extended model 1 on, Intel's family 6
    // no longer holds the power-on ratio code in MSR 0x2A.
    if (m_strVendor == "GenuineIntel") {
        if (m_nFamily == 6 && m_nModelEx == 0)
            ReadRatioIntelFamily6(hardware);
        else if (m_nFamily == 6)
            ReadRatioIntelMaxNonTurbo(hardware);
        else if (m_nFamily == 15 && m_nFamilyEx == 0 && m_nModel <= 1)
            ReadRatioIntelFamily15Early(hardware);
        else if (m_nFamily == 15 && m_nFamilyEx == 0)
            ReadRatioIntelFamily15(hardware);
        return;
    }
    if (m_strVendor == "AuthenticAMD") {
        if (m_nFamily == 5 && ((m_nModel == 8 && m_nStepping >= 8) || m_nModel >= 9))
            ReadRatioAmdFamily5(hardware);
        else if (m_nFamily == 6)
            ReadRatioAmdFamily6(hardware);
        else if (m_nFamily == 15 && m_nFamily + m_nFamilyEx >= 0x17)
            ReadRatioAmdPState0(hardware);
        return;
    }
    if (m_strVendor == "CentaurHauls") {
        if (m_nFamily == 5 && m_nModel == 8 && m_nStepping <= 6)
            ReadRatioCentaurFamily5Fixed(hardware);
        else if (m_nFamily == 5 && ((m_nModel == 8 && m_nStepping >= 7) || m_nModel >= 9))
            ReadRatioCentaurFamily5Fraction(hardware);
        else if (m_nFamily == 6 && m_nModelEx == 0 && m_nModel <= 9)
            ReadRatioCentaurFamily6(hardware);
        return;
    }
    if (m_strVendor == "CyrixInstead" || m_strMaker == "Cyrix")
        IdentifyCyrix(hardware);
}

void CSystemInfo::ReadRatioIntelFamily6(IHardwareAccess& hardware)
{
    UseDriver(hardware, [this](CDriverControl& driver) {
        // MSR 0x2A EBL_CR_POWERON: the ratio code in bits 25-22, its fifth bit in bit 27.
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        driver.ReadMsr(0x2A, low, high);
        unsigned code = (low >> 22) & 0xF;
        const bool hasFifthBit = (m_nModel == 8 && m_nStepping >= 3) || m_nModel == 9
            || (m_nModel == 10 && m_nStepping >= 1) || m_nModel >= 11;
        if ((low & (1u << 27)) != 0 && hasFifthBit)
            code += 16;
        m_fMultiplier = m_nModel == 11 ? kIntelP6Ratios[code].fModel11 : kIntelP6Ratios[code].fOther;

        // MSR 0x17 IA32_PLATFORM_ID: bits 52-50 name the platform.
        unsigned platform = 0;
        if (m_nModel > 3 || (m_nModel == 3 && m_nStepping >= 3)) {
            driver.ReadMsr(0x17, low, high);
            platform = 1u << ((high >> 18) & 0x7);
        }
        if (m_nModel == 3 && platform == 0) {
            m_strCodeName = "P6T";
        } else if (m_nModel == 5 && (platform == 2 || platform == 8)) {
            m_strCodeName = "Tonga";
        } else if (m_nModel == 5 && platform == 4) {
            m_strName = "Pentium II Xeon";
            m_strCodeName = "Drake";
        } else if (m_nModel == 7 && platform == 4) {
            m_strName = "Pentium III Xeon";
            m_strCodeName = "Tanner";
        } else if (m_nModel == 8 && platform == 4) {
            m_strCodeName = "Cascades";
        }
    });
}

void CSystemInfo::ReadRatioIntelFamily15Early(IHardwareAccess& hardware)
{
    UseDriver(hardware, [this](CDriverControl& driver) {
        // MSR 0x2A: the ratio code in bits 11-8, in quarters; codes 0-7 stand for 16-23.
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        driver.ReadMsr(0x2A, low, high);
        const unsigned code = (low >> 8) & 0xF;
        unsigned value = code < 8 ? code + 16 : code;
        if (m_nModel == 0 && m_nStepping >= 10 && m_nStepping <= 14) {
            if (code == 7)
                value = 24;
            else if (code == 9)
                value = 23;
        }
        m_fMultiplier = static_cast<float>(value) * 0.25f;
    });
}

void CSystemInfo::ReadRatioIntelFamily15(IHardwareAccess& hardware)
{
    UseDriver(hardware, [this](CDriverControl& driver) {
        // MSR 0x2C: the ratio in quarters in bits 31-24.
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        driver.ReadMsr(0x2C, low, high);
        m_fMultiplier = static_cast<float>((low >> 24) & 0xFF) * 0.25f;
    });
}

void CSystemInfo::ReadRatioIntelMaxNonTurbo(IHardwareAccess& hardware)
{
    UseDriver(hardware, [this](CDriverControl& driver) {
        // MSR 0xCE MSR_PLATFORM_INFO: the maximum non-turbo ratio in bits 15-8. Parts without the
        // register refuse the read, which leaves 0 and changes nothing.
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        driver.ReadMsr(0xCE, low, high);
        const unsigned ratio = (low >> 8) & 0xFF;
        if (ratio != 0)
            m_fMultiplier = static_cast<float>(ratio);
    });
}

} // namespace ravelin
