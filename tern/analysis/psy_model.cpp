/*
 * Works out how much noise each band of a granule may carry, and a perceptual entropy, from the
 * input samples and the granule's MDCT lines. The constructor builds one set of tables per FFT
 * size. Analyse then goes from Spectrum to partition thresholds, and from these to band ratios and
 * the entropy. The long spectrum is computed for short blocks too, so that the history and the
 * previous thresholds stay current.
 */
#include "analysis/psy_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/analysis_tables.h"

namespace tern {

namespace {

// Zwicker's critical-band rate.
double Bark(double f)
{
    // f is in Hz; 1000 Hz gives about 8.5 Bark.
    return 13.0 * std::atan(0.00076 * f) + 3.5 * std::atan((f / 7500.0) * (f / 7500.0));
}

// Schroeder's spreading function: the masking, in dB, that a masker casts dz Bark above itself.
double SpreadingDb(double dz)
{
    // The shift puts the peak of about 0 dB at dz = 0. One Bark above the masker the curve is at
    // about -4.3 dB and one Bark below at about -7.9 dB, so masking reaches further upwards.
    const double x = dz + 0.474;
    return 15.81 + 7.5 * x - 17.5 * std::sqrt(1.0 + x * x);
}

// Masking offsets (Johnston): a tonal masker masks 14.5 + z dB below itself, noise 5.5 dB.
constexpr double kNoiseOffsetDb = 5.5;
constexpr double kTonalOffsetBaseDb = 14.5;

// Where the long and short FFTs start relative to a granule's origin: centred on the long block
// (576 * G - 240 with the filterbank's delay) and on the three short windows.
constexpr int kLongStart = -752;
// The 256-sample windows start at -560, -368 and -176. The middle one is centred on -240, the same
// point as the 1024-sample long window.
constexpr int kShortStart = -560;
constexpr int kShortStep = 192;

} // namespace

// Keeps references to the kernels and the rule, which must outlive the model. The rule is bound
// before the body runs because BuildLayout takes the sample rate from it.
CPsyModel::CPsyModel(const AnalysisSettings& settings, const CAnalysisKernels& kernels, const CFixedRule& rule)
    : m_kernels(kernels)
    , m_tables(KernelTables())
    , m_rule(rule)
    , m_pnLongEdges(LongBandEdges(settings.nSampleRate))
    , m_pnShortEdges(ShortBandEdges(settings.nSampleRate))
{
    BuildLayout(m_long, 10, m_pnLongEdges, kLongBands, kGranuleLines);
    BuildLayout(m_short, 8, m_pnShortEdges, kShortBands, kGranuleLines / 3);
    // Converts a cutoff among 576 lines to a count among 512 bin steps, with a margin of two. A
    // cutoff of 576 gives 514, which is capped at the 513 bins there are.
    m_nBins = std::min(513, rule.LongCutoff() * 1024 / 1152 + 2);
    // Zero magnitudes and phasors predict nothing, so any bin with energy in the first granule
    // counts as fully unpredictable.
    for (int i = 0; i < 2; ++i) {
        m_magnitude[i].assign(513, 0.0f);
        m_phasorRe[i].assign(513, 0.0f);
        m_phasorIm[i].assign(513, 0.0f);
    }
    m_previousThreshold.assign(m_long.partitions.size(), 0.0f);
}

// Fills the tables for an FFT of 2^log2n samples. The partitions come first because the spreading
// tables are sized and filled from them; the band shares depend only on the bin spacing and the
// band edges.
void CPsyModel::BuildLayout(CLayout& layout, int log2n, const int* edges, int bands, int linesPerGranule) const
{
    const double pi = std::numbers::pi;
    const int n = 1 << log2n;
    const int bins = n / 2 + 1;
    const double rate = m_rule.SampleRate();
    const double binHz = rate / n;
    layout.nSize = n;
    layout.nLog2 = log2n;
    layout.window.resize(n);
    // The half-sample offset makes the window symmetric: entry i equals entry n - 1 - i.
    for (int i = 0; i < n; ++i)
        layout.window[i] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * pi * (i + 0.5) / n)));
    layout.splitCos.resize(bins);
    layout.splitSin.resize(bins);
    for (int k = 0; k < bins; ++k) {
        layout.splitCos[k] = static_cast<float>(std::cos(2.0 * pi * k / n));
        layout.splitSin[k] = static_cast<float>(std::sin(2.0 * pi * k / n));
    }
    // Partitions cover the bins without gaps, and each has at least one bin even where a single
    // bin is wider than a third of a Bark. Each finished one spans at least that third, and Bark()
    // stays below 26, so there are fewer than 80 and the 256-entry arrays used later suffice.
    for (int first = 0; first < bins;) {
        int end = first + 1;
        while (end < bins && Bark(end * binHz) - Bark(first * binHz) < 1.0 / 3.0)
            ++end;
        layout.partitions.push_back({ first, end - first, static_cast<float>(Bark((first + end - 1) * 0.5 * binHz)) });
        first = end;
    }
    const int count = static_cast<int>(layout.partitions.size());
    layout.spreading.assign(count * count, 0.0f);
    layout.normalise.resize(count);
    layout.offsetTonal.resize(count);
    layout.offsetNoise.resize(count);
    for (int b = 0; b < count; ++b) {
        double spread = 0.0;
        for (int j = 0; j < count; ++j) {
            const double db = SpreadingDb(layout.partitions[b].fBark - layout.partitions[j].fBark);
            // Contributions of -60 dB or less become exact zeros, which lets the range search
            // below cut them off.
            const double factor = db > -60.0 ? std::pow(10.0, db / 10.0) : 0.0;
            layout.spreading[b * count + j] = static_cast<float>(factor);
            // With energy 1 in each bin, partition j holds nCount. This sum is then what
            // Thresholds gets for b, and the normalising factor brings it back to b's own nCount.
            spread += factor * layout.partitions[j].nCount;
        }
        int first = 0, end = count;
        // Both searches stop at b itself, so the range is never empty and always includes the
        // partition's own energy.
        while (first < b && layout.spreading[b * count + first] == 0.0f)
            ++first;
        while (end > b + 1 && layout.spreading[b * count + end - 1] == 0.0f)
            --end;
        layout.spreadFirst.push_back(first);
        layout.spreadEnd.push_back(end);
        // A flat spectrum spreads back onto itself.
        layout.normalise[b] = static_cast<float>(layout.partitions[b].nCount / spread);
        layout.offsetTonal[b] = static_cast<float>(kTonalOffsetBaseDb + layout.partitions[b].fBark);
        layout.offsetNoise[b] = static_cast<float>(kNoiseOffsetDb);
    }
    const double lineHz = rate / 2.0 / linesPerGranule;
    layout.bandFirst.resize(bands + 1);
    for (int band = 0; band < bands; ++band) {
        layout.bandFirst[band] = static_cast<int>(layout.shares.size());
        const double f0 = edges[band] * lineHz;
        const double f1 = edges[band + 1] * lineHz;
        for (int k = 0; k < bins; ++k) {
            const double overlap = std::min(f1, (k + 0.5) * binHz) - std::max(f0, (k - 0.5) * binHz);
            if (overlap > 0.0)
                layout.shares.push_back({ k, static_cast<float>(overlap / binHz) });
        }
    }
    // The closing entry lets the last band find its end the same way as the others, at
    // bandFirst[band + 1].
    layout.bandFirst[bands] = static_cast<int>(layout.shares.size());
}

