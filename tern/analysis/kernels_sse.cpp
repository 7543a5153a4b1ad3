// The packed-float kernels: four lanes of the scalar kernels' sums, in the same order.
#include <xmmintrin.h>

#include "analysis/kernels.h"

namespace tern {

namespace {

// Folds 512 input samples to 64 windowed sums, lets PolyphaseTerms reduce those to 32 terms, and
// multiplies the terms by a 32 x 32 matrix to get 32 outputs. x and out may have any alignment,
// but afWindow and afMatrix are read with aligned loads and must sit on 16-byte boundaries.
void PolyphaseSse(const float* x, const CKernelTables& tables, float* out)
{
    alignas(16) float folded[64];
    for (int m = 0; m < 64; m += 4) {
        // Each lane adds its eight products in rising j: for m = 4 the first lane sums samples 4,
        // 68, 132 and so on up to 452. Starting from the first product avoids an extra addition to
        // zero.
        __m128 sum = _mm_mul_ps(_mm_loadu_ps(x + m), _mm_load_ps(tables.afWindow + m));
        for (int j = 1; j < 8; ++j)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(x + m + 64 * j), _mm_load_ps(tables.afWindow + m + 64 * j)));
        _mm_store_ps(folded + m, sum);
    }
    alignas(16) float terms[32];
    PolyphaseTerms(folded, terms);
    // The eight registers hold the 32 outputs side by side. Each term is broadcast and scales one
    // whole matrix row, so output i becomes the sum of terms[t] * afMatrix[32 * t + i] in rising
    // t, with no adding across lanes.
    __m128 acc[8];
    const __m128 t0 = _mm_set1_ps(terms[0]);
    for (int q = 0; q < 8; ++q)
        acc[q] = _mm_mul_ps(t0, _mm_load_ps(tables.afMatrix + 4 * q));
    for (int t = 1; t < 32; ++t) {
        const __m128 term = _mm_set1_ps(terms[t]);
        const float* row = tables.afMatrix + t * 32;
        for (int q = 0; q < 8; ++q)
            acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(term, _mm_load_ps(row + 4 * q)));
    }
    for (int q = 0; q < 8; ++q)
        _mm_storeu_ps(out + 4 * q, acc[q]);
}

// Windows 2 * N samples, folds them to N values with MdctFold and multiplies those by a cosine
// matrix with one row per folded value. in and window may be unaligned; cosines must be 16-byte
// aligned and laid out with the padded row length.
template <int N> void MdctSseOf(const float* in, const float* window, const float* cosines, float* out)
{
    // Neither 18 nor 6 is a multiple of four, so rows are padded to 20 and 8 floats. That keeps
    // each row start aligned, such as row 1 of the long matrix at byte 80, and gives five or two
    // whole vectors per row.
    constexpr int padded = N == 18 ? 20 : 8;
    constexpr int lanes = padded / 4;
    alignas(16) float z[2 * N];
    // 2 * N is 36 or 12, both multiples of four, so whole vectors cover the block without reading
    // past its end.
    for (int n = 0; n < 2 * N; n += 4)
        _mm_store_ps(z + n, _mm_mul_ps(_mm_loadu_ps(in + n), _mm_loadu_ps(window + n)));
    float folded[N];
    MdctFold(z, N, folded);
    __m128 acc[lanes];
    const __m128 f0 = _mm_set1_ps(folded[0]);
    for (int q = 0; q < lanes; ++q)
        acc[q] = _mm_mul_ps(f0, _mm_load_ps(cosines + 4 * q));
    for (int n = 1; n < N; ++n) {
        const __m128 f = _mm_set1_ps(folded[n]);
        const float* row = cosines + n * padded;
        for (int q = 0; q < lanes; ++q)
            acc[q] = _mm_add_ps(acc[q], _mm_mul_ps(f, _mm_load_ps(row + 4 * q)));
    }
    // Whole vectors hold two values more than N. They go through this buffer because storing them
    // straight to out would write past the N lines the caller set aside, and for the last long
    // subband past the 576 lines.
    alignas(16) float result[padded];
    for (int q = 0; q < lanes; ++q)
        _mm_store_ps(result + 4 * q, acc[q]);
    for (int k = 0; k < N; ++k)
        out[k] = result[k];
}

// Any nHalf other than 18 takes the short path, so callers must pass 18 or 6.
void MdctSse(const float* in, const float* window, int nHalf, const CKernelTables& tables, float* out)
{
    if (nHalf == 18)
        MdctSseOf<18>(in, window, tables.afLongDct, out);
    else
        MdctSseOf<6>(in, window, tables.afShortDct, out);
}

