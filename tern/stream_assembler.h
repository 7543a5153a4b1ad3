// Frames from coded granules, with the bit reservoir: a frame's main data may begin in the unused
// end of earlier frames (main_data_begin bytes back). Frames are held until no later frame can
// write into them, then passed on.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "encoder_settings.h"
#include "frame_coder.h"

namespace tern {

class CStreamAssembler {
public:
    // nReservoirCapBytes bounds main_data_begin (at most 511).
    CStreamAssembler(const EncoderSettings& settings, int nReservoirCapBytes);

    // Main-data bytes of frame nFrame's own slot.
    int SlotBytes(long long nFrame) const;
    // Bytes of earlier frames the next frame may use.
    int ReservoirBytes() const { return m_nUnused; }

    // Appends frame nFrame; its main data must fit the reservoir and its own slot.
    void Add(const CodedFrame& frame, long long nFrame, const BandLayout& layout);
    // Passes on every held frame (the end of a segment or of the stream).
    void Flush();

    // Finished bytes, taken by the caller.
    std::vector<std::uint8_t>& Output() { return m_vOutput; }
    long long FramesOut() const { return m_nFramesOut; }

private:
    struct HeldFrame {
        std::vector<std::uint8_t> vBytes;
        int nWritten = 0; // bytes of the frame filled so far (header and side info included)
    };
    void EmitFinished();

    const EncoderSettings m_settings;
    const int m_nReservoirCap;
    std::deque<HeldFrame> m_held;
    int m_nUnused = 0;
    std::vector<std::uint8_t> m_vOutput;
    long long m_nFramesOut = 0;
    CBitWriter m_writer;
};

// A frame that decodes to silence and carries an "Info" tag (frames and bytes when known).
std::vector<std::uint8_t> InfoFrame(const EncoderSettings& settings, long long nFrames, long long nStreamBytes);

} // namespace tern
