// SSE kernels: the packed float loops (xr^3/4, the noise of a band), four lines at a time.
#include <xmmintrin.h>

#include "coding_kernels.h"

namespace tern {

namespace {

void Pow34Sse(const float* xr, float* xr34, int n)
{
    // Only the sign bit is set in -0.0f, so andnot with it yields the absolute value.
    const __m128 sign = _mm_set1_ps(-0.0f);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 a = _mm_andnot_ps(sign, _mm_loadu_ps(xr + i));
        _mm_storeu_ps(xr34 + i, _mm_sqrt_ps(_mm_mul_ps(a, _mm_sqrt_ps(a))));
    }
    // The tail uses the single-lane forms of the same operations, so a line's result does not
    // depend on its position.
    for (; i < n; ++i) {
        const __m128 a = _mm_andnot_ps(sign, _mm_load_ss(xr + i));
        _mm_store_ss(xr34 + i, _mm_sqrt_ss(_mm_mul_ss(a, _mm_sqrt_ss(a))));
    }
}

float NoiseSse(const float* xr, const std::int32_t* ix, const float* pow43, float step, int n)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 steps = _mm_set1_ps(step);
    __m128 sum = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 a = _mm_andnot_ps(sign, _mm_loadu_ps(xr + i));
        // Entries are looked up one at a time; _mm_set_ps takes the highest lane first, hence the
        // reversed order.
        const __m128 q = _mm_set_ps(pow43[ix[i + 3]], pow43[ix[i + 2]], pow43[ix[i + 1]], pow43[ix[i]]);
        const __m128 d = _mm_sub_ps(a, _mm_mul_ps(q, steps));
        sum = _mm_add_ps(sum, _mm_mul_ps(d, d));
    }
    float lanes[4];
    _mm_storeu_ps(lanes, sum);
    // Adding four partial sums can round differently from the scalar loop's running sum.
    float total = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (; i < n; ++i) {
        const float d = (xr[i] < 0.0f ? -xr[i] : xr[i]) - pow43[ix[i]] * step;
        total += d * d;
    }
    return total;
}

} // namespace

// Replaces two pointers only, so the other kernels must already be set.
void UseSseKernels(CodingKernels& kernels)
{
    kernels.pfnPow34 = Pow34Sse;
    kernels.pfnNoise = NoiseSse;
}

} // namespace tern
