#pragma once

#include "frame_analysis.h"

namespace tern {

// The audio bandwidth, in Hz, kept at a bitrate per channel: lines above it are cleared.
double BandwidthHz(int nBitrateKbps, int nChannels, int nSampleRate);

// Sum of xr squared over a granule for a signal of mean power 1 per sample (input scaled to
// +-1): converts a power into the MDCT lines' units.
constexpr double kLineEnergyPerPower = 2.0;

// The threshold in quiet (dB, a full-scale sine at 96 dB) at f Hz.
double QuietThresholdDb(double f);

// The per-band floors and the rule that fills the allowed noise without masking analysis.
class CFixedRule {
public:
    explicit CFixedRule(const AnalysisSettings& settings);

    // The first line above the bandwidth in a long block, and in one short window.
    int LongCutoff() const { return m_nLongCutoff; }
    int ShortCutoff() const { return m_nShortCutoff; }
    int SampleRate() const { return m_nSampleRate; }

    // Allowed noise from the threshold in quiet alone, per band.
    float QuietLong(int band) const { return m_afQuietLong[band]; }
    float QuietShort(int band) const { return m_afQuietShort[band]; }

    // Clears the lines above the bandwidth and fills xmin from the band energies: a fixed
    // signal-to-noise ratio, never below the threshold in quiet.
    void Apply(GranuleAnalysis& granule) const;
    // Only the clearing.
    void Cutoff(GranuleAnalysis& granule) const;

private:
    int m_nSampleRate;
    const int* m_pnLongEdges;
    const int* m_pnShortEdges;
    int m_nLongCutoff = 576;
    int m_nShortCutoff = 192;
    float m_fNoiseRatio = 0.1f;
    float m_afQuietLong[kLongBands] = {};
    float m_afQuietShort[kShortBands] = {};
};

} // namespace tern
