#pragma once
#include <cstdint>

#include "platform/clock_source.h"

namespace ravelin {

// The clock every interval timer reads; one process-wide choice.
enum TimerMethod : int {
    PerformanceCounter = 0,
    MultimediaTimer = 1,
    TickCount = 2,
    ProcessClock = 3,
};

// Process-wide timer state. Written during static initialisation and start-up only, before
// any worker thread exists; read-only afterwards.
extern int g_nTimerMethod;
extern int g_bTimerCalibrated;
extern std::uint64_t g_qpcFrequency;

// Measures elapsed seconds with the process-wide method: Start, then Elapsed as often as wanted.
class CIntervalTimer {
public:
    explicit CIntervalTimer(IClockSource& clocks = SystemClockSource());
    ~CIntervalTimer();
    CIntervalTimer(const CIntervalTimer&) = delete;
    CIntervalTimer& operator=(const CIntervalTimer&) = delete;

    void Start();
    double Elapsed();
    // Chooses g_nTimerMethod: from the current method towards the coarser ones, the first
    // that passes its plausibility test.
    void Calibrate();
    int GetMethod() const;
    void SetMethod(int method);

private:
    // Waits for the next tick of a millisecond clock and returns the reading after it.
    template <typename Read> static auto ReadAfterTick(Read read);
    bool TestPerformanceCounter();
    bool TestMillisecondClock();

    IClockSource& m_clocks;
    std::uint64_t m_qwCounterStart = 0;
    std::uint64_t m_qwCounterStop = 0;
    std::uint32_t m_dwMultimediaStart = 0;
    std::uint32_t m_dwMultimediaStop = 0;
    std::uint32_t m_dwTickStart = 0;
    std::uint32_t m_dwTickStop = 0;
    std::int32_t m_nClockStart = 0;
    std::int32_t m_nClockStop = 0;
    // Linux has no global timer period, so there are no period capabilities to keep and no
    // request to make.
};

// The process-wide timer, constructed (and calibrated) during static initialisation. The sound
// source measures its input time with it.
extern CIntervalTimer g_sharedTimer;

} // namespace ravelin
