// Built without the compiler's vectoriser (see CMakeLists.txt): these are what "no unit" runs.
#include <utility>

#include "analysis/kernels.h"

namespace tern {

namespace {

void PolyphaseScalar(const float* x, const CKernelTables& tables, float* out)
{
    float folded[64];
    for (int m = 0; m < 64; ++m) {
        float sum = x[m] * tables.afWindow[m];
        for (int j = 1; j < 8; ++j)
            sum += x[m + 64 * j] * tables.afWindow[m + 64 * j];
        folded[m] = sum;
    }
    float acc[32];
    for (int k = 0; k < 32; ++k)
        acc[k] = folded[0] * tables.afMatrix[k];
    for (int m = 1; m < 64; ++m)
        for (int k = 0; k < 32; ++k)
            acc[k] += folded[m] * tables.afMatrix[m * 32 + k];
    for (int k = 0; k < 32; ++k)
        out[k] = acc[k];
}

void MdctScalar(const float* in, const float* window, const float* cosines, int nIn, int nPadded, int nOut, float* out)
{
    float acc[20];
    const float z0 = in[0] * window[0];
    for (int k = 0; k < nPadded; ++k)
        acc[k] = z0 * cosines[k];
    for (int n = 1; n < nIn; ++n) {
        const float z = in[n] * window[n];
        for (int k = 0; k < nPadded; ++k)
            acc[k] += z * cosines[n * nPadded + k];
    }
    for (int k = 0; k < nOut; ++k)
        out[k] = acc[k];
}

void FftScalar(float* re, float* im, int log2n, const CKernelTables& tables)
{
    const int n = 1 << log2n;
    FftBitReverse(re, im, n);
    for (int h = 1; h < n; h *= 2) {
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
}

} // namespace

void FftBitReverse(float* re, float* im, int n)
{
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
}

const CAnalysisKernels& ScalarKernels()
{
    static const CAnalysisKernels kernels { PolyphaseScalar, MdctScalar, FftScalar };
    return kernels;
}

} // namespace tern
