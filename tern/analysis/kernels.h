// The analysis stage's numeric kernels, one set per unit. Every set computes the same sums in
// the same order, so the packed versions match the scalar ones to the last bit on the same data
// (the tests allow a small tolerance all the same).
#pragma once

#include <cstdint>

#include "frame_analysis.h"

namespace tern {

// Tables the kernels read, built once (see KernelTables()).
struct CKernelTables {
    // Polyphase analysis: the window reversed for samples in time order, scaled from +-32768 to
    // +-1; and the matrixing cosines as [term][subband]. The 64 folded inputs pair up by the
    // cosines' symmetries into 32 terms (the cosine of input 48 is 0).
    alignas(16) float afWindow[512];
    alignas(16) float afMatrix[32 * 32];
    // An MDCT of 2N points is a DCT-IV of N points after folding; its cosines as [n][k] with k
    // padded: long 18 x 20, short 6 x 8. The scale is folded in, so that the standard's inverse
    // transform gives the input back.
    alignas(16) float afLongDct[18 * 20];
    alignas(16) float afShortDct[6 * 8];
    // FFT twiddles per stage: for the stage of half size h, h factors at offset h (aligned from
    // h = 4 on).
    alignas(16) float afTwiddleRe[1024];
    alignas(16) float afTwiddleIm[1024];
    // i with its ten bits reversed; a transform of 2^b points shifts it right by 10 - b.
    uint16_t awBitReversed[1024];
};

const CKernelTables& KernelTables();

struct CAnalysisKernels {
    // x: 512 input samples in time order (x[511] newest); out: 32 subband samples.
    void (*pfnPolyphase)(const float* x, const CKernelTables& tables, float* out);
    // in: 2 x nHalf samples (36 or 12), window: as many weights; out: nHalf lines.
    void (*pfnMdct)(const float* in, const float* window, int nHalf, const CKernelTables& tables, float* out);
    // In-place complex FFT of 2^log2n points (log2n <= 10) on split real and imaginary arrays,
    // forward (exp(-i...)), unscaled.
    void (*pfnFft)(float* re, float* im, int log2n, const CKernelTables& tables);
    // The psycho-acoustic model's unpredictability of bins 0..count-1: how far each value (re,
    // im) lies from its prediction (magnitude and phase continued from the two spectra before,
    // kept as magnitudes and unit phasors, newest = 1), relative to the two magnitudes; then the
    // oldest history (2) takes the current magnitudes and phasors.
    void (*pfnUnpredictability)(const float* re, const float* im, int count, const float* magnitude1,
        const float* phasor1Re, const float* phasor1Im, float* magnitude2, float* phasor2Re, float* phasor2Im,
        float* unpredictability);
};

// Shared by every unit's kernels: the FFT's input permutation; the polyphase fold of 64
// inputs (Y in the standard's order reversed) into the matrixing's 32 terms; the MDCT's fold
// of 2N windowed samples into the N inputs of a DCT-IV.
void FftBitReverse(float* re, float* im, int log2n, const CKernelTables& tables);
void PolyphaseTerms(const float* reversed, float* terms);
void MdctFold(const float* z, int nHalf, float* folded);
// The scalar unpredictability, which the packed ones use for the bins past their last group of 4.
void UnpredictabilityScalar(const float* re, const float* im, int count, const float* magnitude1,
    const float* phasor1Re, const float* phasor1Im, float* magnitude2, float* phasor2Re, float* phasor2Im,
    float* unpredictability);

const CAnalysisKernels& ScalarKernels();
const CAnalysisKernels& SseKernels();
// The kernels the units allow.
const CAnalysisKernels& KernelsFor(const UnitSet& units);

} // namespace tern
