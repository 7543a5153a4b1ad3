// MMX kernels: the integer loops (maxima, the packed Huffman length sums) on the 64-bit MMX
// registers. Written as assembly: compilers are free to carry MMX intrinsics out on SSE2
// registers (GCC does on x86-64, Clang does for some), which would not be this unit's code.
#include "coding_kernels.h"

namespace tern {

namespace {

alignas(8) const std::int16_t kFifteen[4] = { 15, 15, 15, 15 };
alignas(8) const std::int16_t kPairWeights[4] = { 16, 1, 16, 1 }; // x * 16 + y
alignas(8) const std::int16_t kQuadWeights[4] = { 8, 4, 2, 1 }; // v * 8 + w * 4, x * 2 + y

// The values are at most kMaxQuantised + 1, so they narrow to 16 bits without loss (packssdw),
// and for non-negative values max(a, b) = b + sat(a - b): four values per step.
std::int32_t MaxValueMmx(const std::int32_t* ix, int n)
{
    std::int32_t result = 0;
    long pairs = n / 2;
    const std::int32_t* at = ix;
    __asm__ volatile("pxor %%mm0, %%mm0\n\t"
                     "cmp $2, %[pairs]\n\t"
                     "jl 2f\n"
                     "1:\n\t"
                     "movq (%[at]), %%mm1\n\t"
                     "packssdw 8(%[at]), %%mm1\n\t"
                     "psubusw %%mm0, %%mm1\n\t"
                     "paddw %%mm1, %%mm0\n\t"
                     "add $16, %[at]\n\t"
                     "sub $2, %[pairs]\n\t"
                     "cmp $2, %[pairs]\n\t"
                     "jge 1b\n"
                     "2:\n\t"
                     "test %[pairs], %[pairs]\n\t"
                     "jz 3f\n\t"
                     "movq (%[at]), %%mm1\n\t"
                     "pxor %%mm2, %%mm2\n\t"
                     "packssdw %%mm2, %%mm1\n\t"
                     "psubusw %%mm0, %%mm1\n\t"
                     "paddw %%mm1, %%mm0\n"
                     "3:\n\t"
                     "movq %%mm0, %%mm1\n\t"
                     "psrlq $32, %%mm1\n\t"
                     "psubusw %%mm0, %%mm1\n\t"
                     "paddw %%mm1, %%mm0\n\t"
                     "movq %%mm0, %%mm1\n\t"
                     "psrlq $16, %%mm1\n\t"
                     "psubusw %%mm0, %%mm1\n\t"
                     "paddw %%mm1, %%mm0\n\t"
                     "movd %%mm0, %[result]\n\t"
                     "emms"
                     : [result] "=r"(result), [at] "+r"(at), [pairs] "+r"(pairs)
                     :
                     : "mm0", "mm1", "mm2", "cc", "memory");
    return result & 0xffff;
}

// Two pairs per step: the four values narrowed and capped at 15 (v - sat(v - 15)), x * 16 + y for
// both pairs by one pmaddwd, their packed entries added in 16-bit lanes.
std::uint64_t SumPairsMmx(const std::uint64_t* packed, const std::int32_t* ix, int n)
{
    std::uint64_t result = 0;
    long values = n;
    const std::int32_t* at = ix;
    long first = 0;
    long second = 0;
    __asm__ volatile(
        "pxor %%mm0, %%mm0\n\t"
        "movq %[fifteen], %%mm7\n\t"
        "movq %[weights], %%mm6\n\t"
        "pxor %%mm5, %%mm5\n\t"
        "cmp $4, %[values]\n\t"
        "jl 2f\n"
        "1:\n\t"
        "movq (%[at]), %%mm1\n\t"
        "packssdw 8(%[at]), %%mm1\n\t"
        "movq %%mm1, %%mm2\n\t"
        "psubusw %%mm7, %%mm2\n\t"
        "psubw %%mm2, %%mm1\n\t"
        "pmaddwd %%mm6, %%mm1\n\t"
        "movd %%mm1, %k[first]\n\t"
        "psrlq $32, %%mm1\n\t"
        "movd %%mm1, %k[second]\n\t"
        "paddw (%[packed],%[first],8), %%mm0\n\t"
        "paddw (%[packed],%[second],8), %%mm0\n\t"
        "add $16, %[at]\n\t"
        "sub $4, %[values]\n\t"
        "cmp $4, %[values]\n\t"
        "jge 1b\n"
        "2:\n\t"
        "test %[values], %[values]\n\t"
        "jz 3f\n\t"
        "movq (%[at]), %%mm1\n\t"
        "packssdw %%mm5, %%mm1\n\t"
        "movq %%mm1, %%mm2\n\t"
        "psubusw %%mm7, %%mm2\n\t"
        "psubw %%mm2, %%mm1\n\t"
        "pmaddwd %%mm6, %%mm1\n\t"
        "movd %%mm1, %k[first]\n\t"
        "paddw (%[packed],%[first],8), %%mm0\n"
        "3:\n\t"
        "movq %%mm0, %[result]\n\t"
        "emms"
        : [result] "=r"(result), [at] "+r"(at), [values] "+r"(values), [first] "=&r"(first), [second] "=&r"(second)
        : [packed] "r"(packed), [fifteen] "m"(kFifteen), [weights] "m"(kPairWeights)
        : "mm0", "mm1", "mm2", "mm5", "mm6", "mm7", "cc", "memory");
    return result;
}

// One quadruple per step: narrowed, v * 8 + w * 4 and x * 2 + y by pmaddwd, added to the index.
std::uint64_t SumQuadsMmx(const std::uint64_t* packed, const std::int32_t* ix, int n)
{
    std::uint64_t result = 0;
    long quads = n / 4;
    const std::int32_t* at = ix;
    long index = 0;
    __asm__ volatile("pxor %%mm0, %%mm0\n\t"
                     "movq %[weights], %%mm6\n\t"
                     "test %[quads], %[quads]\n\t"
                     "jz 2f\n"
                     "1:\n\t"
                     "movq (%[at]), %%mm1\n\t"
                     "packssdw 8(%[at]), %%mm1\n\t"
                     "pmaddwd %%mm6, %%mm1\n\t"
                     "movq %%mm1, %%mm2\n\t"
                     "psrlq $32, %%mm2\n\t"
                     "paddd %%mm2, %%mm1\n\t"
                     "movd %%mm1, %k[index]\n\t"
                     "paddw (%[packed],%[index],8), %%mm0\n\t"
                     "add $16, %[at]\n\t"
                     "dec %[quads]\n\t"
                     "jnz 1b\n"
                     "2:\n\t"
                     "movq %%mm0, %[result]\n\t"
                     "emms"
                     : [result] "=r"(result), [at] "+r"(at), [quads] "+r"(quads), [index] "=&r"(index)
                     : [packed] "r"(packed), [weights] "m"(kQuadWeights)
                     : "mm0", "mm1", "mm2", "mm6", "cc", "memory");
    return result;
}

} // namespace

void UseMmxKernels(CodingKernels& kernels)
{
    kernels.pfnMaxValue = MaxValueMmx;
    kernels.pfnSumPairs = SumPairsMmx;
    kernels.pfnSumQuads = SumQuadsMmx;
}

} // namespace tern
