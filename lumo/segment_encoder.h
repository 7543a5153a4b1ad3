#pragma once
#include <cstdint>
#include <vector>

#include "encoder_settings.h"
#include "segment_plan.h"

namespace lumo {

enum class EFinish {
    Complete, // the encoder has read its whole input range
    Flush, // the input ended inside the range: LAME pads with silence
};

// One LAME encoder for one segment: takes the segment's input range and keeps only the segment's
// frames, cut at frame boundaries. Deterministic: the kept bytes depend only on the samples fed,
// not on how they were split between calls.
class CSegmentEncoder {
public:
    CSegmentEncoder(const CEncoderSettings& settings, const CSegmentPlan& plan, std::int64_t segment);
    ~CSegmentEncoder();
    CSegmentEncoder(const CSegmentEncoder&) = delete;
    CSegmentEncoder& operator=(const CSegmentEncoder&) = delete;

    bool IsValid() const { return !m_bFailed; }
    // Interleaved 16-bit samples; count per channel.
    void Feed(const std::int16_t* samples, std::int64_t count);
    // Ends the encoder; frames from endFrame on (whole-stream numbering) are dropped.
    void Finish(EFinish finish, std::int64_t endFrame);
    // The kept bytes produced since the last call.
    std::vector<std::uint8_t> TakeOutput();

private:
    void Collect(bool all);

    lame_t m_pLame = nullptr;
    int m_nChannels = 0;
    std::int64_t m_nNextFrame = 0; // whole-stream number of the next frame LAME hands out
    std::int64_t m_nFirstKept = 0;
    std::int64_t m_nEndKept = 0;
    bool m_bFailed = false;
    std::vector<std::uint8_t> m_vEncoded; // LAME's output not yet cut into frames
    std::vector<std::uint8_t> m_vKept;
    std::vector<std::uint8_t> m_vScratch;
};

} // namespace lumo
