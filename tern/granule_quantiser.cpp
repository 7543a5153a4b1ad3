/*
 * Finds a global gain and scale factors for one granule so that its coded lines fit a bit budget.
 * Code first searches the finest gain that fits; with noise shaping on, it then alternates between
 * amplifying the noisy bands and refitting the gain, and keeps the best try. The helpers work on
 * the GranuleCoding in place, so ix and huffman belong to the last gain tried. Code sets m_xr34
 * and m_nLastLine before the helpers read them, so one object handles one granule at a time.
 */
#include "granule_quantiser.h"

#include <algorithm>
#include <cmath>

namespace tern {

// A row, chosen by nScalefacCompress, holds two bit widths: the first for long bands 0 to 10 or
// short bands 0 to 5, the second for the bands above.
const int kSlen[16][2] = { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 3, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 2, 1 },
    { 2, 2 }, { 2, 3 }, { 3, 1 }, { 3, 2 }, { 3, 3 }, { 4, 2 }, { 4, 3 } };

namespace {

// 2^(-3/16 * q) for the step exponent q = global gain - 210 - shift, q from -400 to 100.
constexpr int kStepOffset = 400;
constexpr int kStepCount = 501;

// Both factors belong to the same q. For q = 16 the step is 16 and inverse34 is 0.125: a line of
// 256 has the 3/4 power 64, quantises to 8, and 8^4/3 * 16 gives 256 back.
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

// A null scfsi counts every group. A short granule has 18 factors of each width: six bands in
// three windows.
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

// Output runs by band, then window, then line. With a first band of 4 lines, outputs 0 to 3 come
// from input 0 on, 4 to 7 from 192 on and 8 to 11 from 384 on. The arrays must not overlap.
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

// The shift is taken off the step exponent, in quarter powers of two. A long scale factor of 3
// with nScalefacScale 0 and no pre-emphasis gives 6, a step finer by 2^1.5.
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

// Overwrites ix and huffman but not nGlobalGain, so whoever settles on a gain has to store it.
int CGranuleQuantiser::CountBits(GranuleCoding& coding, int globalGain)
{
    QuantiseAt(coding, globalGain);
    // A value beyond the tables' reach counts as more bits than any budget.
    coding.huffman = ChooseHuffman(m_kernels, coding.ix, m_layout, coding.WindowSwitching());
    return coding.huffman.nBits;
}

int CGranuleQuantiser::FitGain(GranuleCoding& coding, int budget, int start)
{
    // The finest step whose lines fit: from a gain that fitted before, more amplification only
    // needs a coarser step, so walk up from there; otherwise search all 256.
    if (start >= 0) {
        int gain = start;
        while (gain < 255 && CountBits(coding, gain) > budget)
            ++gain;
        // The loop ends at 255 without counting it, so the last gain needs this test of its own.
        if (CountBits(coding, gain) <= budget)
            return gain;
        return -1;
    }
    int low = 0;
    int high = 255;
    // Relies on the bit count not rising with the gain. If 127 fits, the answer lies in 0 to 127,
    // otherwise in 128 to 255; eight halvings leave one gain.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (CountBits(coding, mid) <= budget)
            high = mid;
        else
            low = mid + 1;
    }
    // The last gain tried may not be the one in high, and the loop does not try 255. Counting
    // again settles both and leaves ix at the returned gain.
    return CountBits(coding, high) <= budget ? high : -1;
}

