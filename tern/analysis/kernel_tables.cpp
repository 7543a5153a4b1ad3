/*
 * Computes the constant tables that the numeric kernels read and picks the kernel set for the
 * units at hand. The tables are built on first use and shared from then on. Their layouts are a
 * contract with the kernels: row order, padding and offsets must change on both sides together.
 */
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
        for (int t = 0; t < 32; ++t) {
            // Rows follow the order in which PolyphaseTerms writes its terms: rows 0 to 16 are
            // inputs 0 to 16, and rows 17 to 31 are inputs 33 to 47.
            const int i = t <= 16 ? t : t + 16;
            for (int k = 0; k < 32; ++k)
                afMatrix[t * 32 + k] = static_cast<float>(std::cos((2 * k + 1) * (i - 16) * pi / 64.0));
        }
        // An MDCT of 2N points followed by the standard's inverse and overlap-add gives N/2
        // times the input.
        for (int n = 0; n < 18; ++n)
            for (int k = 0; k < 20; ++k)
                afLongDct[n * 20 + k]
                    = k < 18 ? static_cast<float>(std::cos(pi / 18.0 * (n + 0.5) * (k + 0.5)) / 9.0) : 0.0f;
        // The divisor is N / 2, so 3 here and 9 for the long transform. The zero columns pad a row
        // to a multiple of four floats.
        for (int n = 0; n < 6; ++n)
            for (int k = 0; k < 8; ++k)
                afShortDct[n * 8 + k]
                    = k < 6 ? static_cast<float>(std::cos(pi / 6.0 * (n + 0.5) * (k + 0.5)) / 3.0) : 0.0f;
        // The stage of half size h fills entries h to 2h - 1, for example 4 to 7 for h = 4, so the
        // stages sit side by side without overlap.
        for (int h = 1; h <= 512; h *= 2)
            for (int j = 0; j < h; ++j) {
                const double angle = -pi * j / h;
                // Exact zeros where the factor is +-1 or +-i, so that every unit's butterflies
                // give the same bits.
                const double c = std::cos(angle), s = std::sin(angle);
                afTwiddleRe[h + j] = std::fabs(c) < 1e-12 ? 0.0f : static_cast<float>(c);
                afTwiddleIm[h + j] = std::fabs(s) < 1e-12 ? 0.0f : static_cast<float>(s);
            }
        // Bit 0 moves to bit 9 and so on: 1 becomes 512, and 6 becomes 256 + 128 = 384.
        for (int i = 0; i < 1024; ++i) {
            int reversed = 0;
            for (int bit = 0; bit < 10; ++bit)
                reversed |= ((i >> bit) & 1) << (9 - bit);
            awBitReversed[i] = static_cast<uint16_t>(reversed);
        }
    }
};

} // namespace

const CKernelTables& KernelTables()
{
    // Initialisation of a local static is thread-safe, so threads may make the first call at the
    // same time.
    static const CBuiltTables tables;
    return tables;
}

const CAnalysisKernels& KernelsFor(const UnitSet& units)
{
    return units.bSSE ? SseKernels() : ScalarKernels();
}

} // namespace tern
