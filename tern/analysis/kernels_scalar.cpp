// Built without the compiler's vectoriser (see CMakeLists.txt): these are what "no unit" runs.
#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/kernels.h"

namespace tern {

namespace {

// Folding the windowed input to 64 sums and then to 32 terms halves the matrix work: 32 x 32
// products instead of 64 x 32.
void PolyphaseScalar(const float* x, const CKernelTables& tables, float* out)
{
    float folded[64];
    // Sum m collects the eight samples 64 apart, from x[m] to x[m + 448].
    for (int m = 0; m < 64; ++m) {
        float sum = x[m] * tables.afWindow[m];
        for (int j = 1; j < 8; ++j)
            sum += x[m + 64 * j] * tables.afWindow[m + 64 * j];
        folded[m] = sum;
    }
    float terms[32];
    PolyphaseTerms(folded, terms);
    float acc[32];
    for (int k = 0; k < 32; ++k)
        acc[k] = terms[0] * tables.afMatrix[k];
    // Each subband adds its terms in the order 0 to 31. Floating-point sums depend on their order,
    // so changing it would break the bit match with the packed kernels.
    for (int t = 1; t < 32; ++t)
        for (int k = 0; k < 32; ++k)
            acc[k] += terms[t] * tables.afMatrix[t * 32 + k];
    for (int k = 0; k < 32; ++k)
        out[k] = acc[k];
}

template <int N> void MdctScalarOf(const float* in, const float* window, const float* cosines, float* out)
{
    // This is the row stride of the cosine table and must equal the one used when it was built, or
    // later rows would be read from the wrong place.
    constexpr int padded = N == 18 ? 20 : 8;
    float z[2 * N];
    for (int n = 0; n < 2 * N; ++n)
        z[n] = in[n] * window[n];
    float folded[N];
    MdctFold(z, N, folded);
    float acc[padded];
    for (int k = 0; k < padded; ++k)
        acc[k] = folded[0] * cosines[k];
    for (int n = 1; n < N; ++n)
        for (int k = 0; k < padded; ++k)
            acc[k] += folded[n] * cosines[n * padded + k];
    // The padded columns were summed as well, but out has room for N lines, so they are dropped
    // here.
    for (int k = 0; k < N; ++k)
        out[k] = acc[k];
}

void MdctScalar(const float* in, const float* window, int nHalf, const CKernelTables& tables, float* out)
{
    // Any size other than 18 is treated as 6.
    if (nHalf == 18)
        MdctScalarOf<18>(in, window, tables.afLongDct, out);
    else
        MdctScalarOf<6>(in, window, tables.afShortDct, out);
}

void FftScalar(float* re, float* im, int log2n, const CKernelTables& tables)
{
    const int n = 1 << log2n;
    // Reordering the input first lets the butterflies work in place and leave the bins in natural
    // order.
    FftBitReverse(re, im, log2n, tables);
    for (int h = 1; h < n; h *= 2) {
        const float* wr = tables.afTwiddleRe + h;
        const float* wi = tables.afTwiddleIm + h;
        for (int base = 0; base < n; base += 2 * h)
            for (int j = 0; j < h; ++j) {
                // Partners lie h apart: with h = 2, base = 4 and j = 1, a is 5 and b is 7.
                const int a = base + j;
                const int b = a + h;
                const float tr = re[b] * wr[j] - im[b] * wi[j];
                const float ti = re[b] * wi[j] + im[b] * wr[j];
                // The b side is written first because both results need the old a value; tr and ti
                // already hold what is needed from b.
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] = re[a] + tr;
                im[a] = im[a] + ti;
            }
    }
}

} // namespace

