/*
 * Drives an encoding pass from the input callback to the output callback. InitializeWork opens
 * configuration, DetectConfigure checks it and starts the pass, ProcessFrame moves it on, and
 * FinishInput completes it once the input ends. With one worker, FeedSerial encodes on the
 * caller's thread; with more, DispatchReady hands whole segments to threads and CollectFinished
 * emits them in stream order. The mutex guards the job lists, the done flags and m_bStopping; the
 * rest of the pass state belongs to the caller's thread.
 */
#include "tern_session.h"

#include <algorithm>

#include "band_tables.h"

namespace tern {

UnitSet OfferedUnits()
{
    UnitSet units;
    units.bMMX = true;
    units.bSSE = true;
    units.bSSE2 = true;
    return units;
}

// Handed from the caller's thread to one worker and back. The worker owns the contents until it
// sets bDone under the mutex; after that the caller's thread may read the output.
struct CTernSession::Job {
    std::unique_ptr<CSegmentEncoder> pEncoder;
    std::vector<std::vector<std::int16_t>> vFrames; // from the encoder's first input frame
    std::vector<std::uint8_t> vOutput;
    bool bDone = false;
    bool bFailed = false;
};

namespace {

// A standard decoder gives input sample n back at n + 1057 (analysis and synthesis filterbanks
// and the MDCT's overlap): the stream runs on until the last input sample is out.
constexpr long long kFlushSamples = 1057;

bool ValidRate(int rate)
{
    return SampleRateIndex(rate) >= 0;
}

} // namespace

CTernSession::CTernSession(AnalyserFactory factory, UnitSet processorUnits)
    : m_factory(std::move(factory))
    , m_processorUnits(processorUnits)
{
}

CTernSession::~CTernSession()
{
    StopWorkers();
}

long long CTernSession::StreamFrames(long long nSamples)
{
    // Rounds up to whole frames. Empty input still gives 1 frame, and 2500 samples give (2500 +
    // 1057 + 1151) / 1152 = 4.
    return (nSamples + kFlushSamples + kFrameSamples - 1) / kFrameSamples;
}

int CTernSession::InitializeWork()
{
    // Ends a pass that may still be running, so its threads are joined before the settings change.
    // The result is ignored because 1 merely says that no pass was open.
    EndCoder();
    m_input = InputDescription {};
    m_bInputSet = false;
    m_pfnOutput = nullptr;
    m_mode = ChannelMode::Joint;
    m_nBitrateKbps = 128;
    m_bPsycho = true;
    m_allowed = UnitSet {};
    m_nWorkers = 1;
    m_bInfoFrame = true;
    m_state = State::Configuring;
    return 0;
}

int CTernSession::SetConfigure(std::int32_t code, std::int32_t value, void* pointer)
{
    // Settings are fixed once DetectConfigure has succeeded; until InitializeWork is called again,
    // changes are refused.
    if (m_state != State::Configuring)
        return 1;
    switch (code) {
    case 1:
        if (!pointer)
            return 1;
        m_input = *static_cast<const InputDescription*>(pointer);
        m_bInputSet = true;
        return 0;
    case 2:
        if (!pointer)
            return 1;
        m_pfnOutput = reinterpret_cast<OutputCallback>(pointer);
        return 0;
    case 3:
        // Checked before the cast, so that m_mode holds one of the values 1 to 3.
        if (value < 1 || value > 3)
            return 1;
        m_mode = static_cast<ChannelMode>(value);
        return 0;
    case 4:
        // Stored unchecked; DetectConfigure refuses a rate that has no index in the bitrate table.
        m_nBitrateKbps = value;
        return 0;
    case 8:
        m_bPsycho = value != 0;
        return 0;
    case 10:
        m_allowed.bMMX = value != 0;
        return 0;
    case 11:
        m_allowed.b3DNow = value != 0;
        return 0;
    case 12:
        m_allowed.bSSE = value != 0;
        return 0;
    case 13:
        m_allowed.bE3DNow = value != 0;
        return 0;
    case 40:
        m_allowed.bSSE2 = value != 0;
        return 0;
    case 19:
        if (value < 1 || value > 64)
            return 1;
        m_nWorkers = value;
        return 0;
    case 24:
        if (value != 0 && value != 2)
            return 1;
        m_bInfoFrame = value == 2;
        return 0;
    default:
        return 1;
    }
}

int CTernSession::DetectConfigure()
{
    if (m_state != State::Configuring)
        return 1;
    // A refusal leaves the state at Configuring, so the caller can correct a setting and try
    // again.
    if (!m_bInputSet || !m_input.pfnInput || !m_pfnOutput || m_input.nBitsPerSample != 16
        || (m_input.nChannels != 1 && m_input.nChannels != 2) || !ValidRate(m_input.nSampleRate)
        || BitrateIndex(m_nBitrateKbps) == 0)
        return 1;

    EncoderSettings settings;
    settings.nSampleRate = m_input.nSampleRate;
    settings.nInputChannels = m_input.nChannels;
    settings.nBitrateKbps = m_nBitrateKbps;
    // One input channel overrides the chosen mode, since there is no second channel to code.
    settings.mode = m_input.nChannels == 1 ? ChannelMode::Mono : m_mode;
    settings.bPsychoacoustic = m_bPsycho;
    const UnitSet offered = OfferedUnits();
    // A unit is used when the caller allows it, the processor has it and the library offers it.
    settings.units.bMMX = m_allowed.bMMX && m_processorUnits.bMMX && offered.bMMX;
    settings.units.bSSE = m_allowed.bSSE && m_processorUnits.bSSE && offered.bSSE;
    settings.units.bSSE2 = m_allowed.bSSE2 && m_processorUnits.bSSE2 && offered.bSSE2;
    settings.units.b3DNow = m_allowed.b3DNow && m_processorUnits.b3DNow && offered.b3DNow;
    settings.units.bE3DNow = m_allowed.bE3DNow && m_processorUnits.bE3DNow && offered.bE3DNow;
    settings.nWorkers = m_nWorkers;
    settings.bInfoFrame = m_bInfoFrame;
    settings.nInputBytes = m_input.nLength;
    m_settings = settings;
    m_pKernels = &SelectCodingKernels(settings.units);

    m_vFrame.assign(static_cast<std::size_t>(kFrameSamples * settings.nInputChannels), 0);
    m_nFramesRead = 0;
    m_nSamples = 0;
    m_nBytesLeft = m_input.nLength;
    m_nStreamFrames = -1;
    m_bInputEnded = false;
    m_bHeaderSent = false;
    m_bFailed = false;
    m_serial.clear();
    m_nNextSegment = 0;
    m_kept.clear();
    m_nKeptFirst = 0;
    m_nFed = 0;
    // EndCoder, run by InitializeWork, left this flag set; new workers would return at once if it
    // were not cleared before they start.
    m_bStopping = false;
    if (m_nWorkers > 1)
        for (int i = 0; i < m_nWorkers; ++i)
            m_workers.emplace_back([this] { WorkerLoop(); });
    m_state = State::Encoding;
    return 0;
}

bool CTernSession::ReadFrame()
{
    if (m_bInputEnded || m_nBytesLeft == 0)
        return false;
    const long long frameBytes = static_cast<long long>(m_vFrame.size()) * 2;
    // A negative m_nBytesLeft means the length is unknown, so full frames are requested until the
    // callback reports the end. For 10000 bytes of stereo the requests are 4608, 4608 and 784
    // bytes.
    const long long request = m_nBytesLeft < 0 ? frameBytes : std::min(frameBytes, m_nBytesLeft);
    // Clearing first leaves silence after a short last request instead of samples from the frame
    // before.
    std::fill(m_vFrame.begin(), m_vFrame.end(), 0);
    // A non-zero result ends the input, and nothing from that call is counted.
    if (m_input.pfnInput(m_vFrame.data(), static_cast<std::uint32_t>(request)) != 0)
        return false;
    // Counts samples per channel: 784 bytes of stereo add 196. The stream length is worked out
    // from this total.
    m_nSamples += request / (2 * m_settings.nInputChannels);
    if (m_nBytesLeft > 0)
        m_nBytesLeft -= request;
    ++m_nFramesRead;
    return true;
}

void CTernSession::Emit(std::vector<std::uint8_t>& bytes)
{
    // The output callback is not called with an empty block. Clearing afterwards empties the
    // segment's own buffer, so the same bytes are not sent twice.
    if (bytes.empty())
        return;
    m_pfnOutput(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    bytes.clear();
}

long long CTernSession::SegmentEnd(long long nSegment) const
{
    // Segment 1 ends at frame 512 while the length is open, and at 300 once the stream is known to
    // have 300 frames.
    const long long end = (nSegment + 1) * kSegmentFrames;
    return m_nStreamFrames < 0 ? end : std::min(end, m_nStreamFrames);
}

std::unique_ptr<CSegmentEncoder> CTernSession::NewSegment(long long nSegment) const
{
    return std::make_unique<CSegmentEncoder>(
        m_settings, *m_pKernels, m_factory, nSegment * kSegmentFrames, SegmentEnd(nSegment));
}

void CTernSession::FeedSerial(const std::int16_t* frame)
{
    const long long index = m_nFed++;
    // Opens a segment as soon as its lead-in begins: segment 1 starts at input 254 while segment 0
    // is still running. Both then take the same frames, each for its own analyser.
    while ((m_nStreamFrames < 0 || m_nNextSegment * kSegmentFrames < m_nStreamFrames)
        && std::max(0LL, m_nNextSegment * kSegmentFrames - kLeadInFrames) <= index)
        m_serial.push_back(NewSegment(m_nNextSegment++));
    for (auto& segment : m_serial)
        if (!segment->Finished() && segment->NextInput() == index)
            segment->PushFrame(frame);
    // The oldest segment may emit as it goes. Output of younger ones waits in their buffers until
    // the front has finished, which keeps the stream in order.
    while (!m_serial.empty()) {
        CSegmentEncoder& front = *m_serial.front();
        if (!front.Finished()) {
            Emit(front.Output());
            break;
        }
        front.Finish();
        Emit(front.Output());
        m_serial.pop_front();
    }
}

void CTernSession::DispatchReady(bool bEnded)
{
    while (m_nStreamFrames < 0 || m_nNextSegment * kSegmentFrames < m_nStreamFrames) {
        // The encoder is built early because its analyser's delay decides how much input the
        // segment needs. If that input is not there yet, the encoder is dropped and a new one is
        // made on the next call.
        auto encoder = NewSegment(m_nNextSegment);
        if (!bEnded && m_nFramesRead < encoder->EndInput())
            return;
        auto job = std::make_shared<Job>();
        // After the input has ended, a segment may want more frames than were read; Finish
        // supplies the rest as silence in the worker.
        const long long last = std::min(encoder->EndInput(), m_nFramesRead);
        for (long long f = encoder->FirstInput(); f < last; ++f)
            job->vFrames.push_back(m_kept[static_cast<std::size_t>(f - m_nKeptFirst)]);
        job->pEncoder = std::move(encoder);
        ++m_nNextSegment;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // One list keeps stream order for the output, the other holds work to be picked up.
            // Both change under one lock, so a job cannot be taken before it is listed for output.
            m_inFlight.push_back(job);
            m_queue.push_back(job);
        }
        m_wake.notify_one();
        // Frames before the next segment's lead-in are no longer needed. Once segment 0 is out,
        // frames from 254 on stay.
        const long long keepFrom = std::max(0LL, m_nNextSegment * kSegmentFrames - kLeadInFrames);
        while (m_nKeptFirst < keepFrom && !m_kept.empty()) {
            m_kept.pop_front();
            ++m_nKeptFirst;
        }
    }
}

void CTernSession::CollectFinished(bool bWait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_inFlight.empty()) {
        std::shared_ptr<Job> front = m_inFlight.front();
        if (!front->bDone) {
            // Without bWait this returns at an unfinished front job, unless too much is pending:
            // with 4 workers, a ninth job in flight makes the caller wait. That bounds the memory
            // held by queued input and finished output.
            if (!bWait && m_inFlight.size() <= static_cast<std::size_t>(2 * m_settings.nWorkers))
                return;
            m_done.wait(lock, [&] { return front->bDone; });
        }
        m_inFlight.pop_front();
        // The lock is released during the output callback so that workers can go on taking and
        // finishing jobs.
        lock.unlock();
        if (front->bFailed)
            m_bFailed = true;
        else
            Emit(front->vOutput);
        lock.lock();
    }
}

