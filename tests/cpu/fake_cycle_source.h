#pragma once
#include <cstdint>
#include <vector>

#include "platform/cycle_source.h"
#include "support/fake_clock_source.h"

namespace ravelin::testing {

// Counts and loops that advance a fake clock: the counter runs at m_dCounterHz, an XOR at
// 1 / m_dCoreHz seconds, and every loop pass costs m_dPassOverhead more. Records what was run.
class FakeCycleSource final : public ICycleSource {
public:
    explicit FakeCycleSource(FakeClockSource& clock)
        : m_clock(clock)
    {
    }

    double m_dCounterHz = 2.0e9;
    std::uint64_t m_qwCounterBase = 0;
    double m_dCoreHz = 1.0e9;
    double m_dPassOverhead = 0.0; // seconds per outer pass, in both loops
    double m_dEmptyPassOverhead = -1.0; // when 0 or more, the empty loop's own cost per pass

    std::vector<double> m_counterReadTimes;
    std::vector<std::uint32_t> m_xorPasses;
    std::vector<std::uint32_t> m_emptyPasses;

    std::uint64_t ReadTimeStampCounter() override
    {
        m_counterReadTimes.push_back(m_clock.m_dSeconds);
        return m_qwCounterBase + static_cast<std::uint64_t>(m_clock.m_dSeconds * m_dCounterHz);
    }
    void RunXorChain(std::uint32_t passes) override
    {
        m_xorPasses.push_back(passes);
        m_clock.m_dSeconds += passes * (kXorInnerIterations * double(kXorsPerIteration) / m_dCoreHz + m_dPassOverhead);
    }
    void RunEmptyLoop(std::uint32_t passes) override
    {
        m_emptyPasses.push_back(passes);
        m_clock.m_dSeconds += passes * (m_dEmptyPassOverhead >= 0.0 ? m_dEmptyPassOverhead : m_dPassOverhead);
    }

private:
    FakeClockSource& m_clock;
};

} // namespace ravelin::testing
