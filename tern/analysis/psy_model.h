#pragma once

#include <vector>

#include "analysis/fixed_rule.h"
#include "analysis/kernels.h"

namespace tern {

// The psycho-acoustic model of one channel: a Hann-windowed FFT per granule (three short ones
// for a short block), energies and tonality over partitions of a third of a Bark, spreading
// between partitions, a masking offset between noise-like and tonal maskers, pre-echo control
// and the threshold in quiet; the allowed noise per scale-factor band and the perceptual
// entropy come out.
class CPsyModel {
public:
    CPsyModel(const AnalysisSettings& settings, const CAnalysisKernels& kernels, const CFixedRule& rule);

    // origin: the granule's first input sample in the analyser's history (see CFrameAnalyser),
    // with 752 samples before it and 272 after the granule's end readable. The granule's lines
    // and block type are set; fills xmin and the perceptual entropy. Called for every granule
    // in order: the tonality predicts from the two granules before.
    void Analyse(const float* origin, GranuleAnalysis& granule);

    // Partitions of the long FFT (for tests).
    int LongPartitions() const { return static_cast<int>(m_long.partitions.size()); }

private:
    struct CBandShare {
        int nBin;
        float fWeight;
    };
    struct CPartition {
        int nFirst, nCount; // FFT bins
        float fBark;
    };
    // The tables of one FFT size.
    struct CLayout {
        int nSize = 0;
        int nLog2 = 0;
        std::vector<float> window;
        std::vector<float> splitCos, splitSin; // for the real-input split
        std::vector<CPartition> partitions;
        std::vector<float> spreading; // [maskee][masker]
        std::vector<int> spreadFirst; // per maskee, the maskers that reach it: [first, end)
        std::vector<int> spreadEnd;
        std::vector<float> normalise; // per partition
        std::vector<float> offsetTonal; // masking offset for a tonal masker, as a factor
        std::vector<float> offsetNoise; // and for a noise-like one
        std::vector<int> bandFirst; // per scale-factor band, into shares
        std::vector<CBandShare> shares; // FFT bins in each band with their overlap
    };

    void BuildLayout(CLayout& layout, int log2n, const int* edges, int bands, int linesPerGranule) const;
    // Spectrum of size/2 + 1 bins of `in` (nSize samples), Hann-windowed.
    void Spectrum(const CLayout& layout, const float* in, float* re, float* im);
    // Partition energies and thresholds from bin energies and unpredictabilities (0: noise).
    void Thresholds(const CLayout& layout, const float* energy, const float* unpredictability, float* partitionEnergy,
        float* threshold) const;
    float Entropy(const CLayout& layout, const float* partitionEnergy, const float* threshold) const;
    // Allowed noise per band: the threshold's share of the FFT energy, applied to the lines.
    void BandRatios(const CLayout& layout, const float* energy, const float* threshold, float* ratio) const;

    const CAnalysisKernels& m_kernels;
    const CKernelTables& m_tables;
    const CFixedRule& m_rule;
    const int* m_pnLongEdges;
    const int* m_pnShortEdges;
    int m_nBins; // long FFT bins analysed for tonality (up to the bandwidth)
    CLayout m_long;
    CLayout m_short;
    // The two previous granules' long spectra (m_nNewest the later), and the previous thresholds
    // for pre-echo control.
    std::vector<float> m_magnitude[2], m_phasorRe[2], m_phasorIm[2];
    int m_nNewest = 0;
    std::vector<float> m_previousThreshold;
    bool m_bPreviousShort = false;
};

} // namespace tern