void CTernSession::WorkerLoop()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_bStopping || !m_queue.empty(); });
            // Stopping comes before queued work, so jobs not yet started are abandoned.
            if (m_bStopping)
                return;
            job = m_queue.front();
            m_queue.pop_front();
        }
        bool failed = false;
        try {
            for (const auto& frame : job->vFrames)
                job->pEncoder->PushFrame(frame.data());
            job->pEncoder->Finish();
            job->vOutput.swap(job->pEncoder->Output());
        } catch (...) {
            // Reported to the caller's thread as a failed pass.
            failed = true;
        }
        // The encoder and input are freed before the job is reported done, so a finished job
        // waiting its turn holds little more than its output.
        job->pEncoder.reset();
        job->vFrames.clear();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            job->bFailed = failed;
            job->bDone = true;
        }
        m_done.notify_all();
    }
}

void CTernSession::StopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so that a worker between its check and its wait cannot miss the
        // wake-up.
        m_bStopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    // A job already running is completed before its thread ends. The in-flight list is cleared
    // after the joins, and output not yet collected is discarded with it.
    for (auto& worker : m_workers)
        worker.join();
    m_workers.clear();
    m_inFlight.clear();
}

void CTernSession::FinishInput()
{
    m_bInputEnded = true;
    // Must be set before segments are fed or dispatched below: it shortens the last segment and
    // stops both loops from opening new ones.
    m_nStreamFrames = StreamFrames(m_nSamples);
    if (m_settings.nWorkers == 1) {
        // Open segments were created with full length. After 255 full input frames the stream has
        // 256, so segment 1, already open for its lead-in, becomes empty and codes nothing.
        for (auto& segment : m_serial)
            segment->SetEndFrame(m_nStreamFrames);
        while (!m_serial.empty() || m_nNextSegment * kSegmentFrames < m_nStreamFrames)
            FeedSerial(nullptr);
    } else {
        DispatchReady(true);
        CollectFinished(true);
    }
    m_state = State::Closed;
}

