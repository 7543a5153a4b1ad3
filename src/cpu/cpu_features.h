#pragma once
#include <cstdint>

namespace ravelin {

// Feature bits of CPUID leaf 1 EDX, as the record keeps them in m_dwFeatures.
inline constexpr std::uint32_t kFeatureTsc = 1u << 4;
inline constexpr std::uint32_t kFeatureMmx = 1u << 23;
inline constexpr std::uint32_t kFeatureSse = 1u << 25;
inline constexpr std::uint32_t kFeatureSse2 = 1u << 26;

// The probes' bUseTsc flag: 1 when the processor has a time-stamp counter to time them with.
inline constexpr int UseTscFlag(std::uint32_t features)
{
    return (features & kFeatureTsc) ? 1 : 0;
}

// Feature bits of leaf 0x80000001 EDX, as the record keeps them in m_dwExtFeatures.
inline constexpr std::uint32_t kExtFeatureExtended3DNow = 1u << 30;
inline constexpr std::uint32_t kExtFeature3DNow = 1u << 31;

// Leaf 0x80000007 EDX: frequency and voltage ID control.
inline constexpr std::uint32_t kPowerFrequencyAndVoltage = (1u << 1) | (1u << 2);

} // namespace ravelin
