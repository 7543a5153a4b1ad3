/*
 * Runs the interval timer on a fake clock whose rate, frequency and step per reading the tests
 * choose, and at the end on the real clocks. The clock method, the counter frequency and the
 * calibrated flag are globals shared by timers, so a test sets what it needs before it measures.
 * Calibrate starts at the current method and moves on to the next when a method fails its check;
 * Start and Elapsed then read the clock of the method in force.
 */
#include "timing/interval_timer.h"

#include <gtest/gtest.h>

#include "support/fake_clock_source.h"
#include "support/saved_timer_globals.h"

namespace ravelin {
namespace {

using testing::FakeClockSource;

class IntervalTimerTest : public ::testing::Test {
protected:
    // Members are constructed before SetUp runs, so m_savedTimer exists before the method is
    // overwritten here.
    void SetUp() override { g_nTimerMethod = PerformanceCounter; }
    testing::SavedTimerGlobals m_savedTimer;
};

TEST_F(IntervalTimerTest, CalibrationKeepsAnAccurateCounterAndRejectsOneTenPercentFast)
{
    struct Case {
        double counterRate;
        int expectedMethod;
    };
    // A counter 4 percent fast is still accepted, one 10 percent off in either direction is not,
    // and calibration then settles on the next method.
    for (const Case c : { Case { 1.0, PerformanceCounter }, Case { 1.04, PerformanceCounter },
             Case { 1.10, MultimediaTimer }, Case { 0.90, MultimediaTimer } }) {
        FakeClockSource clocks;
        clocks.m_dCounterRate = c.counterRate;
        // Calibration starts from the method in force, so the one the previous round settled on
        // must not carry over.
        g_nTimerMethod = PerformanceCounter;
        CIntervalTimer timer(clocks);
        timer.Calibrate();
        EXPECT_EQ(timer.GetMethod(), c.expectedMethod) << "counter rate " << c.counterRate;
        EXPECT_EQ(g_bTimerCalibrated, 1);
    }
}

TEST_F(IntervalTimerTest, CalibrationRejectsAMissingCounter)
{
    FakeClockSource clocks;
    // A frequency of 0 stands for a machine without the counter.
    clocks.m_qwFrequency = 0;
    CIntervalTimer timer(clocks);
    timer.Calibrate();
    EXPECT_EQ(timer.GetMethod(), MultimediaTimer);
}

TEST_F(IntervalTimerTest, CalibrationRejectsACounterTooCoarseForOneReading)
{
    // Reads 2.5 ms apart: a reading right after Start lies outside the 0.1 ms the counter allows,
    // and also outside the 1 ms the millisecond clocks allow, so only the process clock is left.
    FakeClockSource clocks;
    clocks.m_dStepSeconds = 2.5e-3;
    CIntervalTimer timer(clocks);
    timer.Calibrate();
    EXPECT_EQ(timer.GetMethod(), ProcessClock);
}

TEST_F(IntervalTimerTest, CalibrationStartsFromTheCurrentMethod)
{
    FakeClockSource clocks;
    // The fake counter would pass, yet calibration does not go back to the methods before
    // TickCount.
    g_nTimerMethod = TickCount;
    CIntervalTimer timer(clocks);
    timer.Calibrate();
    EXPECT_EQ(timer.GetMethod(), TickCount);
}

TEST_F(IntervalTimerTest, ATimerConstructedAfterCalibrationLeavesTheMethod)
{
    FakeClockSource clocks;
    clocks.m_qwFrequency = 0; // would fail method 0 if it calibrated again
    g_nTimerMethod = PerformanceCounter;
    ASSERT_EQ(g_bTimerCalibrated, 1); // the shared timer calibrated during static initialisation
    CIntervalTimer timer(clocks);
    EXPECT_EQ(g_nTimerMethod, PerformanceCounter);
}

TEST_F(IntervalTimerTest, ElapsedTwiceMeasuresFromTheSameStart)
{
    for (int method : { PerformanceCounter, MultimediaTimer, TickCount, ProcessClock }) {
        FakeClockSource clocks;
        clocks.m_dStepSeconds = 0.25e-3;
        // Calibrate is not called here, so the frequency has to be set by hand to fit the fake
        // counter.
        g_qpcFrequency = clocks.m_qwFrequency;
        g_nTimerMethod = method;
        CIntervalTimer timer(clocks);
        timer.Start();
        clocks.m_dSeconds += 0.5;
        const double first = timer.Elapsed();
        clocks.m_dSeconds += 0.25;
        // 0.5 s and then 0.25 s more must read as 0.75 s; a timer that started afresh at the first
        // Elapsed would give 0.25 s.
        const double second = timer.Elapsed();
        EXPECT_NEAR(first, 0.5, 0.002) << "method " << method;
        EXPECT_NEAR(second, 0.75, 0.002) << "method " << method;
    }
}

TEST_F(IntervalTimerTest, MillisecondClockWrapGivesASmallPositiveInterval)
{
    FakeClockSource clocks;
    clocks.m_dSeconds = 0.0;
    clocks.m_dStepSeconds = 0.25e-3;
    clocks.m_dwMillisecondOffset = 0xFFFFFFF0u; // 16 ms before the wrap
    g_nTimerMethod = MultimediaTimer;
    CIntervalTimer timer(clocks);
    timer.Start();
    // The millisecond count passes 2^32 and ends near 24. In unsigned 32-bit arithmetic 24 - (2^32
    // - 16) is 40, the true interval.
    clocks.m_dSeconds += 0.040; // across the wrap
    EXPECT_NEAR(timer.Elapsed(), 0.040, 0.002);
}

TEST_F(IntervalTimerTest, MethodOutsideTheRangeReadsNoClock)
{
    FakeClockSource clocks;
    CIntervalTimer timer(clocks);
    for (int method : { -1, 4, 99 }) {
        timer.SetMethod(method);
        const double before = clocks.m_dSeconds;
        timer.Start();
        EXPECT_EQ(timer.Elapsed(), 2147483647.0);
        // The fake clock moves on when it is read, so an unchanged time means that nobody read it.
        EXPECT_EQ(clocks.m_dSeconds, before) << "a clock was read under method " << method;
    }
}

TEST_F(IntervalTimerTest, RealClocksMeasureASleep)
{
    // Every method on the real clocks: a 50 ms sleep reads as at least 40 ms (no upper bound:
    // a loaded machine may sleep longer).
    for (int method : { PerformanceCounter, MultimediaTimer, TickCount, ProcessClock }) {
        g_qpcFrequency = SystemClockSource().PerformanceFrequency();
        g_nTimerMethod = method;
        CIntervalTimer timer;
        timer.Start();
        SleepMilliseconds(50);
        // Holds for ProcessClock too, which must therefore count the time spent asleep.
        EXPECT_GE(timer.Elapsed(), 0.040) << "method " << method;
    }
}

} // namespace
} // namespace ravelin