bool CGranuleQuantiser::UpdatePart2(GranuleCoding& coding) const
{
    // The cheapest scalefac_compress whose slen1 and slen2 hold every scale factor.
    int max1 = 0;
    int max2 = 0;
    if (coding.blockType == BlockType::Short) {
        for (int band = 0; band < 12; ++band)
            for (int w = 0; w < 3; ++w)
                (band < 6 ? max1 : max2) = std::max(band < 6 ? max1 : max2, coding.nScalefacShort[band][w]);
    } else {
        for (int band = 0; band < 21; ++band)
            (band < 11 ? max1 : max2) = std::max(band < 11 ? max1 : max2, coding.nScalefacLong[band]);
    }
    int best = -1;
    int bestBits = 1 << 20;
    for (int compress = 0; compress < 16; ++compress) {
        // A width of w bits holds values up to 2^w - 1: a largest factor of 5 needs 3 bits,
        // because 1 << 2 is only 4.
        if ((1 << kSlen[compress][0]) <= max1 || (1 << kSlen[compress][1]) <= max2)
            continue;
        coding.nScalefacCompress = compress;
        const int bits = ScalefactorBits(coding, nullptr);
        if (bits < bestBits) {
            bestBits = bits;
            best = compress;
        }
    }
    // Happens when a factor of the lower bands is above 15 or one of the upper bands above 7.
    if (best < 0)
        return false;
    coding.nScalefacCompress = best;
    coding.nPart2Bits = bestBits;
    return true;
}

// Noise against allowed noise per band; returns how many bands exceed it and fills `over`.
int CGranuleQuantiser::MeasureNoise(const GranuleCoding& coding, const float* xminLong, const float (*xminShort)[3],
    float* distortion, float* pOverNoise) const
{
    const StepTables& steps = Steps();
    const float* pow43 = Pow43Table();
    const int q0 = coding.nGlobalGain - 210;
    int over = 0;
    float overNoise = 0.0f;
    const auto account = [&](int index, float noise, float xmin) {
        // Above 1 the band has more noise than allowed. The floor prevents a division by zero
        // where the allowed noise is 0.
        const float ratio = noise / std::max(xmin, 1e-20f);
        distortion[index] = ratio;
        if (ratio > 1.0f) {
            ++over;
            overNoise += ratio;
        }
    };
    if (coding.blockType == BlockType::Short) {
        int line = 0;
        for (int band = 0; band < 13; ++band) {
            const int width = m_layout.nShort[band + 1] - m_layout.nShort[band];
            for (int w = 0; w < 3; ++w) {
                const float step = steps.step[StepIndex(q0 - BandShift(coding, band, w))];
                account(band * 3 + w, m_kernels.pfnNoise(coding.xr + line, coding.ix + line, pow43, step, width),
                    xminShort[band][w]);
                line += width;
            }
        }
    } else {
        for (int band = 0; band < 22; ++band) {
            const int begin = m_layout.nLong[band];
            const int width = m_layout.nLong[band + 1] - begin;
            if (begin >= m_nLastLine) {
                distortion[band] = 0.0f;
                continue;
            }
            const float step = steps.step[StepIndex(q0 - BandShift(coding, band, 0))];
            account(band, m_kernels.pfnNoise(coding.xr + begin, coding.ix + begin, pow43, step, width), xminLong[band]);
        }
    }
    *pOverNoise = overNoise;
    return over;
}

