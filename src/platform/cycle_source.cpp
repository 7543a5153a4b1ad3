#include "platform/cycle_source.h"

// The two timed loops are whole functions written in assembly at file scope. No compiler copies
// such a function (by inlining or cloning it), so each label the loops export around their code
// is defined once whichever compiler builds this file. The outer pass count comes in %edi (the
// System V calling convention); every register they use is one a callee may change.
extern "C" {
void ravelin_xor_chain(std::uint32_t outerPasses);
void ravelin_empty_loop(std::uint32_t outerPasses);
extern const unsigned char ravelin_xor_chain_begin[];
extern const unsigned char ravelin_xor_chain_end[];
extern const unsigned char ravelin_empty_loop_begin[];
extern const unsigned char ravelin_empty_loop_end[];
}

static_assert(ravelin::kXorInnerIterations == 50000 && ravelin::kXorsPerIteration == 50,
    "the loops below spell out these counts");

// Each XOR reads the result of the one before, so the chain retires one XOR per core clock. Both
// counters stay in registers and nothing touches memory.
asm(R"(
    .pushsection .text
    .p2align 4
    .globl ravelin_xor_chain
    .hidden ravelin_xor_chain
    .type ravelin_xor_chain, @function
ravelin_xor_chain:
    endbr64
    testl %edi, %edi
    jz 3f
    movl $0x5A5A5A5A, %edx
    xorl %eax, %eax
    .globl ravelin_xor_chain_begin
    .hidden ravelin_xor_chain_begin
ravelin_xor_chain_begin:
1:
    movl $50000, %ecx
2:
    .rept 50
    xorl %edx, %eax
    .endr
    decl %ecx
    jnz 2b
    decl %edi
    jnz 1b
    .globl ravelin_xor_chain_end
    .hidden ravelin_xor_chain_end
ravelin_xor_chain_end:
3:
    ret
    .size ravelin_xor_chain, . - ravelin_xor_chain

    .p2align 4
    .globl ravelin_empty_loop
    .hidden ravelin_empty_loop
    .type ravelin_empty_loop, @function
ravelin_empty_loop:
    endbr64
    testl %edi, %edi
    jz 3f
    .globl ravelin_empty_loop_begin
    .hidden ravelin_empty_loop_begin
ravelin_empty_loop_begin:
1:
    movl $50000, %ecx
2:
    decl %ecx
    jnz 2b
    decl %edi
    jnz 1b
    .globl ravelin_empty_loop_end
    .hidden ravelin_empty_loop_end
ravelin_empty_loop_end:
3:
    ret
    .size ravelin_empty_loop, . - ravelin_empty_loop
    .popsection
)");

namespace ravelin {
namespace {

class ProcessorCycleSource final : public ICycleSource {
public:
    std::uint64_t ReadTimeStampCounter() override
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        asm volatile("rdtsc" : "=a"(low), "=d"(high));
        return (static_cast<std::uint64_t>(high) << 32) | low;
    }
    void RunXorChain(std::uint32_t outerPasses) override { ravelin_xor_chain(outerPasses); }
    void RunEmptyLoop(std::uint32_t outerPasses) override { ravelin_empty_loop(outerPasses); }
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
