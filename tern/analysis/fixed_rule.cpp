/*
 * Sets how much noise each scale-factor band may carry without a masking analysis. The constructor
 * turns bitrate and sample rate into cutoff lines, a noise ratio and a quiet floor for each band.
 * Apply then clears the lines above the cutoff and takes the larger of floor and scaled band
 * energy. Both methods are const and change just the granule passed in.
 */
#include "analysis/fixed_rule.h"

#include <algorithm>
#include <cmath>

#include "analysis/analysis_tables.h"

namespace tern {

namespace {

// Bandwidth by bitrate per channel, interpolated between these points.
constexpr double kBandwidthPoints[][2] = { { 16, 5500 }, { 24, 7500 }, { 32, 9500 }, { 40, 11500 }, { 48, 13500 },
    { 56, 15000 }, { 64, 16000 }, { 80, 17500 }, { 96, 18500 }, { 112, 19500 }, { 128, 20000 } };

// Piecewise linear, held flat beyond both ends. The points must be in ascending order of x and
// count at least 1. For x = 60, t is (60 - 56) / (64 - 56) = 0.5, which gives 15500.
double Interpolate(const double (*points)[2], int count, double x)
{
    if (x <= points[0][0])
        return points[0][1];
    for (int i = 1; i < count; ++i)
        if (x <= points[i][0]) {
            const double t = (x - points[i - 1][0]) / (points[i][0] - points[i - 1][0]);
            return points[i - 1][1] + t * (points[i][1] - points[i - 1][1]);
        }
    return points[count - 1][1];
}

// The power of a sine at the threshold in quiet, the lowest over [f0, f1].
double QuietPower(double f0, double f1)
{
    double lowest = 1e9;
    // The curve falls and then rises again with frequency, so the ends of a band may both lie
    // above its minimum. Seventeen evenly spaced points, ends included, are tried instead.
    for (int i = 0; i <= 16; ++i)
        lowest = std::min(lowest, QuietThresholdDb(f0 + (f1 - f0) * i / 16.0));
    // A full-scale sine has mean power 0.5 and counts as 96 dB, so a threshold of 86 dB gives
    // 0.05.
    return 0.5 * std::pow(10.0, (lowest - 96.0) / 10.0);
}

} // namespace

double BandwidthHz(int nBitrateKbps, int nChannels, int nSampleRate)
{
    const double perChannel = static_cast<double>(nBitrateKbps) / std::max(1, nChannels);
    const double bandwidth = Interpolate(kBandwidthPoints, std::size(kBandwidthPoints), perChannel);
    // Keeps the bandwidth 500 Hz below half the sample rate: 128 kbps in two channels asks for
    // 16000 Hz, but at 32000 Hz it gets 15500.
    return std::min(bandwidth, nSampleRate / 2.0 - 500.0);
}

double QuietThresholdDb(double f)
{
    // The lowest band starts at 0 Hz, where the negative power would be infinite; 20 Hz is the
    // least value used.
    const double k = std::max(f, 20.0) / 1000.0;
    return 3.64 * std::pow(k, -0.8) - 6.5 * std::exp(-0.6 * (k - 3.3) * (k - 3.3)) + 1e-3 * k * k * k * k;
}

CFixedRule::CFixedRule(const AnalysisSettings& settings)
    : m_nSampleRate(settings.nSampleRate)
    , m_pnLongEdges(LongBandEdges(settings.nSampleRate))
    , m_pnShortEdges(ShortBandEdges(settings.nSampleRate))
{
    const double rate = settings.nSampleRate;
    const double bandwidth = BandwidthHz(settings.nBitrateKbps, settings.nChannels, settings.nSampleRate);
    // 576 lines span half the sample rate, so line = f * 1152 / rate. 16000 Hz at 44100 gives
    // 417.96, rounded up to 418; a short window with its 192 lines gives 140.
    m_nLongCutoff = std::clamp(static_cast<int>(std::ceil(bandwidth * 1152.0 / rate)), 1, 576);
    m_nShortCutoff = std::clamp(static_cast<int>(std::ceil(bandwidth * 384.0 / rate)), 1, 192);
    // A signal-to-noise target that grows with the bits a channel has.
    const double perChannel = static_cast<double>(settings.nBitrateKbps) / std::max(1, settings.nChannels);
    // 64 kbps per channel gives 64 / 5 - 3 = 9.8 dB, a noise ratio of about 0.105. The target
    // stays at 3 dB up to 30 kbps and at 25 dB from 140.
    const double snrDb = std::clamp(perChannel / 5.0 - 3.0, 3.0, 25.0);
    m_fNoiseRatio = static_cast<float>(std::pow(10.0, -snrDb / 10.0));
    // A granule's lines carry kLineEnergyPerPower times the mean power; a band of a short
    // window a third of that.
    for (int b = 0; b < kLongBands; ++b)
        m_afQuietLong[b] = static_cast<float>(
            kLineEnergyPerPower * QuietPower(m_pnLongEdges[b] * rate / 1152.0, m_pnLongEdges[b + 1] * rate / 1152.0));
    for (int b = 0; b < kShortBands; ++b)
        m_afQuietShort[b] = static_cast<float>(kLineEnergyPerPower / 3.0
            * QuietPower(m_pnShortEdges[b] * rate / 384.0, m_pnShortEdges[b + 1] * rate / 384.0));
}

void CFixedRule::Cutoff(GranuleAnalysis& granule) const
{
    // A short block stores its three windows one after another, 192 lines apiece, so the top of
    // each has to be cleared separately.
    if (granule.blockType == BlockType::Short) {
        for (int w = 0; w < 3; ++w)
            std::fill(granule.xr + 192 * w + m_nShortCutoff, granule.xr + 192 * (w + 1), 0.0f);
    } else {
        std::fill(granule.xr + m_nLongCutoff, granule.xr + 576, 0.0f);
    }
}

void CFixedRule::Apply(GranuleAnalysis& granule) const
{
    // Must come before the energy sums, so that cleared lines add nothing. A band wholly above the
    // cutoff then gets its quiet floor.
    Cutoff(granule);
    if (granule.blockType == BlockType::Short) {
        for (int w = 0; w < 3; ++w)
            for (int b = 0; b < kShortBands; ++b) {
                float energy = 0.0f;
                for (int i = m_pnShortEdges[b]; i < m_pnShortEdges[b + 1]; ++i)
                    energy += granule.xr[192 * w + i] * granule.xr[192 * w + i];
                granule.xminShort[b][w] = std::max(m_afQuietShort[b], energy * m_fNoiseRatio);
            }
        return;
    }
    for (int b = 0; b < kLongBands; ++b) {
        float energy = 0.0f;
        for (int i = m_pnLongEdges[b]; i < m_pnLongEdges[b + 1]; ++i)
            energy += granule.xr[i] * granule.xr[i];
        granule.xminLong[b] = std::max(m_afQuietLong[b], energy * m_fNoiseRatio);
    }
}

} // namespace tern
