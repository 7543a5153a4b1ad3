#include "frame_coder.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tern {

namespace {

int BlockTypeCode(BlockType type)
{
    return static_cast<int>(type);
}

} // namespace

CFrameCoder::CFrameCoder(const EncoderSettings& settings, const CodingKernels& kernels)
    : m_settings(settings)
    , m_quantiser(kernels, settings.nSampleRate)
{
}

void CFrameCoder::Code(const FrameAnalysis& analysis, int meanBits, int availableBits, CodedFrame& frame)
{
    const int channels = m_settings.OutputChannels();
    frame.nChannels = channels;
    frame.bMidSide = m_settings.mode == ChannelMode::Joint
        && analysis.granule[0][0].blockType == analysis.granule[0][1].blockType
        && analysis.granule[1][0].blockType == analysis.granule[1][1].blockType;
    for (auto& scfsi : frame.bScfsi)
        std::fill(std::begin(scfsi), std::end(scfsi), false);

    const int parts = 2 * channels;
    const int meanPart = meanBits / parts;
    int used = 0;
    int index = 0;
    for (int gr = 0; gr < 2; ++gr) {
        for (int ch = 0; ch < channels; ++ch, ++index) {
            const GranuleAnalysis& source = analysis.granule[gr][ch];
            GranuleCoding& coding = frame.granule[gr][ch];
            coding = GranuleCoding {};
            coding.blockType = source.blockType;
            float lines[kGranuleLines];
            if (frame.bMidSide) {
                const float* left = analysis.granule[gr][0].xr;
                const float* right = analysis.granule[gr][1].xr;
                const float scale = static_cast<float>(M_SQRT1_2);
                for (int i = 0; i < kGranuleLines; ++i)
                    lines[i] = (ch == 0 ? left[i] + right[i] : left[i] - right[i]) * scale;
            } else {
                std::copy(source.xr, source.xr + kGranuleLines, lines);
            }
            if (coding.blockType == BlockType::Short)
                ReorderShort(lines, coding.xr, m_quantiser.Layout());
            else
                std::copy(lines, lines + kGranuleLines, coding.xr);

            // An even share of what is left beyond the mean of the parts still to come.
            const int remainingParts = parts - index;
            const int extra = (availableBits - used - meanPart * remainingParts) / remainingParts;
            QuantiserLimits limits;
            limits.nMaxBits = std::clamp(meanPart + extra, 0, 4095);
            limits.bShapeNoise = true;
            limits.bBestSplit = m_settings.bPsychoacoustic;
            m_quantiser.Code(coding, source.xminLong, source.xminShort, limits);
            used += coding.Part23Bits();
        }
    }
    assert(used <= availableBits);
}

void WriteMainData(CBitWriter& writer, const CodedFrame& frame, const BandLayout& layout)
{
    for (int gr = 0; gr < 2; ++gr) {
        for (int ch = 0; ch < frame.nChannels; ++ch) {
            const GranuleCoding& coding = frame.granule[gr][ch];
            [[maybe_unused]] const long long start = writer.Bits();
            const int slen1 = kSlen[coding.nScalefacCompress][0];
            const int slen2 = kSlen[coding.nScalefacCompress][1];
            if (coding.blockType == BlockType::Short) {
                for (int band = 0; band < 12; ++band)
                    for (int w = 0; w < 3; ++w)
                        writer.Put(
                            static_cast<std::uint32_t>(coding.nScalefacShort[band][w]), band < 6 ? slen1 : slen2);
            } else {
                constexpr int kGroups[5] = { 0, 6, 11, 16, 21 };
                for (int group = 0; group < 4; ++group) {
                    if (gr == 1 && frame.bScfsi[ch][group])
                        continue;
                    for (int band = kGroups[group]; band < kGroups[group + 1]; ++band)
                        writer.Put(static_cast<std::uint32_t>(coding.nScalefacLong[band]), band < 11 ? slen1 : slen2);
                }
            }
            assert(writer.Bits() - start == coding.nPart2Bits);
            WriteHuffman(writer, coding.huffman, layout, coding.WindowSwitching(), coding.ix, coding.xr);
            assert(writer.Bits() - start == coding.Part23Bits());
        }
    }
}

void WriteHeaderAndSideInfo(
    CBitWriter& writer, const CodedFrame& frame, const EncoderSettings& settings, bool bPadding, int mainDataBegin)
{
    writer.Put(0xfff, 12);
    writer.Put(1, 1); // MPEG-1
    writer.Put(1, 2); // Layer III
    writer.Put(1, 1); // no CRC
    writer.Put(static_cast<std::uint32_t>(BitrateIndex(settings.nBitrateKbps)), 4);
    writer.Put(static_cast<std::uint32_t>(SampleRateIndex(settings.nSampleRate)), 2);
    writer.Put(bPadding ? 1 : 0, 1);
    writer.Put(0, 1);
    const int mode = settings.mode == ChannelMode::Mono ? 3 : settings.mode == ChannelMode::Joint ? 1 : 0;
    writer.Put(static_cast<std::uint32_t>(mode), 2);
    writer.Put(frame.bMidSide ? 2 : 0, 2);
    writer.Put(0, 1); // not copyrighted
    writer.Put(1, 1); // original
    writer.Put(0, 2); // no emphasis

    writer.Put(static_cast<std::uint32_t>(mainDataBegin), 9);
    writer.Put(0, frame.nChannels == 1 ? 5 : 3);
    for (int ch = 0; ch < frame.nChannels; ++ch)
        for (int group = 0; group < 4; ++group)
            writer.Put(frame.bScfsi[ch][group] ? 1 : 0, 1);
    for (int gr = 0; gr < 2; ++gr) {
        for (int ch = 0; ch < frame.nChannels; ++ch) {
            const GranuleCoding& coding = frame.granule[gr][ch];
            const HuffmanChoice& huffman = coding.huffman;
            writer.Put(static_cast<std::uint32_t>(coding.Part23Bits()), 12);
            writer.Put(static_cast<std::uint32_t>(huffman.nBigValues), 9);
            writer.Put(static_cast<std::uint32_t>(coding.nGlobalGain), 8);
            writer.Put(static_cast<std::uint32_t>(coding.nScalefacCompress), 4);
            if (coding.WindowSwitching()) {
                writer.Put(1, 1);
                writer.Put(static_cast<std::uint32_t>(BlockTypeCode(coding.blockType)), 2);
                writer.Put(0, 1); // not mixed
                writer.Put(static_cast<std::uint32_t>(huffman.nTableSelect[0]), 5);
                writer.Put(static_cast<std::uint32_t>(huffman.nTableSelect[1]), 5);
                for (int w = 0; w < 3; ++w)
                    writer.Put(static_cast<std::uint32_t>(coding.nSubblockGain[w]), 3);
            } else {
                writer.Put(0, 1);
                for (int region = 0; region < 3; ++region)
                    writer.Put(static_cast<std::uint32_t>(huffman.nTableSelect[region]), 5);
                writer.Put(static_cast<std::uint32_t>(huffman.nRegion0Count), 4);
                writer.Put(static_cast<std::uint32_t>(huffman.nRegion1Count), 3);
            }
            writer.Put(coding.bPreflag ? 1 : 0, 1);
            writer.Put(static_cast<std::uint32_t>(coding.nScalefacScale), 1);
            writer.Put(static_cast<std::uint32_t>(huffman.nCount1Table), 1);
        }
    }
}

} // namespace tern