// Radix-2 butterflies of one stage of half size h, four at a time (h >= 4).
inline void FftStageSse(float* re, float* im, int n, int h, const float* wr, const float* wi)
{
    for (int base = 0; base < n; base += 2 * h)
        for (int j = 0; j < h; j += 4) {
            float* ra = re + base + j;
            float* ia = im + base + j;
            float* rb = ra + h;
            float* ib = ia + h;
            // The aligned loads hold because wr and wi point h entries into their tables, and both
            // h and j are multiples of four.
            const __m128 twr = _mm_load_ps(wr + j);
            const __m128 twi = _mm_load_ps(wi + j);
            const __m128 br = _mm_loadu_ps(rb);
            const __m128 bi = _mm_loadu_ps(ib);
            // The complex product of b and the twiddle factor, kept in temporaries so that both
            // results below can be formed from it in place.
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

// Transforms 2^log2n complex points in place. The bit reversal must come first, since the stages
// then join neighbouring groups of size h = 1, 2, 4 and so on. The factors of stage h lie at table
// indices h to 2h - 1, so one table serves each size.
void FftSse(float* re, float* im, int log2n, const CKernelTables& tables)
{
    const int n = 1 << log2n;
    FftBitReverse(re, im, log2n, tables);
    int h = 1;
    // The block takes 16 points at a time, and a power of two from 16 up is a multiple of 16, so
    // no points are left over.
    if (n >= 16) {
        // The first two stages (factors 1 and -i) on four groups of four at once, transposed so
        // that each lane holds one group.
        for (int base = 0; base < n; base += 16) {
            __m128 r0 = _mm_loadu_ps(re + base), r1 = _mm_loadu_ps(re + base + 4);
            __m128 r2 = _mm_loadu_ps(re + base + 8), r3 = _mm_loadu_ps(re + base + 12);
            __m128 i0 = _mm_loadu_ps(im + base), i1 = _mm_loadu_ps(im + base + 4);
            __m128 i2 = _mm_loadu_ps(im + base + 8), i3 = _mm_loadu_ps(im + base + 12);
            // After this r0 holds elements 0, 4, 8 and 12 of the sixteen and r1 holds 1, 5, 9 and
            // 13, so one vector operation performs the same butterfly in four groups.
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _MM_TRANSPOSE4_PS(i0, i1, i2, i3);
            const __m128 a0r = _mm_add_ps(r0, r1), a1r = _mm_sub_ps(r0, r1);
            const __m128 a2r = _mm_add_ps(r2, r3), a3r = _mm_sub_ps(r2, r3);
            const __m128 a0i = _mm_add_ps(i0, i1), a1i = _mm_sub_ps(i0, i1);
            const __m128 a2i = _mm_add_ps(i2, i3), a3i = _mm_sub_ps(i2, i3);
            r0 = _mm_add_ps(a0r, a2r);
            i0 = _mm_add_ps(a0i, a2i);
            r2 = _mm_sub_ps(a0r, a2r);
            i2 = _mm_sub_ps(a0i, a2i);
            // Multiplying by -i swaps the parts and negates the new imaginary one: 2 + 3i becomes
            // 3 - 2i. Hence a3i is added to the real part and a3r subtracted from the imaginary
            // part, with no multiplication.
            r1 = _mm_add_ps(a1r, a3i);
            i1 = _mm_sub_ps(a1i, a3r);
            r3 = _mm_sub_ps(a1r, a3i);
            i3 = _mm_add_ps(a1i, a3r);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _MM_TRANSPOSE4_PS(i0, i1, i2, i3);
            _mm_storeu_ps(re + base, r0);
            _mm_storeu_ps(re + base + 4, r1);
            _mm_storeu_ps(re + base + 8, r2);
            _mm_storeu_ps(re + base + 12, r3);
            _mm_storeu_ps(im + base, i0);
            _mm_storeu_ps(im + base + 4, i1);
            _mm_storeu_ps(im + base + 8, i2);
            _mm_storeu_ps(im + base + 12, i3);
        }
        // Two stages are done, so the scalar loop below is skipped and the vector stages start at
        // half size 4.
        h = 4;
    }
    // Smaller transforms: the scalar butterflies.
    for (; h < 4 && h < n; h *= 2) {
        const float* wr = tables.afTwiddleRe + h;
        const float* wi = tables.afTwiddleIm + h;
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
    // With n = 8 the scalar loop has left h at 4 and one vector stage remains; with n of 4 or less
    // nothing is left to do here.
    for (; h < n; h *= 2)
        FftStageSse(re, im, n, h, tables.afTwiddleRe + h, tables.afTwiddleIm + h);
}

// Extrapolates each bin's magnitude and phase from two earlier spectra (1 the later, 2 the older)
// and writes the scaled distance from the actual value. It then overwrites the older history with
// the current spectrum, so the caller must swap the two roles before the next call.
void UnpredictabilitySse(const float* re, const float* im, int count, const float* magnitude1, const float* phasor1Re,
    const float* phasor1Im, float* magnitude2, float* phasor2Re, float* phasor2Im, float* unpredictability)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 sign = _mm_set1_ps(-0.0f);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128 xr = _mm_loadu_ps(re + k), xi = _mm_loadu_ps(im + k);
        const __m128 r = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(xr, xr), _mm_mul_ps(xi, xi)));
        const __m128 m2 = _mm_loadu_ps(magnitude2 + k);
        // Linear continuation: magnitudes 2 then 3 predict 4. A steep fall can go below zero, 3
        // then 1 giving -1, which is why the denominator takes the absolute value.
        const __m128 predicted = _mm_sub_ps(_mm_mul_ps(two, _mm_loadu_ps(magnitude1 + k)), m2);
        const __m128 u1r = _mm_loadu_ps(phasor1Re + k), u1i = _mm_loadu_ps(phasor1Im + k);
        const __m128 u2r = _mm_loadu_ps(phasor2Re + k), u2i = _mm_loadu_ps(phasor2Im + k);
        // Squaring the later unit phasor doubles its angle, and multiplying by the conjugate of
        // the older one subtracts that angle. Angles of 60 then 90 degrees thus predict 120
        // without any trigonometric call.
        const __m128 sqRe = _mm_sub_ps(_mm_mul_ps(u1r, u1r), _mm_mul_ps(u1i, u1i));
        const __m128 sqIm = _mm_mul_ps(_mm_mul_ps(two, u1r), u1i);
        const __m128 pRe = _mm_mul_ps(predicted, _mm_add_ps(_mm_mul_ps(sqRe, u2r), _mm_mul_ps(sqIm, u2i)));
        const __m128 pIm = _mm_mul_ps(predicted, _mm_sub_ps(_mm_mul_ps(sqIm, u2r), _mm_mul_ps(sqRe, u2i)));
        // Clearing the sign bit gives the absolute value of the prediction.
        const __m128 denominator = _mm_add_ps(r, _mm_andnot_ps(sign, predicted));
        const __m128 dRe = _mm_sub_ps(xr, pRe), dIm = _mm_sub_ps(xi, pIm);
        // The distance cannot exceed the sum of the two magnitudes except by rounding, which the
        // minimum trims. Magnitudes of 3 and 3 give 0 in the same direction and 6 / 6 = 1 in
        // opposite directions.
        const __m128 ratio = _mm_min_ps(
            _mm_div_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dRe, dRe), _mm_mul_ps(dIm, dIm))), denominator), one);
        // A bin with neither energy nor a prediction has a zero denominator; the mask replaces its
        // quotient with 1, fully unpredictable.
        const __m128 positive = _mm_cmpgt_ps(denominator, zero);
        _mm_storeu_ps(unpredictability + k, _mm_or_ps(_mm_and_ps(positive, ratio), _mm_andnot_ps(positive, one)));
        _mm_storeu_ps(magnitude2 + k, r);
        // For a silent bin the mask turns the infinite reciprocal into zero, so the stored phasor
        // is 0 and not the NaN that zero times infinity would give.
        const __m128 inverse = _mm_and_ps(_mm_cmpgt_ps(r, zero), _mm_div_ps(one, r));
        _mm_storeu_ps(phasor2Re + k, _mm_mul_ps(xr, inverse));
        _mm_storeu_ps(phasor2Im + k, _mm_mul_ps(xi, inverse));
    }
    // The scalar kernel finishes the zero to three bins left over, for example bins 8 and 9 of 10.
    UnpredictabilityScalar(re + k, im + k, count - k, magnitude1 + k, phasor1Re + k, phasor1Im + k, magnitude2 + k,
        phasor2Re + k, phasor2Im + k, unpredictability + k);
}

} // namespace

// The initialisers must follow the field order of CAnalysisKernels. The table is static because
// the analysis stages keep a reference to it.
const CAnalysisKernels& SseKernels()
{
    static const CAnalysisKernels kernels { PolyphaseSse, MdctSse, FftSse, UnpredictabilitySse };
    return kernels;
}

} // namespace tern
