// One frame from its analysis to its side information and main data.
#pragma once

#include <memory>

#include "bit_writer.h"
#include "encoder_settings.h"
#include "granule_quantiser.h"

namespace tern {

struct CodedFrame {
    int nChannels = 2;
    bool bMidSide = false;
    bool bScfsi[2][4] = {};
    GranuleCoding granule[2][2]; // [granule][channel]
};

class CFrameCoder {
public:
    CFrameCoder(const EncoderSettings& settings, const CodingKernels& kernels);

    // availableBits: main-data bits the frame may use (its own slot and the reservoir).
    void Code(const FrameAnalysis& analysis, int meanBits, int availableBits, CodedFrame& frame);

private:
    void ShareScalefactors(CodedFrame& frame, int ch) const;

    const EncoderSettings m_settings;
    CGranuleQuantiser m_quantiser;
    float m_fMeanEntropy = 0.0f; // running mean of the granules' perceptual entropy
};

// Scale factors and Huffman data of every granule, in stream order.
void WriteMainData(CBitWriter& writer, const CodedFrame& frame, const BandLayout& layout);

// The 4 header bytes and the side information.
void WriteHeaderAndSideInfo(
    CBitWriter& writer, const CodedFrame& frame, const EncoderSettings& settings, bool bPadding, int mainDataBegin);

} // namespace tern