int CTernSession::ProcessFrame()
{
    if (m_state != State::Encoding || m_bFailed)
        return 1;
    if (!m_bHeaderSent) {
        m_bHeaderSent = true;
        if (m_settings.bInfoFrame) {
            long long frames = -1;
            long long bytes = 0;
            // The Info frame goes out before any input is read, so its totals can come only from
            // the declared length. Otherwise frames stays at -1 and the tag carries no totals.
            if (m_settings.nInputBytes >= 0) {
                frames = StreamFrames(m_settings.nInputBytes / (2 * m_settings.nInputChannels));
                // The byte total starts with the Info frame itself, which InfoFrame sizes as frame
                // 0. For 10000 bytes of stereo that makes 4 frames counted and 5 frames' bytes.
                bytes = FrameBytes(m_settings.nBitrateKbps, m_settings.nSampleRate, 0, nullptr);
                for (long long f = 0; f < frames; ++f)
                    bytes += FrameBytes(m_settings.nBitrateKbps, m_settings.nSampleRate, f, nullptr);
            }
            std::vector<std::uint8_t> info = InfoFrame(m_settings, frames, bytes);
            Emit(info);
        }
    }
    if (m_settings.nWorkers == 1) {
        if (!ReadFrame()) {
            // By the time 1 is returned here, the remaining output has been emitted and the state
            // is Closed.
            FinishInput();
            return 1;
        }
        FeedSerial(m_vFrame.data());
        return 0;
    }
    // With several workers, one call reads up to a whole segment of input. A segment also needs
    // the analyser's delay in extra frames, so it may go out one or more calls later.
    for (int i = 0; i < kSegmentFrames; ++i) {
        if (!ReadFrame()) {
            FinishInput();
            return 1;
        }
        m_kept.push_back(m_vFrame);
    }
    DispatchReady(false);
    CollectFinished(false);
    return m_bFailed ? 1 : 0;
}

int CTernSession::ProcessTrack()
{
    if (m_state != State::Encoding)
        return 1;
    // ProcessFrame returns 1 both at the end of the input and on failure; m_bFailed tells the two
    // apart.
    while (ProcessFrame() == 0) { }
    return m_bFailed ? 1 : 0;
}

int CTernSession::CloseCoder()
{
    // Closing early treats the input read so far as the whole stream and completes it. After
    // ProcessTrack has run to the end, nothing is left to do and the result is 0.
    if (m_state == State::Encoding) {
        FinishInput();
        return m_bFailed ? 1 : 0;
    }
    return m_state == State::Closed ? 0 : 1;
}

int CTernSession::EndCoder()
{
    // Read before the state is reset, so the result tells whether there was a pass to end.
    // Segments still open are dropped without emitting their remaining frames.
    const bool running = m_state == State::Encoding || m_state == State::Closed;
    StopWorkers();
    m_serial.clear();
    m_kept.clear();
    m_state = State::Idle;
    return running ? 0 : 1;
}

} // namespace tern
