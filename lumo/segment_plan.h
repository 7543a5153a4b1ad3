#pragma once
#include <cstdint>

namespace lumo {

// How the input is cut into segments that are encoded independently and joined frame by frame.
// Frame g of the joined stream is LAME's frame g of one encoder fed from the start of the input.
// Segment k keeps frames [kF, (k+1)F). Its encoder starts P frames earlier so that its frame grid
// matches the whole-input grid and its psycho-acoustic state has settled by the first kept frame;
// the P frames are encoded and dropped. It reads one frame's worth of samples past its last kept
// frame because LAME encodes a frame only once it has 224 samples of look-ahead beyond it.
// The cut depends only on the input, never on the number of workers, so every worker count gives
// the same bytes.
class CSegmentPlan {
public:
    static constexpr std::int64_t kSegmentFrames = 256;
    static constexpr std::int64_t kPrerollFrames = 2;
    // LAME's encoder delay plus the decoder's filter-bank delay.
    static constexpr std::int64_t kEncoderDelay = 576;
    static constexpr std::int64_t kDecoderDelay = 529;

    explicit CSegmentPlan(std::int64_t frameSamples)
        : m_nFrameSamples(frameSamples)
    {
    }

    std::int64_t FrameSamples() const { return m_nFrameSamples; }
    // The whole-input frame number of the encoder's first frame.
    std::int64_t FirstEncodedFrame(std::int64_t segment) const
    {
        return segment == 0 ? 0 : segment * kSegmentFrames - kPrerollFrames;
    }
    std::int64_t FirstKeptFrame(std::int64_t segment) const { return segment * kSegmentFrames; }
    std::int64_t EndKeptFrame(std::int64_t segment) const { return (segment + 1) * kSegmentFrames; }
    // Input samples (per channel) that the segment's encoder reads: [first, end).
    std::int64_t FirstInputSample(std::int64_t segment) const { return FirstEncodedFrame(segment) * m_nFrameSamples; }
    std::int64_t EndInputSample(std::int64_t segment) const { return (EndKeptFrame(segment) + 1) * m_nFrameSamples; }
    // Frames of the joined stream for an input of this many samples: enough that a decoder which
    // skips the two delays gets every input sample.
    std::int64_t StreamFrames(std::int64_t inputSamples) const
    {
        return (inputSamples + kEncoderDelay + kDecoderDelay + m_nFrameSamples - 1) / m_nFrameSamples;
    }
    // The segment that holds the stream's last frame; its encoder is flushed.
    std::int64_t FinalSegment(std::int64_t inputSamples) const
    {
        return (StreamFrames(inputSamples) - 1) / kSegmentFrames;
    }

private:
    std::int64_t m_nFrameSamples;
};

} // namespace lumo
