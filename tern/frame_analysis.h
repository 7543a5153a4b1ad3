// The contract between the engine's analysis stage (filterbank, MDCT, block switching,
// psycho-acoustic model) and its coding stage (quantisation, Huffman coding, bitstream).
#pragma once

#include <cstdint>
#include <memory>

namespace tern {

// The units whose kernels may run: each true only when the caller allows it and the processor
// has it.
struct UnitSet {
    bool bMMX = false;
    bool bSSE = false;
    bool bSSE2 = false;
    bool b3DNow = false;
    bool bE3DNow = false;
};

enum class BlockType : uint8_t { Long = 0, Start = 1, Short = 2, Stop = 3 };

constexpr int kGranuleLines = 576;
constexpr int kFrameSamples = 1152; // per channel, two granules
constexpr int kLongBands = 22; // scale-factor bands of a long block, the last one open
constexpr int kShortBands = 13; // per window of a short block, the last one open

// One granule of one channel.
struct GranuleAnalysis {
    BlockType blockType = BlockType::Long;
    // MDCT lines after alias reduction (long, start and stop blocks). For a short block the three
    // windows follow each other: xr[window * 192 + line]; the coding stage reorders them. The
    // scale is the decoder's: the standard's inverse MDCT and synthesis filterbank give the input
    // back at +-1 full scale (a granule's lines carry 2 x the mean power per sample). Lines above
    // the bandwidth are 0.
    float xr[kGranuleLines] = {};
    // Allowed noise energy per scale-factor band, in the same units as xr squared summed over
    // the band. With the psycho-acoustic model off this is filled from a fixed rule.
    float xminLong[kLongBands] = {};
    float xminShort[kShortBands][3] = {};
    // Perceptual entropy of the granule (0 with the model off); the coding stage may use it to
    // draw on the bit reservoir.
    float perceptualEntropy = 0.0f;
};

struct FrameAnalysis {
    GranuleAnalysis granule[2][2]; // [granule][channel]
};

// Settings fixed for one encoding pass.
struct AnalysisSettings {
    int nSampleRate = 44100; // 32000, 44100 or 48000
    int nChannels = 2; // channels analysed: 1 or 2 (mono downmix is done by the caller)
    bool bPsychoacoustic = true;
    // Joint stereo: both channels of a granule must get the same block type, so that mid/side
    // coding can be applied to the lines.
    bool bSameBlockTypes = false;
    UnitSet units;
    int nBitrateKbps = 128; // lets the fixed rule and the model pick a bandwidth
};

// Frames go in as 1152 samples per channel (float, full scale +-32768); analysis of frame k comes
// out after frame k + kAnalysisDelayFrames went in. The state (filterbank history, window shapes,
// model history) carries over from frame to frame.
class IFrameAnalyser {
public:
    virtual ~IFrameAnalyser() = default;
    // pcm[channel] points at 1152 samples. Returns true when `out` was filled (frame k - delay).
    virtual bool PushFrame(const float* const pcm[2], FrameAnalysis& out) = 0;
    virtual int DelayFrames() const = 0;
};

// Defined by the analysis stage (tern/analysis/, static library `tern_analysis`).
std::unique_ptr<IFrameAnalyser> CreateFrameAnalyser(const AnalysisSettings& settings);

} // namespace tern
