/*
 * Builds the eight mixes of scalar, MMX, SSE and SSE2 kernels on first use and picks one by a
 * three-bit mask; a table of v^4/3 is built once in the same way.
 */
#include "coding_kernels.h"

#include <array>
#include <cmath>
#include <vector>

namespace tern {

const CodingKernels& SelectCodingKernels(const UnitSet& units)
{
    static const auto sets = [] {
        std::array<CodingKernels, 8> all {};
        for (int mask = 0; mask < 8; ++mask) {
            CodingKernels kernels = ScalarCodingKernels();
            if (mask & 1)
                UseMmxKernels(kernels);
            if (mask & 2)
                UseSseKernels(kernels);
            // Comes last, so its kernels replace those MMX or SSE put in.
            if (mask & 4)
                UseSse2Kernels(kernels);
            all[static_cast<std::size_t>(mask)] = kernels;
        }
        return all;
    }();
    const int mask = (units.bMMX ? 1 : 0) | (units.bSSE ? 2 : 0) | (units.bSSE2 ? 4 : 0);
    return sets[static_cast<std::size_t>(mask)];
}

const float* Pow43Table()
{
    static const std::vector<float> table = [] {
        // Quantisation saturates at 8207, which must still be a valid index.
        std::vector<float> values(kMaxQuantised + 2);
        for (std::size_t v = 0; v < values.size(); ++v)
            values[v] = static_cast<float>(std::pow(static_cast<double>(v), 4.0 / 3.0));
        return values;
    }();
    return table.data();
}

} // namespace tern
