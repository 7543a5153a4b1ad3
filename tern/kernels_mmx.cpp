// MMX kernels: the integer loops (maxima, the packed Huffman length sums) on 64-bit registers.
#include <mmintrin.h>

#include "coding_kernels.h"

namespace tern {

namespace {

// The values are at most kMaxQuantised + 1, so they narrow to 16 bits without loss, and for
// non-negative values max(a, b) = b + sat(a - b): four values per step in two chains.
std::int32_t MaxValueMmx(const std::int32_t* ix, int n)
{
    __m64 best0 = _mm_setzero_si64();
    __m64 best1 = _mm_setzero_si64();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m64 a
            = _mm_packs_pi32(*reinterpret_cast<const __m64*>(ix + i), *reinterpret_cast<const __m64*>(ix + i + 2));
        const __m64 b
            = _mm_packs_pi32(*reinterpret_cast<const __m64*>(ix + i + 4), *reinterpret_cast<const __m64*>(ix + i + 6));
        best0 = _mm_add_pi16(best0, _mm_subs_pu16(a, best0));
        best1 = _mm_add_pi16(best1, _mm_subs_pu16(b, best1));
    }
    for (; i < n; i += 2) {
        const __m64 a = _mm_packs_pi32(*reinterpret_cast<const __m64*>(ix + i), _mm_setzero_si64());
        best0 = _mm_add_pi16(best0, _mm_subs_pu16(a, best0));
    }
    __m64 best = _mm_add_pi16(best0, _mm_subs_pu16(best1, best0));
    best = _mm_add_pi16(best, _mm_subs_pu16(_mm_srli_si64(best, 32), best));
    best = _mm_add_pi16(best, _mm_subs_pu16(_mm_srli_si64(best, 16), best));
    const std::int32_t result = _mm_cvtsi64_si32(best) & 0xffff;
    _mm_empty();
    return result;
}

// Four pairs per step: the eight values narrowed to 16 bits and capped at 15 (x - sat(x - 15)),
// x * 16 + y for the pairs by multiply-adds, the indices read back through memory, the four packed
// entries added in two chains.
std::uint64_t SumPairsMmx(const std::uint64_t* packed, const std::int32_t* ix, int n)
{
    const __m64 fifteen = _mm_set1_pi16(15);
    const __m64 weights = _mm_set_pi16(1, 16, 1, 16);
    __m64 sum0 = _mm_setzero_si64();
    __m64 sum1 = _mm_setzero_si64();
    const auto at = [&](int k) { return *reinterpret_cast<const __m64*>(ix + k); };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m64 a = _mm_packs_pi32(at(i), at(i + 2));
        __m64 b = _mm_packs_pi32(at(i + 4), at(i + 6));
        a = _mm_sub_pi16(a, _mm_subs_pu16(a, fifteen));
        b = _mm_sub_pi16(b, _mm_subs_pu16(b, fifteen));
        alignas(8) std::int32_t index[4];
        *reinterpret_cast<__m64*>(index) = _mm_madd_pi16(a, weights);
        *reinterpret_cast<__m64*>(index + 2) = _mm_madd_pi16(b, weights);
        sum0 = _mm_add_pi16(sum0, *reinterpret_cast<const __m64*>(packed + index[0]));
        sum1 = _mm_add_pi16(sum1, *reinterpret_cast<const __m64*>(packed + index[1]));
        sum0 = _mm_add_pi16(sum0, *reinterpret_cast<const __m64*>(packed + index[2]));
        sum1 = _mm_add_pi16(sum1, *reinterpret_cast<const __m64*>(packed + index[3]));
    }
    for (; i < n; i += 2) {
        const int x = ix[i] < 15 ? ix[i] : 15;
        const int y = ix[i + 1] < 15 ? ix[i + 1] : 15;
        sum0 = _mm_add_pi16(sum0, *reinterpret_cast<const __m64*>(packed + x * 16 + y));
    }
    const std::uint64_t result = static_cast<std::uint64_t>(_mm_cvtm64_si64(_mm_add_pi16(sum0, sum1)));
    _mm_empty();
    return result;
}

std::uint64_t SumQuadsMmx(const std::uint64_t* packed, const std::int32_t* ix, int n)
{
    const __m64 weights = _mm_set_pi16(1, 2, 4, 8);
    __m64 sum = _mm_setzero_si64();
    for (int i = 0; i < n; i += 4) {
        const __m64 a = *reinterpret_cast<const __m64*>(ix + i);
        const __m64 b = *reinterpret_cast<const __m64*>(ix + i + 2);
        const __m64 halves = _mm_madd_pi16(_mm_packs_pi32(a, b), weights);
        const int index = _mm_cvtsi64_si32(halves) + _mm_cvtsi64_si32(_mm_srli_si64(halves, 32));
        sum = _mm_add_pi16(sum, *reinterpret_cast<const __m64*>(packed + index));
    }
    const std::uint64_t result = static_cast<std::uint64_t>(_mm_cvtm64_si64(sum));
    _mm_empty();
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
