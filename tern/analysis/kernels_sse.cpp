// The packed-float kernels: four lanes of the scalar kernels' sums, in the same order.
#include <xmmintrin.h>

#include "analysis/kernels.h"

namespace tern {

namespace {

void PolyphaseSse(const float* x, const CKernelTables& tables, float* out)
{
    alignas(16) float folded[64];
    for (int m = 0; m < 64; m += 4) {
        __m128 sum = _mm_mul_ps(_mm_loadu_ps(x + m), _mm_load_ps(tables.afWindow + m));
        for (int j = 1; j < 8; ++j)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(x + m + 64 * j), _mm_load_ps(tables.afWindow + m + 64 * j)));
        _mm_store_ps(folded + m, sum);
    }
    __m128 acc[8];
    const __m128 f0 = _mm_set1_ps(folded[0]);
    for (int q = 0; q < 8; ++q)
        acc[q] = _mm_mul_ps(f0, _mm_load_ps(tables.afMatrix + 4 * q));
    for (int m = 1; m < 64; ++m) {
        const __m128 f = _mm_set1_ps(folded[m]);
        const float* row = tables.afMatrix + m * 32;
        for (int q = 0; q < 8; ++q)
            acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(f, _mm_load_ps(row + 4 * q)));
    }
    for (int q = 0; q < 8; ++q)
        _mm_storeu_ps(out + 4 * q, acc[q]);
}

void MdctSse(const float* in, const float* window, const float* cosines, int nIn, int nPadded, int nOut, float* out)
{
    const int lanes = nPadded / 4;
    __m128 acc[5];
    const __m128 z0 = _mm_set1_ps(in[0] * window[0]);
    for (int q = 0; q < lanes; ++q)
        acc[q] = _mm_mul_ps(z0, _mm_load_ps(cosines + 4 * q));
    for (int n = 1; n < nIn; ++n) {
        const __m128 z = _mm_set1_ps(in[n] * window[n]);
        const float* row = cosines + n * nPadded;
        for (int q = 0; q < lanes; ++q)
            acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(z, _mm_load_ps(row + 4 * q)));
    }
    alignas(16) float result[20];
    for (int q = 0; q < lanes; ++q)
        _mm_store_ps(result + 4 * q, acc[q]);
    for (int k = 0; k < nOut; ++k)
        out[k] = result[k];
}

void FftSse(float* re, float* im, int log2n, const CKernelTables& tables)
{
    const int n = 1 << log2n;
    FftBitReverse(re, im, n);
    int h = 1;
    // The first two stages have fewer than four butterflies per group.
    for (; h < 4 && h < n; h *= 2) {
        const float* wr = tables.afTwiddleRe + h - 1;
        const float* wi = tables.afTwiddleIm + h - 1;
        for (int base = 0; base < n; base += 2 * h)
            for (int j = 0; j < h; ++j) {
                const int a = base + j;
                const int b = a + h;
                const float tr = re[b] * wr[j] - im[b] * wi[j];
                const float ti = re[b] * wi[j] + im[b] * wr[j];
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] = re[a] + tr;
                im[a] = im[a] + ti;
            }
    }
    for (; h < n; h *= 2) {
        const float* wr = tables.afTwiddleRe + h - 1;
        const float* wi = tables.afTwiddleIm + h - 1;
        for (int base = 0; base < n; base += 2 * h)
            for (int j = 0; j < h; j += 4) {
                float* ra = re + base + j;
                float* ia = im + base + j;
                float* rb = ra + h;
                float* ib = ia + h;
                const __m128 twr = _mm_loadu_ps(wr + j);
                const __m128 twi = _mm_loadu_ps(wi + j);
                const __m128 br = _mm_loadu_ps(rb);
                const __m128 bi = _mm_loadu_ps(ib);
                const __m128 tr = _mm_sub_ps(_mm_mul_ps(br, twr), _mm_mul_ps(bi, twi));
                const __m128 ti = _mm_add_ps(_mm_mul_ps(br, twi), _mm_mul_ps(bi, twr));
                const __m128 ar = _mm_loadu_ps(ra);
                const __m128 ai = _mm_loadu_ps(ia);
                _mm_storeu_ps(rb, _mm_sub_ps(ar, tr));
                _mm_storeu_ps(ib, _mm_sub_ps(ai, ti));
                _mm_storeu_ps(ra, _mm_add_ps(ar, tr));
                _mm_storeu_ps(ia, _mm_add_ps(ai, ti));
            }
    }
}

} // namespace

const CAnalysisKernels& SseKernels()
{
    static const CAnalysisKernels kernels { PolyphaseSse, MdctSse, FftSse };
    return kernels;
}

} // namespace tern
