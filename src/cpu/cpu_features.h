#pragma once
#include <cstdint>

namespace ravelin {

// Feature bits of CPUID leaf 1 EDX, as the record keeps them in m_dwFeatures.
inline constexpr std::uint32_t kFeatureFpu = 1u << 0;
inline constexpr std::uint32_t kFeatureTsc = 1u << 4;
inline constexpr std::uint32_t kFeatureMsr = 1u << 5;
inline constexpr std::uint32_t kFeatureCmov = 1u << 15;
inline constexpr std::uint32_t kFeatureMmx = 1u << 23;
inline constexpr std::uint32_t kFeatureSse = 1u << 25;
inline constexpr std::uint32_t kFeatureSse2 = 1u << 26;
// More than one logical processor per package (the count is in leaf 1 EBX).
inline constexpr std::uint32_t kFeatureHtt = 1u << 28;

// The probes' bUseTsc flag: 1 when the processor has a time-stamp counter to time them with.
inline constexpr int UseTscFlag(std::uint32_t features)
{
    return (features & kFeatureTsc) ? 1 : 0;
}

// Leaf 1 ECX bit 31: reserved on real processors and set by hypervisors.
inline constexpr std::uint32_t kFeatureEcxHypervisor = 1u << 31;

// Feature bits of leaf 0x80000001 EDX, as the record keeps them in m_dwExtFeatures.
inline constexpr std::uint32_t kExtFeatureMmxExtensions = 1u << 22; // AMD's own flag for them
inline constexpr std::uint32_t kExtFeatureExtended3DNow = 1u << 30;
inline constexpr std::uint32_t kExtFeature3DNow = 1u << 31;

// Leaf 0x80000007 EDX: frequency and voltage ID control.
inline constexpr std::uint32_t kPowerFrequencyAndVoltage = (1u << 1) | (1u << 2);

} // namespace ravelin
