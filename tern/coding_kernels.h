// The coding stage's inner loops, one set per processor unit. Every set computes the same
// results as the scalar one (the tests compare them on the same data).
#pragma once

#include <cstdint>

#include "frame_analysis.h"

namespace tern {

// Largest quantised value the tables can code: 15 plus 13 bits of escape.
constexpr int kMaxQuantised = 15 + 8191;

struct CodingKernels {
    // xr34[i] = |xr[i]| ^ 3/4.
    void (*pfnPow34)(const float* xr, float* xr34, int n);
    // ix[i] = int(xr34[i] * istep + 0.4054), saturated at kMaxQuantised + 1.
    void (*pfnQuantise)(const float* xr34, float istep, std::int32_t* ix, int n);
    // Largest of ix[0..n); n is a multiple of 2.
    std::int32_t (*pfnMaxValue)(const std::int32_t* ix, int n);
    // Sum over the pairs (ix[2i], ix[2i+1]) of packed[min(x,15) * 16 + min(y,15)], four 16-bit
    // lanes added separately; n is a multiple of 2.
    std::uint64_t (*pfnSumPairs)(const std::uint64_t* packed, const std::int32_t* ix, int n);
    // Sum over the quadruples of ix of packed[v * 8 + w * 4 + x * 2 + y] (values 0 or 1), in
    // 16-bit lanes; n is a multiple of 4.
    std::uint64_t (*pfnSumQuads)(const std::uint64_t* packed, const std::int32_t* ix, int n);
    // Quantisation noise sum (|xr| - ix^4/3 * step)^2 with pow43[v] = v^4/3.
    float (*pfnNoise)(const float* xr, const std::int32_t* ix, const float* pow43, float step, int n);
};

const CodingKernels& ScalarCodingKernels();
// Put a unit's kernels in place of the ones it has.
void UseMmxKernels(CodingKernels& kernels); // maxima, Huffman length sums
void UseSseKernels(CodingKernels& kernels); // xr^3/4, noise per band
void UseSse2Kernels(CodingKernels& kernels); // quantisation, maxima, Huffman length sums

// The best set the allowed units give: each kernel from the latest unit that has one.
const CodingKernels& SelectCodingKernels(const UnitSet& units);

// v^4/3 for v in 0..kMaxQuantised + 1.
const float* Pow43Table();

} // namespace tern
