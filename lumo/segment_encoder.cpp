/*
 * Encodes one segment with its own LAME instance and keeps the frames whose whole-stream number
 * falls in the segment's kept range. Feed gathers LAME's output in m_vEncoded, Collect cuts and
 * numbers the frames, and TakeOutput hands over the kept bytes. Finish closes LAME, after which
 * Feed does nothing. A failure sticks and shows through IsValid.
 */
#include "segment_encoder.h"

#include <algorithm>

#include "mp3_frame.h"

namespace lumo {
namespace {

// LAME asks for 1.25 times the samples plus 7200 bytes of output room per call.
constexpr std::int64_t kFeedChunk = 8192;
// 8192 * 5 / 4 + 7200 = 17440 bytes, which also covers the final flush.
constexpr std::size_t kOutputRoom = kFeedChunk * 5 / 4 + 7200;

} // namespace

// Numbering starts at the first encoded frame, which may precede the first kept one. m_bFailed
// reads m_pLame, so m_pLame must stay declared before it.
CSegmentEncoder::CSegmentEncoder(const CEncoderSettings& settings, const CSegmentPlan& plan, std::int64_t segment)
    : m_pLame(CreateLameEncoder(settings))
    , m_nChannels(settings.nChannels)
    , m_nNextFrame(plan.FirstEncodedFrame(segment))
    , m_nFirstKept(plan.FirstKeptFrame(segment))
    , m_nEndKept(plan.EndKeptFrame(segment))
    , m_bFailed(m_pLame == nullptr)
    , m_vScratch(kOutputRoom)
{
}

CSegmentEncoder::~CSegmentEncoder()
{
    if (m_pLame)
        lame_close(m_pLame);
}

void CSegmentEncoder::Feed(const std::int16_t* samples, std::int64_t count)
{
    if (!m_pLame || m_bFailed)
        return;
    while (count > 0) {
        // Keeps each call within the scratch buffer's room: 20000 samples go in as 8192, 8192 and
        // 3616.
        const int chunk = static_cast<int>(std::min(count, kFeedChunk));
        // LAME's interface takes non-const buffers but only reads them.
        auto* pcm = const_cast<short*>(reinterpret_cast<const short*>(samples));
        int written;
        if (m_nChannels == 2)
            written = lame_encode_buffer_interleaved(
                m_pLame, pcm, chunk, m_vScratch.data(), static_cast<int>(m_vScratch.size()));
        else
            written
                = lame_encode_buffer(m_pLame, pcm, pcm, chunk, m_vScratch.data(), static_cast<int>(m_vScratch.size()));
        if (written < 0) {
            m_bFailed = true;
            return;
        }
        m_vEncoded.insert(m_vEncoded.end(), m_vScratch.begin(), m_vScratch.begin() + written);
        samples += static_cast<std::int64_t>(chunk) * m_nChannels;
        count -= chunk;
    }
    Collect(false);
}

void CSegmentEncoder::Finish(EFinish finish, std::int64_t endFrame)
{
    m_nEndKept = std::min(m_nEndKept, endFrame);
    // A flushed segment takes the caller's end as it stands, even beyond the planned one; a
    // complete segment can only have its end lowered.
    if (finish == EFinish::Flush)
        m_nEndKept = endFrame;
    // Should LAME ever need more look-ahead than the range gives, flushing still delivers every
    // kept frame instead of leaving a gap.
    if (m_pLame && !m_bFailed && (finish == EFinish::Flush || m_nNextFrame < m_nEndKept)) {
        const int written = lame_encode_flush(m_pLame, m_vScratch.data(), static_cast<int>(m_vScratch.size()));
        if (written < 0)
            m_bFailed = true;
        else
            m_vEncoded.insert(m_vEncoded.end(), m_vScratch.begin(), m_vScratch.begin() + written);
    }
    Collect(true);
    if (m_pLame) {
        lame_close(m_pLame);
        // Keeps the destructor from closing the encoder a second time.
        m_pLame = nullptr;
    }
}

void CSegmentEncoder::Collect(bool all)
{
    std::size_t at = 0;
    while (at < m_vEncoded.size()) {
        const std::span<const std::uint8_t> rest(m_vEncoded.data() + at, m_vEncoded.size() - at);
        const std::size_t length = FrameLength(rest);
        if (length == 0) {
            // LAME writes nothing but frames here (no tag, no ID3); anything else is a fault.
            m_bFailed = true;
            break;
        }
        // The rest of this frame has not arrived; its bytes stay in m_vEncoded for the next call.
        if (length > rest.size())
            break;
        if (m_nNextFrame >= m_nFirstKept && m_nNextFrame < m_nEndKept)
            m_vKept.insert(m_vKept.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
        // Dropped frames count too, or the later ones would get the wrong whole-stream numbers.
        ++m_nNextFrame;
        at += length;
    }
    // No more output will come, so a partial frame left here is discarded.
    if (all)
        at = m_vEncoded.size();
    m_vEncoded.erase(m_vEncoded.begin(), m_vEncoded.begin() + static_cast<std::ptrdiff_t>(at));
}

std::vector<std::uint8_t> CSegmentEncoder::TakeOutput()
{
    std::vector<std::uint8_t> out;
    out.swap(m_vKept);
    return out;
}

} // namespace lumo
