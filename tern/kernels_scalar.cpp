// The scalar kernels: built without the compiler's vectoriser, so they hold no packed
// instruction (a test disassembles this file's object).
#include <algorithm>
#include <cmath>

#include "coding_kernels.h"

namespace tern {

namespace {

// Two square roots give |x|^(3/4): for 16 it is sqrt(16 * 4) = 8.
void Pow34(const float* xr, float* xr34, int n)
{
    for (int i = 0; i < n; ++i) {
        const float a = std::fabs(xr[i]);
        xr34[i] = std::sqrt(a * std::sqrt(a));
    }
}

void Quantise(const float* xr34, float istep, std::int32_t* ix, int n)
{
    constexpr float kLimit = static_cast<float>(kMaxQuantised + 1);
    for (int i = 0; i < n; ++i) {
        // The cap is one above kMaxQuantised, so an excessive value stays recognisable to
        // ChooseTable and the conversion cannot overflow. The bias moves the rounding point: 1.5
        // becomes 1 and 1.6 becomes 2.
        const float v = std::min(xr34[i] * istep + 0.4054f, kLimit);
        ix[i] = static_cast<std::int32_t>(v);
    }
}

std::int32_t MaxValue(const std::int32_t* ix, int n)
{
    std::int32_t best = 0;
    for (int i = 0; i < n; ++i)
        best = std::max(best, ix[i]);
    return best;
}

// n must be even, since ix[i + 1] is read without a check.
std::uint64_t SumPairs(const std::uint64_t* packed, const std::int32_t* ix, int n)
{
    std::uint64_t sum = 0;
    for (int i = 0; i < n; i += 2) {
        const int x = std::min(ix[i], 15);
        const int y = std::min(ix[i + 1], 15);
        sum += packed[x * 16 + y];
    }
    return sum;
}

// n must be a multiple of four and the values 0 or 1, or the index leaves the 16 entries.
std::uint64_t SumQuads(const std::uint64_t* packed, const std::int32_t* ix, int n)
{
    std::uint64_t sum = 0;
    for (int i = 0; i < n; i += 4)
        sum += packed[ix[i] * 8 + ix[i + 1] * 4 + ix[i + 2] * 2 + ix[i + 3]];
    return sum;
}

float Noise(const float* xr, const std::int32_t* ix, const float* pow43, float step, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float d = std::fabs(xr[i]) - pow43[ix[i]] * step;
        sum += d * d;
    }
    return sum;
}

} // namespace

const CodingKernels& ScalarCodingKernels()
{
    // The initialisers are positional and must follow the member order of CodingKernels.
    static const CodingKernels kernels { Pow34, Quantise, MaxValue, SumPairs, SumQuads, Noise };
    return kernels;
}

} // namespace tern
