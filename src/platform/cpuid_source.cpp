#include "platform/cpuid_source.h"

#include "platform/exception_guard.h"

namespace ravelin {
namespace {

// The instructions themselves. Stack work in these blocks first steps below the red zone, the
// area under the stack pointer that the compiler may be using without having reserved it.
class CSystemCpuidSource final : public ICpuidSource {
public:
    bool CpuidExecutes() override
    {
        auto probe = [] {
            std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
            asm volatile("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(0u), "c"(0u));
        };
        return CExceptionGuard::Run(probe);
    }

    CpuidRegisters Query(std::uint32_t leaf, std::uint32_t subleaf) override
    {
        CpuidRegisters registers;
        asm volatile("cpuid"
                     : "=a"(registers.eax), "=b"(registers.ebx), "=c"(registers.ecx), "=d"(registers.edx)
                     : "a"(leaf), "c"(subleaf));
        return registers;
    }

    bool SseExecutes() override
    {
        auto probe = [] { asm volatile("xorps %%xmm0, %%xmm0" ::: "xmm0"); };
        return CExceptionGuard::Run(probe);
    }

    AlignmentCheckReadings ToggleAlignmentCheck() override
    {
        // While the alignment-check flag is set, the kernel's alignment checking applies, so
        // the stack accesses in between use an aligned stack pointer.
        std::uint64_t qwBefore = 0, qwAfter = 0, qwSavedStack = 0;
        asm volatile("mov %%rsp, %[saved]\n\t"
                     "lea -128(%%rsp), %%rsp\n\t"
                     "and $-16, %%rsp\n\t"
                     "pushfq\n\t"
                     "pop %[before]\n\t"
                     "mov %[before], %[after]\n\t"
                     "xor $0x40000, %[after]\n\t"
                     "push %[after]\n\t"
                     "popfq\n\t"
                     "pushfq\n\t"
                     "pop %[after]\n\t"
                     "push %[before]\n\t"
                     "popfq\n\t"
                     "mov %[saved], %%rsp"
                     : [before] "=&r"(qwBefore), [after] "=&r"(qwAfter), [saved] "=&r"(qwSavedStack)
                     :
                     : "cc", "memory");
        return { static_cast<std::uint32_t>(qwBefore), static_cast<std::uint32_t>(qwAfter) };
    }

    std::uint8_t DivisionFlagsImage() override
    {
        // In 64-bit mode SAHF and LAHF may be missing; the low byte of the pushed flags is the
        // same image (bits 3 and 5 always read 0, bit 1 always 1).
        std::uint64_t qwFlags = 0;
        asm volatile("lea -128(%%rsp), %%rsp\n\t"
                     "pushfq\n\t"
                     "pop %%rax\n\t"
                     "and $-214, %%rax\n\t" // clear SF ZF AF PF CF (mask ~0xD5)
                     "push %%rax\n\t"
                     "popfq\n\t"
                     "mov $5, %%ax\n\t"
                     "mov $2, %%cl\n\t"
                     "div %%cl\n\t"
                     "pushfq\n\t"
                     "pop %%rax\n\t"
                     "lea 128(%%rsp), %%rsp"
                     : "=&a"(qwFlags)
                     :
                     : "rcx", "rdx", "cc", "memory");
        return static_cast<std::uint8_t>(qwFlags & 0xFF);
    }
};

} // namespace

ICpuidSource& SystemCpuidSource()
{
    static CSystemCpuidSource source;
    return source;
}

} // namespace ravelin
