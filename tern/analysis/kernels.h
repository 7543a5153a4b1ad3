// The analysis stage's numeric kernels, one set per unit. Every set computes the same sums in
// the same order, so the packed versions match the scalar ones to the last bit on the same data
// (the tests allow a small tolerance all the same).
#pragma once

#include "frame_analysis.h"

namespace tern {

// Tables the kernels read, built once (see KernelTables()).
struct CKernelTables {
    // Polyphase analysis: the window reversed for samples in time order, scaled from +-32768 to
    // +-1; and the matrixing cosines as [m][k], m the folded input (64), k the subband (32).
    alignas(16) float afWindow[512];
    alignas(16) float afMatrix[64 * 32];
    // MDCT cosines as [n][k] with k padded: long 36 x 20 (18 used), short 12 x 8 (6 used). The
    // scale is folded in, so that the standard's inverse transform gives the input back.
    alignas(16) float afLongCos[36 * 20];
    alignas(16) float afShortCos[12 * 8];
    // FFT twiddles per stage: for the stage of half size h, h factors at offset h - 1.
    alignas(16) float afTwiddleRe[1024];
    alignas(16) float afTwiddleIm[1024];
};

const CKernelTables& KernelTables();

struct CAnalysisKernels {
    // x: 512 input samples in time order (x[511] newest); out: 32 subband samples.
    void (*pfnPolyphase)(const float* x, const CKernelTables& tables, float* out);
    // in: nIn samples, window: nIn weights, cosines: nIn x nPadded; out: nOut lines.
    void (*pfnMdct)(
        const float* in, const float* window, const float* cosines, int nIn, int nPadded, int nOut, float* out);
    // In-place complex FFT of 2^log2n points (log2n <= 10) on split real and imaginary arrays,
    // forward (exp(-i...)), unscaled.
    void (*pfnFft)(float* re, float* im, int log2n, const CKernelTables& tables);
};

// The FFT's input permutation, shared by every unit's FFT.
void FftBitReverse(float* re, float* im, int n);

const CAnalysisKernels& ScalarKernels();
const CAnalysisKernels& SseKernels();
// The kernels the units allow.
const CAnalysisKernels& KernelsFor(const UnitSet& units);

} // namespace tern
