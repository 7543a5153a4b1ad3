#pragma once
#include <cstdint>

namespace ravelin {

// The processor's own counts that the core-clock measurement reads: the time-stamp counter and
// two timed register loops. Tests drive a fake one.
class ICycleSource {
public:
    virtual ~ICycleSource() = default;
    // RDTSC as an unsigned 64-bit value.
    virtual std::uint64_t ReadTimeStampCounter() = 0;
    // outerPasses x 50000 iterations of 50 XORs chained on one register.
    virtual void RunXorChain(std::uint32_t outerPasses) = 0;
    // The same two counting loops without the XORs.
    virtual void RunEmptyLoop(std::uint32_t outerPasses) = 0;
};

inline constexpr std::uint32_t kXorInnerIterations = 50000;
inline constexpr std::uint32_t kXorsPerIteration = 50;

ICycleSource& SystemCycleSource();

// The machine code of the two loops, from the first instruction of the outer loop to the end of
// its closing branch, so that a test can check what the assembler emitted.
struct LoopCode {
    const unsigned char* pBegin;
    const unsigned char* pEnd;
};
LoopCode XorChainLoopCode();
LoopCode EmptyLoopCode();

} // namespace ravelin