void CPsyModel::Spectrum(const CLayout& layout, const float* in, float* re, float* im)
{
    const int half = layout.nSize / 2;
    alignas(16) float zr[512];
    alignas(16) float zi[512];
    // Even samples become real parts and odd samples imaginary parts, so a complex transform of
    // half the size handles the real input. The 512-entry buffers set the limit at nSize = 1024.
    for (int i = 0; i < half; ++i) {
        zr[i] = in[2 * i] * layout.window[2 * i];
        zi[i] = in[2 * i + 1] * layout.window[2 * i + 1];
    }
    m_kernels.pfnFft(zr, zi, layout.nLog2 - 1, m_tables);
    // Even and odd samples' spectra from the half-size transform, then one butterfly.
    for (int k = 0; k <= half; ++k) {
        // Bin k is paired with its mirror, 1 with 511 when half is 512. The remainders send both k
        // = 0 and k = half to entry 0, which holds what the lowest and highest bins need.
        const int a = k % half;
        const int b = (half - k) % half;
        const float evenRe = 0.5f * (zr[a] + zr[b]);
        const float evenIm = 0.5f * (zi[a] - zi[b]);
        const float oddRe = 0.5f * (zi[a] + zi[b]);
        const float oddIm = -0.5f * (zr[a] - zr[b]);
        const float c = layout.splitCos[k];
        const float s = layout.splitSin[k];
        // Adds the odd spectrum times c - i * s to the even one. At k = 0 this is their plain sum,
        // at k = half their difference.
        re[k] = evenRe + c * oddRe + s * oddIm;
        im[k] = evenIm + c * oddIm - s * oddRe;
    }
}

