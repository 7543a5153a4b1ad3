// The quantisation of one granule of one channel: global gain, scale factors and the Huffman
// choice, within a bit budget.
#pragma once

#include <cstdint>

#include "band_tables.h"
#include "coding_kernels.h"
#include "frame_analysis.h"
#include "huffman_coder.h"

namespace tern {

struct GranuleCoding {
    BlockType blockType = BlockType::Long;
    int nGlobalGain = 210;
    int nScalefacCompress = 0;
    int nSubblockGain[3] = {};
    bool bPreflag = false;
    int nScalefacScale = 0;
    int nScalefacLong[22] = {};
    int nScalefacShort[13][3] = {};
    int nPart2Bits = 0;
    HuffmanChoice huffman;
    // Lines in coding order (short blocks reordered band by band, window by window).
    float xr[kGranuleLines] = {};
    std::int32_t ix[kGranuleLines] = {};

    bool WindowSwitching() const { return blockType != BlockType::Long; }
    int Part23Bits() const { return nPart2Bits + huffman.nBits; }
};

// slen1 and slen2 of scalefac_compress 0..15.
extern const int kSlen[16][2];

// Scale-factor bits of a granule (scfsi: the four groups of granule 1 copied from granule 0).
int ScalefactorBits(const GranuleCoding& coding, const bool* scfsi);

struct QuantiserLimits {
    int nMaxBits = 4095; // part 2 and part 3 together
    bool bShapeNoise = false; // amplify the bands whose noise exceeds the allowed noise
    bool bBestSplit = false; // search the region split of the final quantisation
    int nMaxRounds = 12; // amplification rounds of the noise shaping
};

class CGranuleQuantiser {
public:
    CGranuleQuantiser(const CodingKernels& kernels, int nSampleRate);

    // xr in coding order, scaled so that full scale is 1; xmin allowed noise per band in the
    // same scale (long: 22 values, short: 13 x 3).
    void Code(GranuleCoding& coding, const float* xminLong, const float (*xminShort)[3], const QuantiserLimits& limits);

    const BandLayout& Layout() const { return m_layout; }

private:
    int CountBits(GranuleCoding& coding, int globalGain);
    // The smallest gain from `start` on (or over all gains when start < 0) whose bits fit; -1 if none.
    int FitGain(GranuleCoding& coding, int budget, int start);
    // Chooses scalefac_compress for the scale factors; false when they do not fit any.
    bool UpdatePart2(GranuleCoding& coding) const;
    int MeasureNoise(const GranuleCoding& coding, const float* xminLong, const float (*xminShort)[3], float* distortion,
        float* pOverNoise) const;
    void QuantiseAt(GranuleCoding& coding, int globalGain);
    // Quarter-steps by which scale factors and subblock gains lower the step of line band b.
    int BandShift(const GranuleCoding& coding, int band, int window) const;

    const CodingKernels& m_kernels;
    const BandLayout& m_layout;
    float m_xr34[kGranuleLines] = {};
    int m_nLastLine = 0; // lines from here on are zero at any gain
    GranuleCoding m_best;
};

// Reorders a short block's lines (xr[window * 192 + line]) band by band, window by window.
void ReorderShort(const float* windows, float* coding, const BandLayout& layout);

} // namespace tern
