/*
 * Measures elapsed seconds with one of four clocks, chosen once for the whole process. The first
 * timer constructed calibrates: it tests the current clock and falls back to a coarser one on
 * failure. Start and Elapsed both branch on the shared method, so a change of method between them
 * would compare against a start that the new clock never took.
 */
#include "timing/interval_timer.h"

namespace ravelin {

int g_nTimerMethod = 0;
int g_bTimerCalibrated = 0;
std::uint64_t g_qpcFrequency = 0;

CIntervalTimer::CIntervalTimer(IClockSource& clocks)
    : m_clocks(clocks)
{
    if (g_bTimerCalibrated == 0)
        Calibrate();
}

CIntervalTimer::~CIntervalTimer() = default;

template <typename Read> auto CIntervalTimer::ReadAfterTick(Read read)
{
    // Starting right on a tick keeps the part of a tick already gone out of the measurement.
    const auto first = read();
    while (read() == first) { }
    return read();
}

void CIntervalTimer::Start()
{
    switch (g_nTimerMethod) {
    case PerformanceCounter:
        m_qwCounterStart = m_clocks.PerformanceCounter();
        break;
    case MultimediaTimer:
        m_dwMultimediaStart = ReadAfterTick([this] { return m_clocks.MultimediaMilliseconds(); });
        break;
    case TickCount:
        m_dwTickStart = ReadAfterTick([this] { return m_clocks.TickMilliseconds(); });
        break;
    case ProcessClock:
        m_nClockStart = ReadAfterTick([this] { return m_clocks.ProcessClockTicks(); });
        break;
    default:
        break;
    }
}

double CIntervalTimer::Elapsed()
{
    switch (g_nTimerMethod) {
    case PerformanceCounter:
        m_qwCounterStop = m_clocks.PerformanceCounter();
        return static_cast<double>(m_qwCounterStop - m_qwCounterStart) / static_cast<double>(g_qpcFrequency);
    case MultimediaTimer:
        m_dwMultimediaStop = m_clocks.MultimediaMilliseconds();
        // The unsigned 32-bit difference survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is
        // 0x20, or 0.032 seconds.
        return static_cast<std::uint32_t>(m_dwMultimediaStop - m_dwMultimediaStart) * 0.001;
    case TickCount:
        m_dwTickStop = m_clocks.TickMilliseconds();
        return static_cast<std::uint32_t>(m_dwTickStop - m_dwTickStart) * 0.001;
    case ProcessClock:
        m_nClockStop = m_clocks.ProcessClockTicks();
        // Signed difference: wraps like the run-time clock's 32-bit value.
        return static_cast<std::int32_t>(
                   static_cast<std::uint32_t>(m_nClockStop) - static_cast<std::uint32_t>(m_nClockStart))
            * 0.001;
    default:
        return 2147483647.0;
    }
}

// Needs g_nTimerMethod to be PerformanceCounter on entry, since Start and Elapsed follow it. Also
// fills in g_qpcFrequency, by which Elapsed divides.
bool CIntervalTimer::TestPerformanceCounter()
{
    g_qpcFrequency = m_clocks.PerformanceFrequency();
    if (g_qpcFrequency == 0)
        return false;
    m_qwCounterStart = m_clocks.PerformanceCounter();
    if (m_qwCounterStart == 0)
        return false;

    Start();
    const double a = Elapsed();
    if (a < 0 || a > 0.0001)
        return false;
    const double b = Elapsed();
    if (b < a)
        return false;

    // 100 ms of the millisecond clock must read as 100 ms +- 5 % on the counter.
    Start();
    // Each clock has its own start field, so starting this one keeps the counter's start. The wait
    // for a tick falls inside the counter's span, within the 5 ms of tolerance.
    g_nTimerMethod = MultimediaTimer;
    Start();
    while (Elapsed() < 0.1) { }
    g_nTimerMethod = PerformanceCounter;
    const double c = Elapsed();
    return c >= 0.095 && c <= 0.105;
}

bool CIntervalTimer::TestMillisecondClock()
{
    Start();
    // One tick since Start passes, two fail.
    const double a = Elapsed();
    if (a < 0 || a > 0.001)
        return false;
    const double b = Elapsed();
    return b >= a;
}

// Each test sees the method the one before left, so failures move down step by step. ProcessClock
// is the last resort and is taken untested.
void CIntervalTimer::Calibrate()
{
    if (g_nTimerMethod == PerformanceCounter && !TestPerformanceCounter())
        g_nTimerMethod = MultimediaTimer;
    if (g_nTimerMethod == MultimediaTimer && !TestMillisecondClock())
        g_nTimerMethod = TickCount;
    if (g_nTimerMethod == TickCount && !TestMillisecondClock())
        g_nTimerMethod = ProcessClock;
    g_bTimerCalibrated = 1;
}

int CIntervalTimer::GetMethod() const
{
    return g_nTimerMethod;
}

void CIntervalTimer::SetMethod(int method)
{
    g_nTimerMethod = method;
}

CIntervalTimer g_sharedTimer;

} // namespace ravelin