// Runs in two passes, because spreading needs the energy of the neighbouring partitions before any
// threshold can be formed. A null unpredictability leaves tonality at 0, so each partition gets
// the noise offset.
void CPsyModel::Thresholds(const CLayout& layout, const float* energy, const float* unpredictability,
    float* partitionEnergy, float* threshold) const
{
    const int count = static_cast<int>(layout.partitions.size());
    float weighted[256];
    for (int b = 0; b < count; ++b) {
        const CPartition& p = layout.partitions[b];
        float e = 0.0f, c = 0.0f;
        for (int k = p.nFirst; k < p.nFirst + p.nCount; ++k) {
            e += energy[k];
            // Weighting by energy lets the strong bins of a partition decide how tonal it is.
            if (unpredictability)
                c += unpredictability[k] * energy[k];
        }
        partitionEnergy[b] = e;
        weighted[b] = c;
    }
    const float ln10Over10 = static_cast<float>(std::log(10.0) / 10.0);
    for (int b = 0; b < count; ++b) {
        const float* spread = layout.spreading.data() + b * count;
        float ecb = 0.0f, ct = 0.0f;
        for (int j = layout.spreadFirst[b]; j < layout.spreadEnd[b]; ++j) {
            ecb += spread[j] * partitionEnergy[j];
            ct += spread[j] * weighted[j];
        }
        float tonality = 0.0f;
        if (unpredictability && ecb > 0.0f) {
            // The floor keeps the logarithm finite for a perfectly predicted tone. An average
            // unpredictability of 1 gives tonality 0, one of 0.1 gives about 0.69, and the clamp
            // holds the result between 0 and 1.
            const float cb = std::max(1e-6f, ct / ecb);
            tonality = std::clamp(-0.299f - 0.43f * std::log(cb), 0.0f, 1.0f);
        }
        const float offsetDb = tonality * layout.offsetTonal[b] + (1.0f - tonality) * layout.offsetNoise[b];
        // The exponential turns decibels into an energy factor: an offset of 5.5 dB multiplies by
        // about 0.28.
        threshold[b] = ecb * layout.normalise[b] * std::exp(-offsetDb * ln10Over10);
    }
}

// Sums the log ratio of energy to threshold, times the bin count, over partitions that rise above
// their threshold. Adding 1 to both keeps the quotient finite at a zero threshold. Four bins with
// energy 99 against 9 add 4 * ln(10), about 9.2.
float CPsyModel::Entropy(const CLayout& layout, const float* partitionEnergy, const float* threshold) const
{
    double pe = 0.0;
    for (size_t b = 0; b < layout.partitions.size(); ++b)
        if (partitionEnergy[b] > threshold[b])
            pe += layout.partitions[b].nCount
                * std::log((static_cast<double>(partitionEnergy[b]) + 1.0) / (threshold[b] + 1.0));
    return static_cast<float>(pe);
}

void CPsyModel::BandRatios(const CLayout& layout, const float* energy, const float* threshold, float* ratio) const
{
    float binThreshold[513];
    // A partition's threshold is a total over its bins, so it is shared out evenly before the
    // bands, whose edges may cut through partitions, collect it again. The loop must run by
    // reference, as the index comes from the element's address.
    for (const CPartition& p : layout.partitions)
        for (int k = p.nFirst; k < p.nFirst + p.nCount; ++k)
            binThreshold[k] = threshold[&p - layout.partitions.data()] / p.nCount;
    const int bands = static_cast<int>(layout.bandFirst.size()) - 1;
    for (int band = 0; band < bands; ++band) {
        float e = 0.0f, t = 0.0f;
        for (int i = layout.bandFirst[band]; i < layout.bandFirst[band + 1]; ++i) {
            const CBandShare& share = layout.shares[i];
            e += share.fWeight * energy[share.nBin];
            t += share.fWeight * binThreshold[share.nBin];
        }
        // A band without FFT energy gets ratio 1, which avoids dividing by zero and allows noise
        // up to the band's own line energy.
        ratio[band] = e > 0.0f ? std::min(1.0f, t / e) : 1.0f;
    }
}

