// One library instance's encoder: configuration, input, segments, workers and output, as the ten
// entry points drive it. Callbacks run only on the caller's thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "encoder_settings.h"
#include "segment_encoder.h"

namespace tern {

typedef std::int32_t (*InputCallback)(void* buffer, std::uint32_t length);
typedef std::int32_t (*OutputCallback)(void* data, std::uint32_t length);

struct InputDescription {
    InputCallback pfnInput = nullptr;
    std::int32_t nLength = -1;
    std::int32_t nBitsPerSample = 16;
    std::int32_t nSampleRate = 44100;
    std::int32_t nChannels = 2;
};

// Units with kernels in this library (analysis and coding): what getUnitStates may report.
UnitSet OfferedUnits();

class CTernSession {
public:
    explicit CTernSession(AnalyserFactory factory, UnitSet processorUnits);
    ~CTernSession();

    int InitializeWork();
    int SetConfigure(std::int32_t code, std::int32_t value, void* pointer);
    int DetectConfigure();
    int ProcessFrame();
    int ProcessTrack();
    int CloseCoder();
    int EndCoder();

    // Frames a stream of this many input samples per channel holds (without the Info frame).
    static long long StreamFrames(long long nSamples);

private:
    enum class State { Idle, Configuring, Encoding, Closed };
    struct Job;

    bool ReadFrame();
    void FeedSerial(const std::int16_t* frame);
    void DispatchReady(bool bEnded);
    void CollectFinished(bool bWait);
    void Emit(std::vector<std::uint8_t>& bytes);
    void FinishInput();
    void StopWorkers();
    void WorkerLoop();
    std::unique_ptr<CSegmentEncoder> NewSegment(long long nSegment) const;
    long long SegmentEnd(long long nSegment) const;

    AnalyserFactory m_factory;
    UnitSet m_processorUnits;
    State m_state = State::Idle;

    // Configuration.
    InputDescription m_input;
    bool m_bInputSet = false;
    OutputCallback m_pfnOutput = nullptr;
    ChannelMode m_mode = ChannelMode::Joint;
    int m_nBitrateKbps = 128;
    bool m_bPsycho = true;
    UnitSet m_allowed;
    int m_nWorkers = 1;
    bool m_bInfoFrame = true;

    // The pass.
    EncoderSettings m_settings;
    const CodingKernels* m_pKernels = nullptr;
    std::vector<std::int16_t> m_vFrame;
    long long m_nFramesRead = 0;
    long long m_nSamples = 0;
    long long m_nBytesLeft = -1;
    long long m_nStreamFrames = -1; // known once the input ended
    bool m_bInputEnded = false;
    bool m_bHeaderSent = false;
    bool m_bFailed = false;

    // One worker: the segments being fed, oldest first.
    std::deque<std::unique_ptr<CSegmentEncoder>> m_serial;
    long long m_nNextSegment = 0;
    long long m_nFed = 0; // input frames fed to the segments

    // N workers: input frames kept for segments still to be handed out, from m_nKeptFirst on.
    std::deque<std::vector<std::int16_t>> m_kept;
    long long m_nKeptFirst = 0;
    std::deque<std::shared_ptr<Job>> m_inFlight; // in stream order
    std::deque<std::shared_ptr<Job>> m_queue; // not started yet
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    bool m_bStopping = false;
};

} // namespace tern
