#pragma once
#include <cstdint>

namespace ravelin {

// The four registers one CPUID leaf returns.
struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;

    bool operator==(const CpuidRegisters&) const = default;
};

// The flags register as read before and after writing it back with the alignment-check bit
// (bit 18) inverted.
struct AlignmentCheckReadings {
    std::uint32_t dwBefore = 0;
    std::uint32_t dwAfter = 0;
};

// The low flags image (sign, zero, auxiliary carry, parity, carry and the always-set bit 1) that
// an unsigned 8-bit division leaves when it changes none of them.
inline constexpr std::uint8_t kDivisionFlagsUntouched = 0x02;

// The processor-identification instructions: CPUID and the run-time tests that tell processors
// apart when it is missing, or whether SSE executes. The real processor, or a recorded one.
class ICpuidSource {
public:
    virtual ~ICpuidSource() = default;
    // Whether the CPUID instruction executes at all.
    virtual bool CpuidExecutes() = 0;
    // CPUID with the leaf in EAX and the subleaf in ECX. Only meaningful when CpuidExecutes().
    virtual CpuidRegisters Query(std::uint32_t leaf, std::uint32_t subleaf = 0) = 0;
    // Whether one SSE instruction (xorps of register 0 with itself) completes without a fault.
    virtual bool SseExecutes() = 0;
    // Reads the flags, writes them back with the alignment-check bit inverted, reads them again
    // and restores the first reading.
    virtual AlignmentCheckReadings ToggleAlignmentCheck() = 0;
    // Clears the low flags, divides 5 by 2 as unsigned bytes and returns the low flags image
    // the division leaves (kDivisionFlagsUntouched when it changed none of them).
    virtual std::uint8_t DivisionFlagsImage() = 0;
};

// The processor this program runs on, through the instructions themselves.
ICpuidSource& SystemCpuidSource();

} // namespace ravelin
