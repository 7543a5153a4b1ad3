/*
 * Turns one analysed frame into coded granules and then into stream bits. Code decides on
 * mid/side, gives each granule of each channel a bit target out of the frame's budget, runs the
 * quantiser and lets granule 1 reuse scale factors of granule 0. The two writers only serialise
 * the finished CodedFrame, so they must run after Code. The running mean entropy carries over
 * between frames, so one coder has to see a stream's frames in order.
 */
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
    // One mid/side flag covers the whole frame, so both granules must qualify. Lines of different
    // block types come from different transforms, and their sums and differences would mean
    // nothing.
    frame.bMidSide = m_settings.mode == ChannelMode::Joint
        && analysis.granule[0][0].blockType == analysis.granule[0][1].blockType
        && analysis.granule[1][0].blockType == analysis.granule[1][1].blockType;
    // The caller may pass the same CodedFrame again, and ShareScalefactors returns early for short
    // blocks, so old flags would survive without this.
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
                // This factor keeps the energy: left 3 and right 1 give about 2.83 and 1.41, whose
                // squares again sum to 10.
                const float scale = static_cast<float>(M_SQRT1_2);
                for (int i = 0; i < kGranuleLines; ++i)
                    lines[i] = (ch == 0 ? left[i] + right[i] : left[i] - right[i]) * scale;
            } else {
                std::copy(source.xr, source.xr + kGranuleLines, lines);
            }
            // The quantiser walks a short granule by band and then by window, so the lines must be
            // in that order first.
            if (coding.blockType == BlockType::Short)
                ReorderShort(lines, coding.xr, m_quantiser.Layout());
            else
                std::copy(lines, lines + kGranuleLines, coding.xr);

            // With mid/side, noise in M and S adds up in each of L and R: each may have the
            // smaller of the two channels' allowed noise.
            float xminLong[kLongBands];
            float xminShort[kShortBands][3];
            const GranuleAnalysis& other = analysis.granule[gr][channels == 2 ? 1 - ch : ch];
            for (int b = 0; b < kLongBands; ++b)
                xminLong[b] = frame.bMidSide ? std::min(source.xminLong[b], other.xminLong[b]) : source.xminLong[b];
            for (int b = 0; b < kShortBands; ++b)
                for (int w = 0; w < 3; ++w)
                    xminShort[b][w] = frame.bMidSide ? std::min(source.xminShort[b][w], other.xminShort[b][w])
                                                     : source.xminShort[b][w];

            const int remainingParts = parts - index;
            const int left = availableBits - used;
            int target = 0;
            if (m_settings.bPsychoacoustic) {
                // The demand relative to the running mean: a quiet granule leaves bits in the
                // reservoir, a demanding one (an attack, a short block) draws on it.
                const float demand = m_fMeanEntropy > 0.0f ? source.perceptualEntropy / m_fMeanEntropy : 1.0f;
                // Updated after demand is taken, so a granule is compared with those before it. A
                // new value weighs 5 percent, and both channels feed the same mean.
                m_fMeanEntropy = m_fMeanEntropy <= 0.0f ? source.perceptualEntropy
                                                        : 0.95f * m_fMeanEntropy + 0.05f * source.perceptualEntropy;
                // Average demand gives a factor of about 1, none gives 0.85, and from five times
                // the mean on it stays at 1.6.
                const float factor = std::clamp(0.85f + 0.15f * demand, 0.85f, 1.6f);
                // Bits beyond the mean of all parts still to code, this one included. With
                // meanPart 800, four parts and 4000 bits left, the reservoir is 800; half of its
                // even share, 100, is added, so average demand gives about 900.
                const int reservoir = std::max(0, left - meanPart * remainingParts);
                target = static_cast<int>(static_cast<float>(meanPart) * factor) + reservoir / (2 * remainingParts);
                // Never more than leaves the later parts of the frame their mean.
                target = std::min(target, left - meanPart * (remainingParts - 1));
            } else {
                // An even share of what is left beyond the mean of the parts still to come.
                target = meanPart + (left - meanPart * remainingParts) / remainingParts;
            }
            QuantiserLimits limits;
            // A part's length is sent in 12 bits, hence 4095; a target below zero becomes an empty
            // budget.
            limits.nMaxBits = std::clamp(target, 0, 4095);
            limits.bShapeNoise = m_settings.bPsychoacoustic;
            limits.bBestSplit = m_settings.bPsychoacoustic;
            m_quantiser.Code(coding, xminLong, xminShort, limits);
            // Granule 0 of this channel is finished by now. Sharing must come before the sum
            // below, so that bits saved in one channel are free for the next.
            if (gr == 1)
                ShareScalefactors(frame, ch);
            used += coding.Part23Bits();
        }
    }
    assert(used <= availableBits);
}

// Compares the values as they will be sent, after any pre-emphasis was taken out, and changes only
// the flags and nPart2Bits. With widths 2 and 1 all groups cost 32 bits; sharing the first saves 6
// * 2 and leaves 20.
void CFrameCoder::ShareScalefactors(CodedFrame& frame, int ch) const
{
    // scfsi: a group of granule 1's long-block scale factors equal to granule 0's is not sent.
    const GranuleCoding& first = frame.granule[0][ch];
    GranuleCoding& second = frame.granule[1][ch];
    if (first.blockType == BlockType::Short || second.blockType == BlockType::Short)
        return;
    constexpr int kGroups[5] = { 0, 6, 11, 16, 21 };
    bool any = false;
    for (int group = 0; group < 4; ++group) {
        bool same = true;
        for (int band = kGroups[group]; band < kGroups[group + 1] && same; ++band)
            same = first.nScalefacLong[band] == second.nScalefacLong[band];
        // Shared scale factors are read with granule 0's lengths, so they need not fit granule 1's.
        frame.bScfsi[ch][group] = same;
        any |= same;
    }
    if (any)
        second.nPart2Bits = ScalefactorBits(second, frame.bScfsi[ch]);
}

// Follows the order in which Code filled the granules. The bits written have to equal Part23Bits,
// because the side information carries that count and a decoder finds the next part by it.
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
            // ix holds magnitudes only; the signs are still in xr.
            WriteHuffman(writer, coding.huffman, layout, coding.WindowSwitching(), coding.ix, coding.xr);
            assert(writer.Bits() - start == coding.Part23Bits());
        }
    }
}

// The format fixes the order and width of the fields. The header takes 32 bits, then come 136 bits
// in mono or 256 in stereo, which are the 17 or 32 bytes of SideInfoBytes.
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

    // Put masks the value to nine bits, so the caller has to keep it within 0 to 511.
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
            // Both branches write 23 bits, flag included, which keeps the side information at a
            // fixed size. A switched granule sends no region counts, since the format fixes its
            // regions.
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