void CGranuleQuantiser::Code(
    GranuleCoding& coding, const float* xminLong, const float (*xminShort)[3], const QuantiserLimits& limits)
{
    m_kernels.pfnPow34(coding.xr, m_xr34, kGranuleLines);
    m_nLastLine = kGranuleLines;
    while (m_nLastLine > 0 && coding.xr[m_nLastLine - 1] == 0.0f)
        --m_nLastLine;

    // With no scale factors yet, part 2 costs nothing and the first search may spend the whole
    // budget on the lines.
    coding.nScalefacCompress = 0;
    coding.nPart2Bits = 0;
    int gain = FitGain(coding, limits.nMaxBits, -1);
    if (gain < 0) {
        // Not even the coarsest step fits: the granule is coded silent.
        coding.nGlobalGain = 255;
        std::fill(coding.ix, coding.ix + kGranuleLines, 0);
        coding.huffman = ChooseHuffman(m_kernels, coding.ix, m_layout, coding.WindowSwitching());
        return;
    }
    coding.nGlobalGain = gain;
    CountBits(coding, gain);

    if (limits.bShapeNoise && m_nLastLine > 0) {
        // The outer loop: amplify (raise the scale factor of) every band whose noise exceeds its
        // allowed noise, refit the global gain, and keep the best of the tries.
        const bool isShort = coding.blockType == BlockType::Short;
        const int bands = isShort ? 39 : 21; // the last band has no scale factor
        float distortion[39] = {};
        float overNoise = 0.0f;
        int over = MeasureNoise(coding, xminLong, xminShort, distortion, &overNoise);
        // Saved before the first round, because amplifying some bands coarsens the others and
        // every later try may be worse than this one.
        m_best = coding;
        int bestOver = over;
        float bestOverNoise = overNoise;
        bool amplified[39] = {};
        for (int round = 0; round < limits.nMaxRounds && over > 0; ++round) {
            bool changed = false;
            for (int index = 0; index < bands; ++index) {
                if (distortion[index] <= 1.0f)
                    continue;
                if (isShort) {
                    if (index / 3 >= 12)
                        continue;
                    ++coding.nScalefacShort[index / 3][index % 3];
                } else {
                    ++coding.nScalefacLong[index];
                }
                amplified[index] = true;
                changed = true;
            }
            // A break here or after the refit can leave coding half updated; m_best replaces it
            // after the loop.
            if (!changed || !UpdatePart2(coding))
                break;
            // Scale factors and lines share the budget: of 1000 bits, 32 for part 2 leave 968. A
            // negative remainder fits no gain, so FitGain returns -1 and the rounds end.
            gain = FitGain(coding, limits.nMaxBits - coding.nPart2Bits, coding.nGlobalGain);
            if (gain < 0)
                break;
            coding.nGlobalGain = gain;
            CountBits(coding, gain);
            over = MeasureNoise(coding, xminLong, xminShort, distortion, &overNoise);
            if (over < bestOver || (over == bestOver && overNoise < bestOverNoise)) {
                m_best = coding;
                bestOver = over;
                bestOverNoise = overNoise;
            }
            // In a long granule the rounds end once each band with non-zero lines has been raised,
            // since raising all of them together does what a finer global gain would.
            bool all = true;
            for (int index = 0; index < bands && all; ++index)
                all = amplified[index] || (!isShort && m_layout.nLong[index] >= m_nLastLine);
            if (all)
                break;
        }
        coding = m_best;
        if (!isShort) {
            // preflag: when every upper band is amplified at least by the standard's pre-emphasis,
            // the pre-emphasis carries that part and the scale factors get smaller.
            bool covers = true;
            bool any = false;
            // Bands above the last non-zero line quantise to zero at any step: they count as
            // amplified.
            for (int band = 11; band < 21 && covers; ++band) {
                const bool empty = m_layout.nLong[band] >= m_nLastLine;
                covers = empty || coding.nScalefacLong[band] >= kPretab[band];
                any |= coding.nScalefacLong[band] > 0;
            }
            // The shift of a band with lines stays the same: a factor of 3 where kPretab is 2
            // becomes 1, and BandShift adds the 2 back, so ix needs no new quantising. In an empty
            // band the cut at 0 may raise the shift, but its lines are zero anyway.
            if (covers && any) {
                for (int band = 11; band < 21; ++band)
                    coding.nScalefacLong[band] = std::max(0, coding.nScalefacLong[band] - kPretab[band]);
                coding.bPreflag = true;
                // The factors have only become smaller, so a fitting row still exists and a
                // cheaper one may be found.
                UpdatePart2(coding);
            }
        }
    }
    // Runs on the final ix, once gain and scale factors are settled. Window-switching granules
    // keep the result of ChooseHuffman.
    if (limits.bBestSplit && !coding.WindowSwitching())
        coding.huffman = ChooseHuffmanBestSplit(m_kernels, coding.ix, m_layout);
}

} // namespace tern
