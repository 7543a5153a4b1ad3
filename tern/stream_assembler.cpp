/*
 * Lays coded frames out as a byte stream whose main data runs ahead of the headers. Add queues a
 * frame with its header and side info filled in, then pours its main data into the free tails of
 * the queue, oldest first. Full frames leave from the front through EmitFinished, so output keeps
 * stream order. InfoFrame stands apart and builds a single tagged frame without using the queue.
 */
#include "stream_assembler.h"

#include <algorithm>
#include <cassert>

namespace tern {

CStreamAssembler::CStreamAssembler(const EncoderSettings& settings, int nReservoirCapBytes)
    : m_settings(settings)
    , m_nReservoirCap(std::clamp(nReservoirCapBytes, 0, 511))
{
}

int CStreamAssembler::SlotBytes(long long nFrame) const
{
    return FrameBytes(m_settings.nBitrateKbps, m_settings.nSampleRate, nFrame, nullptr) - 4
        - m_settings.SideInfoBytes();
}

void CStreamAssembler::Add(const CodedFrame& frame, long long nFrame, const BandLayout& layout)
{
    bool padding = false;
    const int bytes = FrameBytes(m_settings.nBitrateKbps, m_settings.nSampleRate, nFrame, &padding);
    // Taken before this frame joins the queue: it is the free space left in older frames, and so
    // the distance back at which this frame's data starts.
    const int mainDataBegin = m_nUnused;

    m_writer.Clear();
    WriteHeaderAndSideInfo(m_writer, frame, m_settings, padding, mainDataBegin);
    HeldFrame held;
    held.vBytes.assign(static_cast<std::size_t>(bytes), 0);
    // The header bytes are copied out before the writer is cleared and used again for the main
    // data.
    std::copy(m_writer.Bytes().begin(), m_writer.Bytes().end(), held.vBytes.begin());
    held.nWritten = static_cast<int>(m_writer.Bytes().size());
    m_held.push_back(std::move(held));

    m_writer.Clear();
    WriteMainData(m_writer, frame, layout);
    m_writer.Align();
    const std::vector<std::uint8_t>& data = m_writer.Bytes();
    const int slot = bytes - 4 - m_settings.SideInfoBytes();
    assert(static_cast<int>(data.size()) <= mainDataBegin + slot);

    // The unused bytes are the tails of the held frames, oldest first.
    std::size_t next = 0;
    // With 100 bytes unused and a slot of 381, 300 bytes of data put 100 into older frames and 200
    // into this one, which leaves 181 unused.
    for (HeldFrame& target : m_held) {
        const std::size_t room = target.vBytes.size() - static_cast<std::size_t>(target.nWritten);
        const std::size_t take = std::min(room, data.size() - next);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(next), take, target.vBytes.begin() + target.nWritten);
        target.nWritten += static_cast<int>(take);
        next += take;
        if (next == data.size())
            break;
    }
    m_nUnused = mainDataBegin + slot - static_cast<int>(data.size());
    // What the next frame cannot reach stays zero (ancillary bytes).
    int giveUp = std::max(0, m_nUnused - m_nReservoirCap);
    // With 600 bytes unused and a cap of 511, the oldest 89 are marked as written. Taking them
    // from the front keeps the remaining space contiguous up to the next frame, and m_nUnused
    // equal to the total free room in m_held.
    for (HeldFrame& target : m_held) {
        if (giveUp == 0)
            break;
        const int room = static_cast<int>(target.vBytes.size()) - target.nWritten;
        const int take = std::min(room, giveUp);
        target.nWritten += take;
        giveUp -= take;
        m_nUnused -= take;
    }
    EmitFinished();
}

void CStreamAssembler::EmitFinished()
{
    while (!m_held.empty() && m_held.front().nWritten == static_cast<int>(m_held.front().vBytes.size())) {
        m_vOutput.insert(m_vOutput.end(), m_held.front().vBytes.begin(), m_held.front().vBytes.end());
        m_held.pop_front();
        ++m_nFramesOut;
    }
}

void CStreamAssembler::Flush()
{
    // The tails are already zero, so marking them written is enough. With m_nUnused back at 0, a
    // frame added later starts in its own slot.
    for (HeldFrame& held : m_held)
        held.nWritten = static_cast<int>(held.vBytes.size());
    EmitFinished();
    m_nUnused = 0;
}

std::vector<std::uint8_t> InfoFrame(const EncoderSettings& settings, long long nFrames, long long nStreamBytes)
{
    CodedFrame silent;
    silent.nChannels = settings.OutputChannels();
    CBitWriter writer;
    bool padding = false;
    const int bytes = FrameBytes(settings.nBitrateKbps, settings.nSampleRate, 0, &padding);
    WriteHeaderAndSideInfo(writer, silent, settings, padding, 0);
    // A silent granule still has to say that it is long, with part2_3_length 0: all zero.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(bytes), 0);
    std::copy(writer.Bytes().begin(), writer.Bytes().end(), frame.begin());
    std::size_t at = 4 + static_cast<std::size_t>(settings.SideInfoBytes());
    // Stores the most significant byte first: 0x00000102 becomes 00 00 01 02. It moves the write
    // position on, so the order of the calls is the order of the fields.
    const auto put32 = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            frame[at++] = static_cast<std::uint8_t>(value >> shift);
    };
    const char tag[4] = { 'I', 'n', 'f', 'o' };
    for (char c : tag)
        frame[at++] = static_cast<std::uint8_t>(c);
    // A negative count means the length is unknown; the flags are then 0 and both fields are left
    // out.
    const bool known = nFrames >= 0;
    put32(known ? 3u : 0u); // frames and bytes fields present
    if (known) {
        put32(static_cast<std::uint32_t>(nFrames));
        put32(static_cast<std::uint32_t>(nStreamBytes));
    }
    return frame;
}

} // namespace tern
