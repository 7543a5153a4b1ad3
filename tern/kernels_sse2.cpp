// SSE2 kernels: quantisation to integers and the integer loops on 128-bit registers.
#include <emmintrin.h>

#include "coding_kernels.h"

namespace tern {

namespace {

void QuantiseSse2(const float* xr34, float istep, std::int32_t* ix, int n)
{
    const __m128 steps = _mm_set1_ps(istep);
    const __m128 bias = _mm_set1_ps(0.4054f);
    const __m128 limit = _mm_set1_ps(static_cast<float>(kMaxQuantised + 1));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // The cap comes before the conversion, which truncates like the scalar cast and would turn
        // an out-of-range float into a negative integer. With limit as the second operand, a NaN
        // also becomes the limit.
        const __m128 v = _mm_min_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(xr34 + i), steps), bias), limit);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ix + i), _mm_cvttps_epi32(v));
    }
    for (; i < n; ++i) {
        const float v = _mm_cvtss_f32(_mm_min_ss(_mm_add_ss(_mm_mul_ss(_mm_load_ss(xr34 + i), steps), bias), limit));
        ix[i] = static_cast<std::int32_t>(v);
    }
}

// As the MMX kernel: narrowed to 16 bits, max(a, b) = b + sat(a - b), sixteen values per step.
std::int32_t MaxValueSse2(const std::int32_t* ix, int n)
{
    // Two independent running maxima, each of eight 16-bit lanes, merged after the loop.
    __m128i best0 = _mm_setzero_si128();
    __m128i best1 = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const auto load = [&](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ix + i + at)); };
        const __m128i a = _mm_packs_epi32(load(0), load(4));
        const __m128i b = _mm_packs_epi32(load(8), load(12));
        // With best 5, a value of 9 adds sat(9 - 5) = 4 and gives 9, while a value of 3 adds 0 and
        // leaves 5.
        best0 = _mm_add_epi16(best0, _mm_subs_epu16(a, best0));
        best1 = _mm_add_epi16(best1, _mm_subs_epu16(b, best1));
    }
    __m128i best = _mm_add_epi16(best0, _mm_subs_epu16(best1, best0));
    // Each fold halves the lanes that matter, from eight to four, two and one. The maximum ends in
    // the lowest word and the others hold leftovers, hence the mask below.
    best = _mm_add_epi16(best, _mm_subs_epu16(_mm_srli_si128(best, 8), best));
    best = _mm_add_epi16(best, _mm_subs_epu16(_mm_srli_si128(best, 4), best));
    best = _mm_add_epi16(best, _mm_subs_epu16(_mm_srli_si128(best, 2), best));
    std::int32_t result = _mm_cvtsi128_si32(best) & 0xffff;
    // Up to 15 remaining values are compared in 32 bits, starting from the folded maximum.
    for (; i < n; ++i)
        result = ix[i] > result ? ix[i] : result;
    return result;
}

// Four pairs per step: eight values narrowed and capped at 15, four indices x * 16 + y by one
// multiply-add, the four packed entries added two by two in 16-bit lanes.
std::uint64_t SumPairsSse2(const std::uint64_t* packed, const std::int32_t* ix, int n)
{
    const __m128i fifteen = _mm_set1_epi16(15);
    // _mm_set_epi16 lists the highest lane first, so the even lanes, which hold x, get 16. The
    // pair 3, 2 becomes 3 * 16 + 2 = 50.
    const __m128i weights = _mm_set_epi16(1, 16, 1, 16, 1, 16, 1, 16);
    __m128i sum = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ix + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ix + i + 4));
        __m128i values = _mm_packs_epi32(a, b);
        // A value of 20 loses sat(20 - 15) = 5 and becomes 15; a value of 7 loses nothing.
        values = _mm_sub_epi16(values, _mm_subs_epu16(values, fifteen));
        // _mm_store_si128 needs the 16-byte alignment.
        alignas(16) std::int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_madd_epi16(values, weights));
        const __m128i first = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(packed + index[0])),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(packed + index[1])));
        const __m128i second = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(packed + index[2])),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(packed + index[3])));
        sum = _mm_add_epi16(sum, _mm_add_epi16(first, second));
    }
    // The two halves hold sums of different pairs over the same four table lanes, so adding them
    // gives one packed sum in the layout of the scalar kernel.
    sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
    std::uint64_t result = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sum));
    // The up to three remaining pairs are added as whole 64-bit words, which matches the lane-wise
    // sums as long as no lane overflows.
    for (; i < n; i += 2) {
        const int x = ix[i] < 15 ? ix[i] : 15;
        const int y = ix[i + 1] < 15 ? ix[i + 1] : 15;
        result += packed[x * 16 + y];
    }
    return result;
}

std::uint64_t SumQuadsSse2(const std::uint64_t* packed, const std::int32_t* ix, int n)
{
    const __m128i weights = _mm_set_epi16(1, 2, 4, 8, 1, 2, 4, 8);
    __m128i sum = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ix + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ix + i + 4));
        // The quadruple 1, 0, 1, 1 gives the halves 8 and 3, which add up to index 11.
        const __m128i halves = _mm_madd_epi16(_mm_packs_epi32(a, b), weights);
        // (8v + 4w, 2x + y) of two quadruples: add each pair of halves.
        const __m128i whole = _mm_add_epi32(halves, _mm_srli_epi64(halves, 32));
        // Only the low 32 bits of each 64-bit half hold a full index; the upper part is a leftover
        // of the addition and is not read.
        const int first = _mm_cvtsi128_si32(whole);
        const int second = _mm_cvtsi128_si32(_mm_srli_si128(whole, 8));
        const __m128i entries = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(packed + first)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(packed + second)));
        sum = _mm_add_epi16(sum, entries);
    }
    sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
    std::uint64_t result = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sum));
    // At most one quadruple is left, provided n is a multiple of four.
    for (; i < n; i += 4)
        result += packed[ix[i] * 8 + ix[i + 1] * 4 + ix[i + 2] * 2 + ix[i + 3]];
    return result;
}

} // namespace

// Replaces the quantiser and the three integer kernels; pfnPow34 and pfnNoise keep whatever was
// set before.
void UseSse2Kernels(CodingKernels& kernels)
{
    kernels.pfnQuantise = QuantiseSse2;
    kernels.pfnMaxValue = MaxValueSse2;
    kernels.pfnSumPairs = SumPairsSse2;
    kernels.pfnSumQuads = SumQuadsSse2;
}

} // namespace tern