void CPsyModel::Analyse(const float* origin, GranuleAnalysis& granule)
{
    alignas(16) float re[513], im[513];
    float energy[513], unpredictability[513];
    Spectrum(m_long, origin + kLongStart, re, im);
    // Bins from m_nBins upwards are not touched by the kernel and keep the value 1, so they count
    // as noise.
    for (int k = 0; k < 513; ++k) {
        energy[k] = re[k] * re[k] + im[k] * im[k];
        unpredictability[k] = 1.0f;
    }
    // How far each bin's value lies from its prediction (magnitude and phase continued
    // linearly from the two granules before), relative to the two magnitudes: 0 for a steady
    // tone, about 1 for noise. The history keeps each bin's magnitude and unit phasor (0 for a
    // silent bin, which predicts nothing).
    const int oldest = 1 - m_nNewest;
    m_kernels.pfnUnpredictability(re, im, m_nBins, m_magnitude[m_nNewest].data(), m_phasorRe[m_nNewest].data(),
        m_phasorIm[m_nNewest].data(), m_magnitude[oldest].data(), m_phasorRe[oldest].data(), m_phasorIm[oldest].data(),
        unpredictability);
    // The kernel has just written this granule over the oldest history, so that slot is now the
    // newest.
    m_nNewest = 1 - m_nNewest;

    float partitionEnergy[256], threshold[256];
    Thresholds(m_long, energy, unpredictability, partitionEnergy, threshold);
    const bool isShort = granule.blockType == BlockType::Short;
    if (!isShort) {
        // Pre-echo control: a threshold may not rise past twice the previous granule's, unless
        // that was a short block.
        float limited[256];
        // In the very first granule the previous thresholds are zero, so a long block is then
        // limited to zero and the threshold in quiet decides.
        for (size_t b = 0; b < m_long.partitions.size(); ++b)
            limited[b] = m_bPreviousShort ? threshold[b] : std::min(threshold[b], 2.0f * m_previousThreshold[b]);
        float ratio[kLongBands];
        BandRatios(m_long, energy, limited, ratio);
        // The ratio measured on the FFT is applied to the energy of the MDCT lines. A ratio of
        // 0.01 and a line energy of 500 allow noise of 5, unless the threshold in quiet is higher.
        for (int band = 0; band < kLongBands; ++band) {
            float lines = 0.0f;
            for (int i = m_pnLongEdges[band]; i < m_pnLongEdges[band + 1]; ++i)
                lines += granule.xr[i] * granule.xr[i];
            granule.xminLong[band] = std::max(m_rule.QuietLong(band), ratio[band] * lines);
        }
        // Using the limited thresholds means that a sudden rise in energy also raises the entropy.
        granule.perceptualEntropy = Entropy(m_long, partitionEnergy, limited);
    } else {
        float pe = 0.0f;
        for (int w = 0; w < 3; ++w) {
            float shortRe[129], shortIm[129], shortEnergy[129];
            Spectrum(m_short, origin + kShortStart + kShortStep * w, shortRe, shortIm);
            for (int k = 0; k < 129; ++k)
                shortEnergy[k] = shortRe[k] * shortRe[k] + shortIm[k] * shortIm[k];
            // Transients are taken as noise-like maskers.
            float shortPartition[256], shortThreshold[256];
            Thresholds(m_short, shortEnergy, nullptr, shortPartition, shortThreshold);
            float ratio[kShortBands];
            BandRatios(m_short, shortEnergy, shortThreshold, ratio);
            for (int band = 0; band < kShortBands; ++band) {
                float lines = 0.0f;
                for (int i = m_pnShortEdges[band]; i < m_pnShortEdges[band + 1]; ++i)
                    lines += granule.xr[192 * w + i] * granule.xr[192 * w + i];
                granule.xminShort[band][w] = std::max(m_rule.QuietShort(band), ratio[band] * lines);
            }
            // The entropies of the three windows are added, not averaged.
            pe += Entropy(m_short, shortPartition, shortThreshold);
        }
        granule.perceptualEntropy = pe;
    }
    // The long thresholds are stored before limiting, so the limit does not build up. After raw
    // values of 1, 100 and 100 the second is cut to 2, but the third may reach 200 and passes
    // whole.
    std::copy(threshold, threshold + m_long.partitions.size(), m_previousThreshold.begin());
    m_bPreviousShort = isShort;
}

} // namespace tern
