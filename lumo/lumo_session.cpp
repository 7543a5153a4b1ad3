/*
 * Drives an encoding pass from configuration to the last output byte. ReadBlock pulls one frame's
 * worth of samples from the input callback, and Distribute copies them to the open segments whose
 * ranges they meet. Finished segments reach Emit directly or by way of the pool, oldest first, so
 * the output follows segment order. EndStream finishes what is still open when the input ends.
 * m_bFailed, once set, suppresses further output until DetectConfigure starts a new pass.
 */
#include "lumo_session.h"

#include <algorithm>
#include <string>

#include "mp3_frame.h"

namespace lumo {

std::int32_t CLumoSession::InitializeWork()
{
    // A pass that has been started must go through EndCoder before another can begin.
    if (m_eState != EState::Idle)
        return 1;
    m_settings = CEncoderSettings {};
    m_eState = EState::Configuring;
    return 0;
}

std::int32_t CLumoSession::SetConfigure(std::int32_t code, std::int32_t value, void* pointer)
{
    if (m_eState != EState::Configuring)
        return 1;
    return ApplyConfigure(m_settings, code, value, pointer);
}

std::int32_t CLumoSession::DetectConfigure()
{
    if (m_eState != EState::Configuring)
        return 1;
    if (ValidateSettings(m_settings) != 0)
        return 1;
    // A failed earlier attempt (no threads, no memory) may have left parts of its start behind.
    m_pPool.reset();
    m_vOpen.clear();
    m_plan.emplace(FrameSamples(m_settings));
    m_vBlock.assign(static_cast<std::size_t>(m_plan->FrameSamples() * m_settings.nChannels), 0);
    m_nNextSegment = 0;
    m_nSamplesRead = 0;
    m_bInputEnded = false;
    m_bFailed = false;
    m_bHeaderPending = m_settings.nHeader == kHeaderInfoTag;
    if (m_settings.nWorkers > 1)
        m_pPool = std::make_unique<CSegmentPool>(m_settings, *m_plan, m_settings.nWorkers);
    // Opens the segments that start at sample 0, so the first encoder exists before any input is
    // read.
    OpenSegmentsBefore(1);
    // Set last: if an allocation or a thread start throws above, the state is still Configuring
    // and the call can be repeated.
    m_eState = EState::Encoding;
    return 0;
}

// Returns 0 while there is more to do, 1 at the end of the stream and 2 when this call finds a
// failure. A further call after either outcome is refused with 1.
std::int32_t CLumoSession::ProcessFrame()
{
    if (m_eState != EState::Encoding || m_bFailed)
        return 1;
    if (!m_pPool) {
        if (!ReadBlock())
            EndStream();
        EmitFrontOutput();
    } else {
        // One segment's worth of input per call keeps every worker busy while the caller reads.
        bool more = true;
        for (std::int64_t i = 0; i < CSegmentPlan::kSegmentFrames && more; ++i)
            more = ReadBlock();
        if (!more)
            EndStream();
        EmitPoolOutput(false);
        // Bounds the memory held by queued segments. With 4 workers the loop takes the oldest
        // results until fewer than 8 jobs are outstanding, which slows reading to the speed of
        // encoding.
        const std::size_t inFlight = 2 * static_cast<std::size_t>(m_settings.nWorkers);
        while (m_pPool && m_pPool->Outstanding() >= inFlight && !m_bFailed) {
            if (auto job = m_pPool->TakeOldest(true)) {
                m_bFailed = m_bFailed || job->bFailed;
                Emit(std::move(job->vOutput));
            }
        }
    }
    if (m_bFailed)
        return 2;
    return m_eState == EState::Ended ? 1 : 0;
}

std::int32_t CLumoSession::ProcessTrack()
{
    if (m_eState != EState::Encoding)
        return 1;
    // ProcessFrame's 1 can mean either a finished stream or a refused call, so the return value
    // comes from Result() rather than from the loop.
    while (ProcessFrame() == 0) { }
    return Result();
}

std::int32_t CLumoSession::CloseCoder()
{
    if (m_eState == EState::Idle || m_eState == EState::Configuring)
        return 1;
    if (m_eState == EState::Encoding && !m_bFailed) {
        // The input is taken as ending here, so the stream is complete.
        EndStream();
        EmitFrontOutput();
    }
    m_eState = EState::Ended;
    return Result();
}

std::int32_t CLumoSession::EndCoder()
{
    if (m_eState == EState::Idle)
        return 1;
    // The pool was built from the plan and the settings, so it goes before they are reset.
    m_pPool.reset();
    m_vOpen.clear();
    m_plan.reset();
    m_vBlock = {};
    m_settings = CEncoderSettings {};
    m_eState = EState::Idle;
    return 0;
}

std::optional<std::int64_t> CLumoSession::DeclaredSamples() const
{
    if (m_settings.nInputBytes < 0)
        return std::nullopt;
    // Two bytes per sample and channel: 4608 bytes of stereo are 1152 samples. The division drops
    // an incomplete sample at the end.
    return m_settings.nInputBytes / (2 * m_settings.nChannels);
}

bool CLumoSession::ReadBlock()
{
    if (m_bInputEnded)
        return false;
    std::int64_t count = m_plan->FrameSamples();
    if (const auto declared = DeclaredSamples()) {
        // Shortens the last block of a declared length: 3000 samples in blocks of 1152 are read as
        // 1152, 1152 and 696. The next call gets a count of 0 and ends the input without asking
        // the callback again.
        count = std::min(count, *declared - m_nSamplesRead);
        if (count <= 0) {
            m_bInputEnded = true;
            return false;
        }
    }
    const auto bytes = static_cast<std::uint32_t>(count * 2 * m_settings.nChannels);
    // A non-zero result ends the input and discards this block, so a callback that has only part
    // of a block left cannot deliver it by returning non-zero.
    if (m_settings.pfnInput(m_vBlock.data(), bytes) != 0) {
        m_bInputEnded = true;
        return false;
    }
    Distribute(m_vBlock.data(), m_nSamplesRead, count);
    m_nSamplesRead += count;
    return true;
}

// Opens segments in ascending number, which keeps m_vOpen sorted; Distribute, EndStream and
// EmitFrontOutput depend on that order.
void CLumoSession::OpenSegmentsBefore(std::int64_t endSample)
{
    while (m_plan->FirstInputSample(m_nNextSegment) < endSample) {
        COpenSegment open;
        open.nSegment = m_nNextSegment++;
        if (m_pPool) {
            open.pJob = std::make_unique<CSegmentJob>();
            open.pJob->nSegment = open.nSegment;
            const auto range = m_plan->EndInputSample(open.nSegment) - m_plan->FirstInputSample(open.nSegment);
            open.pJob->vSamples.reserve(static_cast<std::size_t>(range * m_settings.nChannels));
        } else {
            open.pEncoder = std::make_unique<CSegmentEncoder>(m_settings, *m_plan, open.nSegment);
        }
        m_vOpen.push_back(std::move(open));
    }
}

void CLumoSession::Distribute(const std::int16_t* samples, std::int64_t first, std::int64_t count)
{
    const std::int64_t end = first + count;
    OpenSegmentsBefore(end);
    for (auto& open : m_vOpen) {
        // Clips the block to the segment's range. If a stereo block began at sample 1152 and a
        // segment at 1500, part would skip 348 samples, or 696 interleaved values.
        const std::int64_t from = std::max(first, m_plan->FirstInputSample(open.nSegment));
        const std::int64_t to = std::min(end, m_plan->EndInputSample(open.nSegment));
        if (from >= to)
            continue;
        const std::int16_t* part = samples + (from - first) * m_settings.nChannels;
        if (open.pEncoder)
            open.pEncoder->Feed(part, to - from);
        else
            open.pJob->vSamples.insert(open.pJob->vSamples.end(), part, part + (to - from) * m_settings.nChannels);
    }
    // Segments end in the order they started, so only the oldest ones can be complete.
    while (!m_vOpen.empty() && m_plan->EndInputSample(m_vOpen.front().nSegment) <= end) {
        COpenSegment& front = m_vOpen.front();
        FinishSegment(front, EFinish::Complete, m_plan->EndKeptFrame(front.nSegment));
        m_vOpen.pop_front();
    }
    EmitFrontOutput();
}

void CLumoSession::FinishSegment(COpenSegment& open, EFinish finish, std::int64_t endFrame)
{
    if (open.pEncoder) {
        open.pEncoder->Finish(finish, endFrame);
        m_bFailed = m_bFailed || !open.pEncoder->IsValid();
        Emit(open.pEncoder->TakeOutput());
    } else {
        open.pJob->eFinish = finish;
        open.pJob->nEndFrame = endFrame;
        // The job moves to the pool here, leaving the open segment empty, so callers drop it
        // afterwards.
        m_pPool->Submit(std::move(open.pJob));
    }
}

// Only the oldest segment may write. Frames already kept by a later one wait inside its encoder
// until it reaches the front. With a pool there are no encoders here and this does nothing.
void CLumoSession::EmitFrontOutput()
{
    if (m_vOpen.empty() || !m_vOpen.front().pEncoder)
        return;
    m_bFailed = m_bFailed || !m_vOpen.front().pEncoder->IsValid();
    Emit(m_vOpen.front().pEncoder->TakeOutput());
}

void CLumoSession::EmitPoolOutput(bool wait)
{
    if (!m_pPool)
        return;
    while (auto job = m_pPool->TakeOldest(wait)) {
        m_bFailed = m_bFailed || job->bFailed;
        Emit(std::move(job->vOutput));
    }
}

void CLumoSession::EndStream()
{
    const std::int64_t samples = m_nSamplesRead;
    const std::int64_t streamFrames = m_plan->StreamFrames(samples);
    const std::int64_t finalSegment = m_plan->FinalSegment(samples);
    // The final segment may not have been opened by the input read so far, for instance when its
    // range begins right where the input stopped. Adding 1 makes the comparison include its first
    // sample.
    OpenSegmentsBefore(m_plan->FirstInputSample(finalSegment) + 1);
    for (auto& open : m_vOpen) {
        // Segments past the final one contribute no frames to the stream; they are discarded by
        // the clear below without being finished.
        if (open.nSegment > finalSegment)
            break;
        const bool isFinal = open.nSegment == finalSegment;
        FinishSegment(open, EFinish::Flush, isFinal ? streamFrames : m_plan->EndKeptFrame(open.nSegment));
    }
    m_vOpen.clear();
    // Waits for the workers' remaining results, so the output is complete before the state becomes
    // Ended.
    EmitPoolOutput(true);
    m_bInputEnded = true;
    m_eState = EState::Ended;
}

void CLumoSession::Emit(std::vector<std::uint8_t> bytes)
{
    if (bytes.empty() || m_bFailed)
        return;
    // The Info frame copies its shape from the first audio frame, so it cannot be built until the
    // first encoded bytes arrive.
    if (m_bHeaderPending) {
        m_bHeaderPending = false;
        CInfoTagFacts facts;
        facts.strEncoder = std::string("LAME") + get_lame_short_version();
        facts.nBitrate = m_settings.nBitrate;
        facts.nEncoderDelay = static_cast<std::int32_t>(CSegmentPlan::kEncoderDelay);
        if (const auto declared = DeclaredSamples()) {
            const std::int64_t frames = m_plan->StreamFrames(*declared);
            facts.nFrames = static_cast<std::uint32_t>(frames);
            // The padding is what the frames hold beyond the delay and the input. If 44100 samples
            // took 40 frames of 1152 with a delay of 576, it would be 46080 - 576 - 44100 = 1404.
            facts.nPadding
                = static_cast<std::int32_t>(frames * m_plan->FrameSamples() - CSegmentPlan::kEncoderDelay - *declared);
        }
        // An empty result means no Info frame could be built; the audio bytes then go out alone.
        std::vector<std::uint8_t> header = BuildInfoFrame(bytes, facts);
        header.insert(header.end(), bytes.begin(), bytes.end());
        bytes.swap(header);
    }
    m_settings.pfnOutput(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

} // namespace lumo