// magnitude2 and the phasor2 arrays go in as the older history and come out as the current
// spectrum, so the caller must exchange the roles of the two histories before the next call.
void UnpredictabilityScalar(const float* re, const float* im, int count, const float* magnitude1,
    const float* phasor1Re, const float* phasor1Im, float* magnitude2, float* phasor2Re, float* phasor2Im,
    float* unpredictability)
{
    for (int k = 0; k < count; ++k) {
        const float r = std::sqrt(re[k] * re[k] + im[k] * im[k]);
        // Continues the magnitude in a straight line: 3 then 4 predicts 5. A steep fall such as 3
        // then 1 predicts -1, which is why the denominator takes the absolute value.
        const float predicted = 2.0f * magnitude1[k] - magnitude2[k];
        // Squaring the newer unit phasor doubles its phase; multiplying by the conjugate of the
        // older one then continues the phase by the same step.
        const float sqRe = phasor1Re[k] * phasor1Re[k] - phasor1Im[k] * phasor1Im[k];
        const float sqIm = 2.0f * phasor1Re[k] * phasor1Im[k];
        // u1 * u1 * conj(u2)
        const float pRe = predicted * (sqRe * phasor2Re[k] + sqIm * phasor2Im[k]);
        const float pIm = predicted * (sqIm * phasor2Re[k] - sqRe * phasor2Im[k]);
        const float denominator = r + std::fabs(predicted);
        const float dRe = re[k] - pRe, dIm = im[k] - pIm;
        // Equal value and prediction give 0, opposite ones of equal size give 1. The limit of 1
        // catches rounding, and a bin with both at zero counts as wholly unpredictable instead of
        // dividing 0 by 0.
        unpredictability[k]
            = denominator > 0.0f ? std::min(std::sqrt(dRe * dRe + dIm * dIm) / denominator, 1.0f) : 1.0f;
        // The old history has been read by now, so it may be overwritten.
        magnitude2[k] = r;
        // A silent bin stores a zero phasor, since it has no phase to continue.
        const float inverse = r > 0.0f ? 1.0f / r : 0.0f;
        phasor2Re[k] = re[k] * inverse;
        phasor2Im[k] = im[k] * inverse;
    }
}

void FftBitReverse(float* re, float* im, int log2n, const CKernelTables& tables)
{
    const int n = 1 << log2n;
    const int shift = 10 - log2n;
    for (int i = 1; i < n; ++i) {
        // The table reverses ten bits, so shorter transforms drop the low ones: for 8 points, 1
        // maps to 512 >> 7 = 4.
        const int j = tables.awBitReversed[i] >> shift;
        // Both members of a pair come up in the loop; swapping at the smaller index alone keeps
        // the second visit from undoing the first.
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
}

void PolyphaseTerms(const float* reversed, float* terms)
{
    // The standard's Y[i] is reversed[63 - i]. Inputs i and 32 - i share a cosine; 33 + j and
    // 63 - j have opposite ones.
    const auto y = [reversed](int i) { return reversed[63 - i]; };
    terms[0] = y(0) + y(32);
    for (int t = 1; t < 16; ++t)
        terms[t] = y(t) + y(32 - t);
    terms[16] = y(16);
    // Pairs run from y(33) - y(63) to y(47) - y(49). Input 48 is left out because its cosine is 0
    // for all subbands.
    for (int j = 0; j < 15; ++j)
        terms[17 + j] = y(33 + j) - y(63 - j);
}

void MdctFold(const float* z, int nHalf, float* folded)
{
    // A quarter of the block of 2 x nHalf samples, so nHalf must be even. For 18 it is 9:
    // folded[0] is -z[26] - z[27] and folded[9] is z[0] - z[17].
    const int quarter = nHalf / 2;
    for (int n = 0; n < quarter; ++n)
        folded[n] = -z[3 * quarter - 1 - n] - z[3 * quarter + n];
    for (int m = 0; m < quarter; ++m)
        folded[quarter + m] = z[m] - z[nHalf - 1 - m];
}

const CAnalysisKernels& ScalarKernels()
{
    // The initialisers follow the order in which the struct declares its pointers.
    static const CAnalysisKernels kernels { PolyphaseScalar, MdctScalar, FftScalar, UnpredictabilityScalar };
    return kernels;
}

} // namespace tern
