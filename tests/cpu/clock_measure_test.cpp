#include "cpu/clock_measure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "cpu/fake_cycle_source.h"
#include "support/fake_clock_source.h"
#include "support/saved_timer_globals.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

using ::testing::ElementsAre;
using testing::FakeClockSource;
using testing::FakeCycleSource;

// Every read of the fake clock advances it by one step, so with the counter method the timer's
// resolution (and the cost of one reading) is exactly that step.
class MeasureClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_bTimerCalibrated = 1;
        UseTimer(PerformanceCounter, 1e-3);
    }
    void UseTimer(int method, double stepSeconds)
    {
        g_nTimerMethod = method;
        g_qpcFrequency = m_clock.m_qwFrequency;
        m_clock.m_dStepSeconds = stepSeconds;
    }
    // Seconds one timed pass of the XOR loop takes on the fake.
    double PassSeconds() const { return kXorInnerIterations * double(kXorsPerIteration) / m_cycles.m_dCoreHz; }

    testing::SavedTimerGlobals m_savedTimer;
    FakeClockSource m_clock;
    FakeCycleSource m_cycles { m_clock };
};

TEST_F(MeasureClockTest, CounterMethodTimesTheClampedIntervalAndDividesTheCount)
{
    struct Case {
        const char* pszName;
        int nMethod;
        double dStep;
        double dInterval;
    };
    const Case cases[] = {
        { "1 ms tick", MultimediaTimer, 10e-6, 1.0 },
        { "0.1 ms counter", PerformanceCounter, 1e-4, 0.5 },
        { "10 ms counter", PerformanceCounter, 1e-2, 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_cycles.m_counterReadTimes.clear();
        UseTimer(c.nMethod, c.dStep);
        const float mhz = MeasureClock(1, m_clock, m_cycles);
        ASSERT_EQ(m_cycles.m_counterReadTimes.size(), 2u);
        const double interval = m_cycles.m_counterReadTimes[1] - m_cycles.m_counterReadTimes[0];
        EXPECT_NEAR(interval, c.dInterval, c.dInterval * 0.002 + c.dStep);
        EXPECT_NEAR(mhz, 2000.0, 2.0);
        EXPECT_TRUE(m_cycles.m_xorPasses.empty());
    }
}

TEST_F(MeasureClockTest, CounterDifferenceIsUnsignedSixtyFourBit)
{
    // A counter that wraps during the interval.
    m_cycles.m_qwCounterBase = std::numeric_limits<std::uint64_t>::max() - 1000000000ull;
    EXPECT_NEAR(MeasureClock(1, m_clock, m_cycles), 2000.0, 2.0);

    // A difference of 2^63 and more stays positive: 2e19 counts per second for about 0.5 s.
    m_clock.m_dSeconds = 0.0;
    m_cycles.m_qwCounterBase = 0;
    m_cycles.m_dCounterHz = 2.0e19;
    UseTimer(PerformanceCounter, 1e-4);
    EXPECT_NEAR(MeasureClock(1, m_clock, m_cycles), 2.0e13, 2.0e10);
}

TEST_F(MeasureClockTest, LoopDoublesShortPassesThenAimsAt110PercentOfTheTarget)
{
    // 30 us of XORs and 1 us of loop per pass against a 1 ms timer: 10 and 20 passes last at most
    // one tick, 40 passes 1.24 ms.
    m_cycles.m_dCoreHz = 2500000.0 / 30e-6;
    m_cycles.m_dPassOverhead = 1e-6;
    const float mhz = MeasureClock(0, m_clock, m_cycles);
    // The first pass is the warm-up; 1.0 s / 1.24 ms x 40 x 1.1 = 35483.9.
    EXPECT_THAT(m_cycles.m_xorPasses, ElementsAre(10u, 10u, 20u, 40u, 35483u));
    EXPECT_THAT(m_cycles.m_emptyPasses, ElementsAre(35483u, 35483u));
    // The empty loop's cost is taken off: each XOR counts as one clock.
    EXPECT_NEAR(mhz, m_cycles.m_dCoreHz / 1e6, m_cycles.m_dCoreHz / 1e6 * 1e-4);
}

TEST_F(MeasureClockTest, LoopPassOfExactlyOneTickStillDoubles)
{
    // A 1 ms tick: 10 passes of 0.15 ms read as one tick, 20 passes as three.
    UseTimer(MultimediaTimer, 10e-6);
    m_cycles.m_dCoreHz = 2500000.0 / 0.15e-3;
    MeasureClock(0, m_clock, m_cycles);
    // 1.0 s / 3 ms x 20 x 1.1 = 7333.3.
    EXPECT_THAT(m_cycles.m_xorPasses, ElementsAre(10u, 10u, 20u, 7333u));
}

TEST_F(MeasureClockTest, LoopTargetDependsOnTheTimerResolution)
{
    struct Case {
        double dStep;
        double dTarget;
    };
    // 1 ms and 0.1 ms time 1.0 s, 10 ms times 3.0 s.
    const Case cases[] = { { 1e-3, 1.0 }, { 1e-4, 1.0 }, { 1e-2, 3.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dStep);
        m_cycles.m_xorPasses.clear();
        m_cycles.m_emptyPasses.clear();
        m_cycles.m_dCoreHz = 1.0e9; // 2.5 ms per pass
        UseTimer(PerformanceCounter, c.dStep);
        const float mhz = MeasureClock(0, m_clock, m_cycles);
        ASSERT_GE(m_cycles.m_xorPasses.size(), 3u);
        const auto last = m_cycles.m_xorPasses.end() - 1;
        EXPECT_GT(*last * PassSeconds(), c.dTarget);
        EXPECT_LE(*(last - 1) * PassSeconds(), c.dTarget);
        EXPECT_LT(*last * PassSeconds(), c.dTarget * 1.2);
        EXPECT_NEAR(mhz, 1000.0, 0.1);
    }
}

TEST_F(MeasureClockTest, WarmUpPassNeverCountsEvenWhenItExceedsTheTarget)
{
    m_cycles.m_dCoreHz = 2500000.0 / 0.2; // 10 passes take 2 s, past the 1 s target
    const float mhz = MeasureClock(0, m_clock, m_cycles);
    EXPECT_THAT(m_cycles.m_xorPasses, ElementsAre(10u, 10u));
    EXPECT_THAT(m_cycles.m_emptyPasses, ElementsAre(10u, 10u));
    EXPECT_NEAR(mhz, 12.5, 0.01);
}

TEST_F(MeasureClockTest, LoopGivesUpPastOneBillionPassesWithExactlyZero)
{
    m_cycles.m_dCoreHz = 1e30; // no pass ever outlasts a tick
    EXPECT_EQ(MeasureClock(0, m_clock, m_cycles), 0.0f);
    // Warm-up, then 10 x 2^0 ... 10 x 2^26; the next count, 1342177280, gives up.
    ASSERT_EQ(m_cycles.m_xorPasses.size(), 28u);
    EXPECT_EQ(m_cycles.m_xorPasses.back(), 671088640u);
    EXPECT_TRUE(m_cycles.m_emptyPasses.empty());
}

TEST_F(MeasureClockTest, EmptyLoopNoFasterThanTheTimedOneGivesZero)
{
    m_cycles.m_dCoreHz = 1.0e9;
    m_cycles.m_dEmptyPassOverhead = 1.0;
    EXPECT_EQ(MeasureClock(0, m_clock, m_cycles), 0.0f);
}

} // namespace
} // namespace ravelin
