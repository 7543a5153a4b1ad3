#include "platform/cycle_source.h"

// Labels the loops below export around their code; one definition each, hence noipa.
extern "C" {
extern const unsigned char ravelin_xor_chain_begin[];
extern const unsigned char ravelin_xor_chain_end[];
extern const unsigned char ravelin_empty_loop_begin[];
extern const unsigned char ravelin_empty_loop_end[];
}

namespace ravelin {
namespace {

// Each XOR reads the result of the one before, so the chain retires one XOR per core clock. Both
// counters stay in registers and nothing touches memory.
__attribute__((noipa)) void XorChain(std::uint32_t outerPasses)
{
    if (outerPasses == 0)
        return;
    std::uint32_t outer = outerPasses;
    std::uint32_t inner = 0;
    std::uint32_t chain = 0;
    const std::uint32_t operand = 0x5A5A5A5A;
    asm volatile(".globl ravelin_xor_chain_begin\n\t"
                 ".hidden ravelin_xor_chain_begin\n"
                 "ravelin_xor_chain_begin:\n"
                 "1:\n\t"
                 "movl %[count], %[inner]\n"
                 "2:\n\t"
                 ".rept %c[xors]\n\t"
                 "xorl %[operand], %[chain]\n\t"
                 ".endr\n\t"
                 "decl %[inner]\n\t"
                 "jnz 2b\n\t"
                 "decl %[outer]\n\t"
                 "jnz 1b\n"
                 ".globl ravelin_xor_chain_end\n\t"
                 ".hidden ravelin_xor_chain_end\n"
                 "ravelin_xor_chain_end:\n\t"
                 : [outer] "+r"(outer), [inner] "+r"(inner), [chain] "+r"(chain)
                 : [operand] "r"(operand), [count] "i"(kXorInnerIterations), [xors] "i"(kXorsPerIteration)
                 : "cc");
}

__attribute__((noipa)) void EmptyLoop(std::uint32_t outerPasses)
{
    if (outerPasses == 0)
        return;
    std::uint32_t outer = outerPasses;
    std::uint32_t inner = 0;
    asm volatile(".globl ravelin_empty_loop_begin\n\t"
                 ".hidden ravelin_empty_loop_begin\n"
                 "ravelin_empty_loop_begin:\n"
                 "1:\n\t"
                 "movl %[count], %[inner]\n"
                 "2:\n\t"
                 "decl %[inner]\n\t"
                 "jnz 2b\n\t"
                 "decl %[outer]\n\t"
                 "jnz 1b\n"
                 ".globl ravelin_empty_loop_end\n\t"
                 ".hidden ravelin_empty_loop_end\n"
                 "ravelin_empty_loop_end:\n\t"
                 : [outer] "+r"(outer), [inner] "+r"(inner)
                 : [count] "i"(kXorInnerIterations)
                 : "cc");
}

class ProcessorCycleSource final : public ICycleSource {
public:
    std::uint64_t ReadTimeStampCounter() override
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        asm volatile("rdtsc" : "=a"(low), "=d"(high));
        return (static_cast<std::uint64_t>(high) << 32) | low;
    }
    void RunXorChain(std::uint32_t outerPasses) override { XorChain(outerPasses); }
    void RunEmptyLoop(std::uint32_t outerPasses) override { EmptyLoop(outerPasses); }
};

} // namespace

ICycleSource& SystemCycleSource()
{
    static ProcessorCycleSource source;
    return source;
}

LoopCode XorChainLoopCode()
{
    return { ravelin_xor_chain_begin, ravelin_xor_chain_end };
}

LoopCode EmptyLoopCode()
{
    return { ravelin_empty_loop_begin, ravelin_empty_loop_end };
}

} // namespace ravelin
