#pragma once
#include <cstdint>

#include "platform/precondition.h"

// The measured loops. Each is one block of inline assembly, so the compiler can neither drop,
// merge nor move a load, and nothing but the loads, one decrement and one branch per group of
// 16 runs between the counter reads. A count of 0 would run 2^64 times round: every group and
// pass count is checked to be at least 1 on entry.

#define RAVELIN_REPEAT16(x) x x x x x x x x x x x x x x x x
#define RAVELIN_CHASE_GROUP RAVELIN_REPEAT16("movq (%[node]), %[node]\n\t")

namespace ravelin {

// reps passes of groups x 16 dependent loads along the chain from start, each pass going on
// where the one before ended; the node reached at the end.
[[gnu::always_inline]] inline void* ChaseChain(void* const* start, std::uint64_t groups, std::uint64_t reps)
{
    Expects(groups > 0 && reps > 0, "groups > 0 && reps > 0");
    const void* node = start;
    std::uint64_t left;
    asm volatile("2:\n\t"
                 "movq %[groups], %[left]\n\t"
                 "1:\n\t" RAVELIN_CHASE_GROUP "decq %[left]\n\t"
                 "jnz 1b\n\t"
                 "decq %[reps]\n\t"
                 "jnz 2b\n\t"
                 : [node] "+r"(node), [left] "=&r"(left), [reps] "+r"(reps)
                 : [groups] "r"(groups)
                 : "memory", "cc");
    return const_cast<void*>(node);
}

// The time-stamp counter around groups x 16 dependent loads along the chain from node, each
// read behind CPUID so that nothing of the loop leaks past it. node moves on to where the
// loads ended.
[[gnu::always_inline]] inline std::uint64_t CountChaseTicks(void* const*& node, std::uint64_t groups)
{
    Expects(groups > 0, "groups > 0");
    std::uint64_t begin;
    std::uint64_t end;
    asm volatile("xorl %%eax, %%eax\n\t"
                 "cpuid\n\t"
                 "rdtsc\n\t"
                 "shlq $32, %%rdx\n\t"
                 "orq %%rax, %%rdx\n\t"
                 "movq %%rdx, %[begin]\n\t"
                 "1:\n\t" RAVELIN_CHASE_GROUP "decq %[left]\n\t"
                 "jnz 1b\n\t"
                 "xorl %%eax, %%eax\n\t"
                 "cpuid\n\t"
                 "rdtsc\n\t"
                 "shlq $32, %%rdx\n\t"
                 "orq %%rax, %%rdx\n\t"
                 : [begin] "=&r"(begin), "=&d"(end), [node] "+r"(node), [left] "+r"(groups)
                 :
                 : "rax", "rbx", "rcx", "memory", "cc");
    return end - begin;
}

// The same counter reads around an empty loop of the same number of iterations.
[[gnu::always_inline]] inline std::uint64_t CountEmptyLoopTicks(std::uint64_t groups)
{
    Expects(groups > 0, "groups > 0");
    std::uint64_t begin;
    std::uint64_t end;
    asm volatile("xorl %%eax, %%eax\n\t"
                 "cpuid\n\t"
                 "rdtsc\n\t"
                 "shlq $32, %%rdx\n\t"
                 "orq %%rax, %%rdx\n\t"
                 "movq %%rdx, %[begin]\n\t"
                 "1:\n\t"
                 "decq %[left]\n\t"
                 "jnz 1b\n\t"
                 "xorl %%eax, %%eax\n\t"
                 "cpuid\n\t"
                 "rdtsc\n\t"
                 "shlq $32, %%rdx\n\t"
                 "orq %%rax, %%rdx\n\t"
                 : [begin] "=&r"(begin), "=&d"(end), [left] "+r"(groups)
                 :
                 : "rax", "rbx", "rcx", "memory", "cc");
    return end - begin;
}

// reps passes of 16 independent 32-bit loads per 64-byte group over groups groups from buffer;
// the address after the last group.
[[gnu::always_inline]] inline const void* ReadLoop32(const void* buffer, std::uint64_t groups, std::uint64_t reps)
{
    Expects(groups > 0 && reps > 0, "groups > 0 && reps > 0");
    const void* at;
    std::uint64_t left;
    asm volatile("2:\n\t"
                 "movq %[buffer], %[at]\n\t"
                 "movq %[groups], %[left]\n\t"
                 "1:\n\t"
                 "movl 0(%[at]), %%eax\n\t"
                 "movl 4(%[at]), %%eax\n\t"
                 "movl 8(%[at]), %%eax\n\t"
                 "movl 12(%[at]), %%eax\n\t"
                 "movl 16(%[at]), %%eax\n\t"
                 "movl 20(%[at]), %%eax\n\t"
                 "movl 24(%[at]), %%eax\n\t"
                 "movl 28(%[at]), %%eax\n\t"
                 "movl 32(%[at]), %%eax\n\t"
                 "movl 36(%[at]), %%eax\n\t"
                 "movl 40(%[at]), %%eax\n\t"
                 "movl 44(%[at]), %%eax\n\t"
                 "movl 48(%[at]), %%eax\n\t"
                 "movl 52(%[at]), %%eax\n\t"
                 "movl 56(%[at]), %%eax\n\t"
                 "movl 60(%[at]), %%eax\n\t"
                 "addq $64, %[at]\n\t"
                 "decq %[left]\n\t"
                 "jnz 1b\n\t"
                 "decq %[reps]\n\t"
                 "jnz 2b\n\t"
                 : [at] "=&r"(at), [left] "=&r"(left), [reps] "+r"(reps)
                 : [buffer] "r"(buffer), [groups] "r"(groups)
                 : "rax", "memory", "cc");
    return at;
}

// As ReadLoop32 with 64-bit MMX loads over 128-byte groups; EMMS after the last pass.
[[gnu::always_inline]] inline const void* ReadLoop64(const void* buffer, std::uint64_t groups, std::uint64_t reps)
{
    Expects(groups > 0 && reps > 0, "groups > 0 && reps > 0");
    const void* at;
    std::uint64_t left;
    asm volatile("2:\n\t"
                 "movq %[buffer], %[at]\n\t"
                 "movq %[groups], %[left]\n\t"
                 "1:\n\t"
                 "movq 0(%[at]), %%mm0\n\t"
                 "movq 8(%[at]), %%mm0\n\t"
                 "movq 16(%[at]), %%mm0\n\t"
                 "movq 24(%[at]), %%mm0\n\t"
                 "movq 32(%[at]), %%mm0\n\t"
                 "movq 40(%[at]), %%mm0\n\t"
                 "movq 48(%[at]), %%mm0\n\t"
                 "movq 56(%[at]), %%mm0\n\t"
                 "movq 64(%[at]), %%mm0\n\t"
                 "movq 72(%[at]), %%mm0\n\t"
                 "movq 80(%[at]), %%mm0\n\t"
                 "movq 88(%[at]), %%mm0\n\t"
                 "movq 96(%[at]), %%mm0\n\t"
                 "movq 104(%[at]), %%mm0\n\t"
                 "movq 112(%[at]), %%mm0\n\t"
                 "movq 120(%[at]), %%mm0\n\t"
                 "addq $128, %[at]\n\t"
                 "decq %[left]\n\t"
                 "jnz 1b\n\t"
                 "decq %[reps]\n\t"
                 "jnz 2b\n\t"
                 "emms\n\t"
                 : [at] "=&r"(at), [left] "=&r"(left), [reps] "+r"(reps)
                 : [buffer] "r"(buffer), [groups] "r"(groups)
                 : "mm0", "memory", "cc");
    return at;
}

// As ReadLoop32 with 128-bit aligned SSE loads over 256-byte groups; buffer is 16-aligned.
[[gnu::always_inline]] inline const void* ReadLoop128(const void* buffer, std::uint64_t groups, std::uint64_t reps)
{
    Expects(groups > 0 && reps > 0, "groups > 0 && reps > 0");
    Expects(reinterpret_cast<std::uintptr_t>(buffer) % 16 == 0, "buffer is 16-byte aligned");
    const void* at;
    std::uint64_t left;
    asm volatile("2:\n\t"
                 "movq %[buffer], %[at]\n\t"
                 "movq %[groups], %[left]\n\t"
                 "1:\n\t"
                 "movaps 0(%[at]), %%xmm0\n\t"
                 "movaps 16(%[at]), %%xmm0\n\t"
                 "movaps 32(%[at]), %%xmm0\n\t"
                 "movaps 48(%[at]), %%xmm0\n\t"
                 "movaps 64(%[at]), %%xmm0\n\t"
                 "movaps 80(%[at]), %%xmm0\n\t"
                 "movaps 96(%[at]), %%xmm0\n\t"
                 "movaps 112(%[at]), %%xmm0\n\t"
                 "movaps 128(%[at]), %%xmm0\n\t"
                 "movaps 144(%[at]), %%xmm0\n\t"
                 "movaps 160(%[at]), %%xmm0\n\t"
                 "movaps 176(%[at]), %%xmm0\n\t"
                 "movaps 192(%[at]), %%xmm0\n\t"
                 "movaps 208(%[at]), %%xmm0\n\t"
                 "movaps 224(%[at]), %%xmm0\n\t"
                 "movaps 240(%[at]), %%xmm0\n\t"
                 "addq $256, %[at]\n\t"
                 "decq %[left]\n\t"
                 "jnz 1b\n\t"
                 "decq %[reps]\n\t"
                 "jnz 2b\n\t"
                 : [at] "=&r"(at), [left] "=&r"(left), [reps] "+r"(reps)
                 : [buffer] "r"(buffer), [groups] "r"(groups)
                 : "xmm0", "memory", "cc");
    return at;
}

} // namespace ravelin

#undef RAVELIN_CHASE_GROUP
#undef RAVELIN_REPEAT16
