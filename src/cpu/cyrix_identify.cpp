/*
 * Names a Cyrix processor by reading its DIR0 register through the hardware driver and looking the
 * value up in a table. The table row may set the name, the code name and the clock multiplier, and
 * the L1 data cache is then derived from the resulting name. All of this runs as the request
 * callback of UseDriver, so when the driver can't be opened or its version is refused, every field
 * keeps its earlier value.
 */
#include <cstdint>

#include "cpu/driver_control.h"
#include "cpu/system_info.h"

namespace ravelin {
namespace {

// A row of the device identification table; a null text or a ratio of 0 leaves that field.
struct CyrixDevice {
    // Compared with the full 32-bit reply, not just its low byte.
    std::uint32_t dwId;
    const char* pszName;
    const char* pszCodeName;
    // The clock multiplier, copied to m_fMultiplier.
    float fRatio;
};

// No id occurs twice, so the order of the rows has no effect on the result. The rows from 0x81 to
// 0x8B carry only a ratio: the name and code name found by other means stay in place for them.
constexpr CyrixDevice kCyrixDevices[] = {
    { 0x00, "Cx486 SLC", nullptr, 0.0f },
    { 0x01, "Cx486 DLC", nullptr, 0.0f },
    { 0x02, "Cx486 SLC2", nullptr, 2.0f },
    { 0x03, "Cx486 DLC2", nullptr, 2.0f },
    { 0x04, "Cx486SRx", nullptr, 0.0f },
    { 0x05, "Cx486DRx", nullptr, 0.0f },
    { 0x06, "Cx486SRx2", nullptr, 2.0f },
    { 0x07, "Cx486DRx2", nullptr, 2.0f },
    { 0x10, "Cx486S", nullptr, 0.0f },
    { 0x11, "Cx486S2", nullptr, 2.0f },
    { 0x12, "Cx486Se", nullptr, 0.0f },
    { 0x13, "Cx486S2e", nullptr, 2.0f },
    { 0x1A, "Cx486DX", nullptr, 0.0f },
    { 0x1B, "Cx486DX2", nullptr, 2.0f },
    { 0x1F, "Cx486DX4", nullptr, 3.0f },
    { 0x28, "5x86", nullptr, 1.0f },
    { 0x2A, "5x86", nullptr, 1.0f },
    { 0x29, "5x86", nullptr, 2.0f },
    { 0x2B, "5x86", nullptr, 2.0f },
    { 0x2D, "5x86", nullptr, 3.0f },
    { 0x2F, "5x86", nullptr, 3.0f },
    { 0x2C, "5x86", nullptr, 4.0f },
    { 0x2E, "5x86", nullptr, 4.0f },
    { 0x30, "6x86", "M1", 1.0f },
    { 0x32, "6x86", "M1", 1.0f },
    { 0x31, "6x86", "M1", 2.0f },
    { 0x33, "6x86", "M1", 2.0f },
    { 0x35, "6x86", "M1", 3.0f },
    { 0x37, "6x86", "M1", 3.0f },
    { 0x34, "6x86", "M1", 4.0f },
    { 0x36, "6x86", "M1", 4.0f },
    { 0x41, "MediaGX", nullptr, 3.0f },
    { 0x40, "MediaGX", nullptr, 4.0f },
    { 0x42, "MediaGX", nullptr, 4.0f },
    { 0x46, "MediaGX", nullptr, 4.0f },
    { 0x47, "MediaGX", nullptr, 5.0f },
    { 0x43, "MediaGX", nullptr, 6.0f },
    { 0x44, "MediaGX", nullptr, 7.0f },
    { 0x45, "MediaGX", nullptr, 8.0f },
    { 0x50, "6x86MX", "M2", 1.0f },
    { 0x58, "6x86MX", "M2", 1.0f },
    { 0x51, "6x86MX", "M2", 2.0f },
    { 0x59, "6x86MX", "M2", 2.0f },
    { 0x52, "6x86MX", "M2", 2.5f },
    { 0x5A, "6x86MX", "M2", 2.5f },
    { 0x53, "6x86MX", "M2", 3.0f },
    { 0x5B, "6x86MX", "M2", 3.0f },
    { 0x54, "6x86MX", "M2", 3.5f },
    { 0x5C, "6x86MX", "M2", 3.5f },
    { 0x55, "6x86MX", "M2", 4.0f },
    { 0x5D, "6x86MX", "M2", 4.0f },
    { 0x56, "6x86MX", "M2", 4.5f },
    { 0x5E, "6x86MX", "M2", 4.5f },
    { 0x57, "6x86MX", "M2", 5.0f },
    { 0x5F, "6x86MX", "M2", 5.0f },
    { 0x84, nullptr, nullptr, 2.5f },
    { 0x81, nullptr, nullptr, 3.0f },
    { 0x85, nullptr, nullptr, 3.5f },
    { 0x82, nullptr, nullptr, 4.0f },
    { 0x86, nullptr, nullptr, 4.5f },
    { 0x83, nullptr, nullptr, 5.0f },
    { 0x87, nullptr, nullptr, 5.5f },
    { 0x88, nullptr, nullptr, 6.0f },
    { 0x8A, nullptr, nullptr, 6.5f },
    { 0x89, nullptr, nullptr, 7.0f },
    { 0x8B, nullptr, nullptr, 7.5f },
};

// Write the index 0xFE (device identification register DIR0) to port 0x22, read the data port 0x23.
constexpr std::uint32_t kReadDir0Request[10]
    = { DRV_CMD_PORT_IO, DRV_PORT_OUT, 0x22, 1, 0xFE, DRV_PORT_IN, 0x23, 1, DRV_PORT_END, 0 };

} // namespace

void CSystemInfo::IdentifyCyrix()
{
    IdentifyCyrix(SystemHardwareAccess());
}

void CSystemInfo::IdentifyCyrix(IHardwareAccess& hardware)
{
    // UseDriver runs the callback before it returns, so capturing this is sound and the fields are
    // final when the call ends.
    UseDriver(hardware, [this](CDriverControl& driver) {
        std::uint32_t id = 0;
        // Sizes are in bytes: the request is ten 32-bit words, 40 bytes, and the reply is one
        // word.
        driver.SendRequest(kReadDir0Request, sizeof kReadDir0Request, &id, sizeof id);
        // An id of 0x52, for example, gives "6x86MX", "M2" and a multiplier of 2.5, and the name
        // then leads to 64 KB of L1 below. An id that is not in the table changes none of the
        // three fields.
        for (const CyrixDevice& device : kCyrixDevices) {
            if (device.dwId != id)
                continue;
            if (device.pszName != nullptr)
                m_strName = device.pszName;
            if (device.pszCodeName != nullptr)
                m_strCodeName = device.pszCodeName;
            // The exact comparison with zero works because the ratio is a table constant and never
            // the result of arithmetic.
            if (device.fRatio != 0.0f)
                m_fMultiplier = device.fRatio;
            break;
        }

        // The L1 cache follows from the name now held; unknown parts get the 486 class's 8 KB.
        if (m_strName == "5x86" || m_strName == "MediaGX" || m_strName == "6x86") {
            // These are comparisons of the whole text, so "6x86MX" doesn't match "6x86" and
            // reaches its own branch. Both named branches overwrite a size that was set earlier.
            m_nL1DataKB = 16;
            m_nL1DataWays = 4;
        } else if (m_strName == "6x86MX") {
            m_nL1DataKB = 64;
            m_nL1DataWays = 4;
        } else if (m_nL1DataKB == 0) {
            // Only an unset size is filled in; a size already known keeps its number of ways too.
            // "Cx486DX" with a size of 0 ends with 8 KB and 4 ways.
            m_nL1DataKB = 8;
            m_nL1DataWays = 4;
        }
    });
}

} // namespace ravelin
