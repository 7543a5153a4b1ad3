#pragma once
#include <cstdint>

#include "platform/clock_source.h"

namespace ravelin::testing {

// A clock whose time advances by a fixed step on every read, so that spinning loops end and
// every interval is known exactly. The counter can run fast or slow against real time.
class FakeClockSource final : public IClockSource {
public:
    double m_dSeconds = 1.0;
    double m_dStepSeconds = 10e-6;
    double m_dCounterRate = 1.0;
    std::uint64_t m_qwFrequency = 1000000000ull;
    std::uint32_t m_dwMillisecondOffset = 0;

    std::uint64_t PerformanceCounter() override
    {
        Advance();
        return static_cast<std::uint64_t>(m_dSeconds * m_dCounterRate * static_cast<double>(m_qwFrequency));
    }
    std::uint64_t PerformanceFrequency() override { return m_qwFrequency; }
    std::uint32_t MultimediaMilliseconds() override
    {
        Advance();
        return m_dwMillisecondOffset + static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_dSeconds * 1000.0));
    }
    std::uint32_t TickMilliseconds() override { return MultimediaMilliseconds(); }
    std::int32_t ProcessClockTicks() override { return static_cast<std::int32_t>(MultimediaMilliseconds()); }

private:
    void Advance() { m_dSeconds += m_dStepSeconds; }
};

} // namespace ravelin::testing
