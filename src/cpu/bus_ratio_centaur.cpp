/*
 * Turns the ratio bits in the MSRs of Centaur processors into m_fMultiplier, with one reader for
 * each register layout. DetectMultiplier picks the reader by family, model and stepping, so the
 * readers for family 5 do not check the part again. Each one hands UseDriver a lambda that reads
 * through the driver, masks out the code and stores the ratio.
 */
#include <cstdint>

#include "cpu/driver_control.h"
#include "cpu/system_info.h"

namespace ravelin {
namespace {

struct CentaurRatio {
    float fEarly; // models 0-6
    float fLater; // models 7 and later
};

// MSR 0x2A bits 25-22.
constexpr CentaurRatio kCentaurFamily6Ratios[16] = {
    { 5.0f, 5.0f }, { 3.0f, 3.0f }, { 4.0f, 4.0f }, { 3.0f, 10.0f }, //
    { 5.5f, 5.5f }, { 3.5f, 3.5f }, { 4.5f, 4.5f }, { 3.0f, 9.5f }, //
    { 5.0f, 9.0f }, { 7.0f, 7.0f }, { 8.0f, 8.0f }, { 6.0f, 6.0f }, //
    { 3.0f, 12.0f }, { 7.5f, 7.5f }, { 3.0f, 8.5f }, { 6.5f, 6.5f }, //
};

} // namespace

void CSystemInfo::ReadRatioCentaurFamily5Fixed(IHardwareAccess& hardware)
{
    UseDriver(hardware, [this](CDriverControl& driver) {
        // MSR 0x10A bits 1-0: the ratio less 2.
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        driver.ReadMsr(0x10A, low, high);
        // Field values 0 to 3 give 2.0 to 5.0 in whole steps.
        m_fMultiplier = static_cast<float>((low & 0x3) + 2);
    });
}

void CSystemInfo::ReadRatioCentaurFamily5Fraction(IHardwareAccess& hardware)
{
    UseDriver(hardware, [this](CDriverControl& driver) {
        // The ratio is a fraction: MSR 0x147 bits 26-23 over MSR 0x10A bits 1-0, each less 2.
        std::uint32_t denominatorLow = 0;
        std::uint32_t numeratorLow = 0;
        std::uint32_t high = 0;
        driver.ReadMsr(0x10A, denominatorLow, high);
        driver.ReadMsr(0x147, numeratorLow, high);
        // A numerator field of 8 over a denominator field of 0 gives (8 + 2) / (0 + 2) = 5.0. The
        // added 2 also keeps the divisor between 2 and 5, never zero.
        const unsigned numerator = ((numeratorLow >> 23) & 0xF) + 2;
        const unsigned denominator = (denominatorLow & 0x3) + 2;
        m_fMultiplier = static_cast<float>(numerator) / static_cast<float>(denominator);
    });
}

void CSystemInfo::ReadRatioCentaurFamily6(IHardwareAccess& hardware)
{
    UseDriver(hardware, [this](CDriverControl& driver) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        driver.ReadMsr(0x2A, low, high);
        // Four bits keep the index within the 16 rows. Code 3 gives 3.0 up to model 6 and 10.0
        // from model 7.
        const unsigned code = (low >> 22) & 0xF;
        m_fMultiplier = m_nModel <= 6 ? kCentaurFamily6Ratios[code].fEarly : kCentaurFamily6Ratios[code].fLater;
    });
}

} // namespace ravelin
