#include <cstdint>

#include "cpu/driver_control.h"
#include "cpu/system_info.h"

namespace ravelin {
namespace {

// K6-2+/K6-III+ power-on ratio codes, MSR 0xC0000087 bits 2-0.
constexpr float kAmdFamily5Ratios[8] = { 4.5f, 5.0f, 4.0f, 5.5f, 2.5f, 3.0f, 6.0f, 3.5f };

// Athlon ratio codes of models 3 and later in half steps, with the fifth bit (bit 18) as 16.
constexpr float kAmdFamily6Ratios[32] = {
    11.0f, 11.5f, 12.0f, 13.0f, 14.0f, 5.5f, 6.0f, 6.5f, //
    7.0f, 7.5f, 8.0f, 8.5f, 9.0f, 9.5f, 10.0f, 10.5f, //
    3.0f, 19.0f, 4.0f, 20.0f, 13.0f, 13.5f, 14.0f, 21.0f, //
    15.0f, 22.5f, 16.0f, 16.5f, 17.0f, 18.0f, 10.0f, 10.5f, //
};

constexpr const char* kMobilePrefix = "Mobile ";

} // namespace

void CSystemInfo::ReadRatioAmdFamily5(IHardwareAccess& hardware)
{
    UseDriver(hardware, [this](CDriverControl& driver) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        driver.ReadMsr(0xC0000087, low, high);
        const unsigned code = low & 0x7;
        m_fMultiplier = kAmdFamily5Ratios[code];
        if (m_nModel >= 13 && code == 4)
            m_fMultiplier = 2.0f;
    });
}

void CSystemInfo::ReadRatioAmdFamily6(IHardwareAccess& hardware)
{
    UseDriver(
        hardware,
        [this](CDriverControl& driver) {
            // MSR 0xC0010015 HWCR: the ratio code in bits 27-24, its fifth bit in bit 18.
            std::uint32_t low = 0;
            std::uint32_t high = 0;
            driver.ReadMsr(0xC0010015, low, high);
            unsigned code = (low >> 24) & 0xF;
            if (m_nModel >= 3 && (low & (1u << 18)) != 0)
                code += 16;

            float value = 0.0f;
            if (m_nModel <= 2)
                value = 3.0f + 0.5f * static_cast<float>(code);
            else
                value = kAmdFamily6Ratios[code];
            if (m_nModel >= 6) {
                if (code == 3)
                    value = 12.5f;
                else if (code == 4)
                    value = 5.0f;
                else if (code == 5)
                    value = 5.5f;
            }
            if (m_nModel == 4 && m_nStepping == 3) {
                if (code == 3)
                    value = 13.0f;
                else if (code == 4)
                    value = 14.0f;
                else if (code == 5)
                    value = 15.0f;
            }

            // With frequency and voltage control (power flags bit 2), MSR 0xC0010042 bits 12-8
            // equal to 4 mark a mobile part. The prefix is put in front only once.
            if (m_nModel >= 3 && (m_dwPowerFlags & (1u << 2)) != 0) {
                driver.ReadMsr(0xC0010042, low, high);
                if (((low >> 8) & 0x1F) == 4) {
                    if (m_nModel == 6)
                        m_strName = "Mobile Athlon 4";
                    else if (m_strName.rfind(kMobilePrefix, 0) != 0)
                        m_strName = kMobilePrefix + m_strName;
                }
            }
            m_fMultiplier = value * 0.5f;
        },
        DriverVersionCheck::SendRequest);
}

void CSystemInfo::ReadRatioAmdPState0(IHardwareAccess& hardware)
{
    UseDriver(hardware, [this](CDriverControl& driver) {
        // MSR 0xC0010064 P-state 0, valid when bit 63 is set. Families 17h-19h: core clock =
        // 200 MHz x CpuFid (bits 7-0) / CpuDfsId (bits 13-8); family 1Ah and later: 5 MHz x CpuFid
        // (bits 11-0), where CpuFid 0 to 0Fh is reserved. Stored as the ratio to 100 MHz.
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        driver.ReadMsr(0xC0010064, low, high);
        if ((high & 0x80000000u) == 0)
            return;
        float ratio = 0.0f;
        if (m_nFamily + m_nFamilyEx >= 0x1A) {
            const unsigned fid = low & 0xFFF;
            if (fid <= 0x0F)
                return;
            ratio = static_cast<float>(fid) / 20.0f;
        } else {
            const unsigned divisor = (low >> 8) & 0x3F;
            if (divisor == 0)
                return;
            ratio = 2.0f * static_cast<float>(low & 0xFF) / static_cast<float>(divisor);
        }
        if (ratio > 0.0f)
            m_fMultiplier = ratio;
    });
}

} // namespace ravelin
