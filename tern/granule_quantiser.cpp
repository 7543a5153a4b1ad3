#include "granule_quantiser.h"

#include <algorithm>
#include <cmath>

namespace tern {

const int kSlen[16][2] = { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 3, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 2, 1 },
    { 2, 2 }, { 2, 3 }, { 3, 1 }, { 3, 2 }, { 3, 3 }, { 4, 2 }, { 4, 3 } };

namespace {

// 2^(-3/16 * q) for the step exponent q = global gain - 210 - shift, q from -400 to 100.
constexpr int kStepOffset = 400;
constexpr int kStepCount = 501;

struct StepTables {
    float inverse34[kStepCount]; // multiplies xr^3/4
    float step[kStepCount]; // 2^(q/4), the dequantisation step
};

const StepTables& Steps()
{
    static const StepTables tables = [] {
        StepTables t {};
        for (int i = 0; i < kStepCount; ++i) {
            const double q = i - kStepOffset;
            t.inverse34[i] = static_cast<float>(std::pow(2.0, -0.1875 * q));
            t.step[i] = static_cast<float>(std::pow(2.0, 0.25 * q));
        }
        return t;
    }();
    return tables;
}

int StepIndex(int q)
{
    return std::clamp(q + kStepOffset, 0, kStepCount - 1);
}

constexpr int kLongGroups[5] = { 0, 6, 11, 16, 21 };

} // namespace

int ScalefactorBits(const GranuleCoding& coding, const bool* scfsi)
{
    const int slen1 = kSlen[coding.nScalefacCompress][0];
    const int slen2 = kSlen[coding.nScalefacCompress][1];
    if (coding.blockType == BlockType::Short)
        return 18 * slen1 + 18 * slen2;
    int bits = 0;
    for (int group = 0; group < 4; ++group) {
        if (scfsi && scfsi[group])
            continue;
        bits += (kLongGroups[group + 1] - kLongGroups[group]) * (group < 2 ? slen1 : slen2);
    }
    return bits;
}

void ReorderShort(const float* windows, float* coding, const BandLayout& layout)
{
    int out = 0;
    for (int band = 0; band < 13; ++band)
        for (int window = 0; window < 3; ++window)
            for (int line = layout.nShort[band]; line < layout.nShort[band + 1]; ++line)
                coding[out++] = windows[window * 192 + line];
}

CGranuleQuantiser::CGranuleQuantiser(const CodingKernels& kernels, int nSampleRate)
    : m_kernels(kernels)
    , m_layout(BandsFor(nSampleRate))
{
}

int CGranuleQuantiser::BandShift(const GranuleCoding& coding, int band, int window) const
{
    const int multiplier = coding.nScalefacScale ? 4 : 2;
    if (coding.blockType == BlockType::Short)
        return 8 * coding.nSubblockGain[window] + multiplier * coding.nScalefacShort[band][window];
    return multiplier * (coding.nScalefacLong[band] + (coding.bPreflag ? kPretab[band] : 0));
}

void CGranuleQuantiser::QuantiseAt(GranuleCoding& coding, int globalGain)
{
    const StepTables& steps = Steps();
    const int q0 = globalGain - 210;
    if (coding.blockType == BlockType::Short) {
        int line = 0;
        for (int band = 0; band < 13; ++band) {
            const int width = m_layout.nShort[band + 1] - m_layout.nShort[band];
            for (int window = 0; window < 3; ++window) {
                const float istep = steps.inverse34[StepIndex(q0 - BandShift(coding, band, window))];
                m_kernels.pfnQuantise(m_xr34 + line, istep, coding.ix + line, width);
                line += width;
            }
        }
        return;
    }
    for (int band = 0; band < 22; ++band) {
        const int begin = m_layout.nLong[band];
        if (begin >= m_nLastLine) {
            std::fill(coding.ix + begin, coding.ix + kGranuleLines, 0);
            return;
        }
        const float istep = steps.inverse34[StepIndex(q0 - BandShift(coding, band, 0))];
        m_kernels.pfnQuantise(m_xr34 + begin, istep, coding.ix + begin, m_layout.nLong[band + 1] - begin);
    }
}

int CGranuleQuantiser::CountBits(GranuleCoding& coding, int globalGain)
{
    QuantiseAt(coding, globalGain);
    if (m_kernels.pfnMaxValue(coding.ix, kGranuleLines) > kMaxQuantised)
        return 1 << 20;
    coding.huffman = ChooseHuffman(m_kernels, coding.ix, m_layout, coding.WindowSwitching());
    return coding.huffman.nBits;
}

void CGranuleQuantiser::Code(
    GranuleCoding& coding, const float* xminLong, const float (*xminShort)[3], const QuantiserLimits& limits)
{
    (void)xminLong;
    (void)xminShort;
    m_kernels.pfnPow34(coding.xr, m_xr34, kGranuleLines);
    m_nLastLine = kGranuleLines;
    while (m_nLastLine > 0 && coding.xr[m_nLastLine - 1] == 0.0f)
        --m_nLastLine;

    coding.nScalefacCompress = 0;
    coding.nPart2Bits = 0;
    const int budget = limits.nMaxBits - coding.nPart2Bits;
    // The smallest global gain (finest step) whose lines fit the budget.
    int low = 0;
    int high = 255;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (CountBits(coding, mid) <= budget)
            high = mid;
        else
            low = mid + 1;
    }
    coding.nGlobalGain = high;
    if (CountBits(coding, high) > budget) {
        // Not even the coarsest step fits: the granule is coded silent.
        std::fill(coding.ix, coding.ix + kGranuleLines, 0);
        coding.huffman = ChooseHuffman(m_kernels, coding.ix, m_layout, coding.WindowSwitching());
    }
    if (limits.bBestSplit && !coding.WindowSwitching())
        coding.huffman = ChooseHuffmanBestSplit(m_kernels, coding.ix, m_layout);
}

} // namespace tern
