#include <cmath>
#include <numbers>

#include "analysis/analysis_tables.h"
#include "analysis/kernels.h"

namespace tern {

namespace {

struct CBuiltTables : CKernelTables {
    CBuiltTables()
    {
        const double pi = std::numbers::pi;
        const float* c = AnalysisWindow();
        for (int j = 0; j < 512; ++j)
            afWindow[j] = static_cast<float>(c[511 - j] / 32768.0);
        // The window reversal turns the standard's folded input Y[i] into Y[63 - m].
        for (int m = 0; m < 64; ++m)
            for (int k = 0; k < 32; ++k)
                afMatrix[m * 32 + k] = static_cast<float>(std::cos((2 * k + 1) * ((63 - m) - 16) * pi / 64.0));
        // An MDCT of 2M points followed by the standard's inverse and overlap-add gives M/2
        // times the input.
        for (int n = 0; n < 36; ++n)
            for (int k = 0; k < 20; ++k)
                afLongCos[n * 20 + k]
                    = k < 18 ? static_cast<float>(std::cos(pi / 72.0 * (2 * n + 1 + 18) * (2 * k + 1)) / 9.0) : 0.0f;
        for (int n = 0; n < 12; ++n)
            for (int k = 0; k < 8; ++k)
                afShortCos[n * 8 + k]
                    = k < 6 ? static_cast<float>(std::cos(pi / 24.0 * (2 * n + 1 + 6) * (2 * k + 1)) / 3.0) : 0.0f;
        for (int h = 1; h <= 512; h *= 2)
            for (int j = 0; j < h; ++j) {
                const double angle = -pi * j / h;
                afTwiddleRe[h - 1 + j] = static_cast<float>(std::cos(angle));
                afTwiddleIm[h - 1 + j] = static_cast<float>(std::sin(angle));
            }
    }
};

} // namespace

const CKernelTables& KernelTables()
{
    static const CBuiltTables tables;
    return tables;
}

const CAnalysisKernels& KernelsFor(const UnitSet& units)
{
    return units.bSSE ? SseKernels() : ScalarKernels();
}

} // namespace tern
