#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "membench/adaptive_timing.h"
#include "support/saved_timer_globals.h"

namespace ravelin {
namespace {

// A clock in whole nanoseconds: every read moves it by m_qwReadStepNs, and the test's work
// moves it by the time the work would take.
class ScriptedClock final : public IClockSource {
public:
    std::uint64_t m_qwNowNs = 5000000000ull;
    std::uint64_t m_qwReadStepNs = 100;
    std::uint64_t m_qwTickNs = 1; // resolution of the millisecond readings, in ns

    std::uint64_t PerformanceCounter() override { return Read(); }
    std::uint64_t PerformanceFrequency() override { return 1000000000ull; }
    std::uint32_t MultimediaMilliseconds() override { return Milliseconds(); }
    std::uint32_t TickMilliseconds() override { return Milliseconds(); }
    std::int32_t ProcessClockTicks() override { return static_cast<std::int32_t>(Milliseconds()); }

private:
    std::uint64_t Read()
    {
        m_qwNowNs += m_qwReadStepNs;
        return m_qwNowNs;
    }
    std::uint32_t Milliseconds()
    {
        const std::uint64_t ticked = Read() / m_qwTickNs * m_qwTickNs;
        return static_cast<std::uint32_t>(ticked / 1000000ull);
    }
};

class AdaptiveTimingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_bTimerCalibrated = 1;
        g_qpcFrequency = 1000000000ull;
        UseMethod(PerformanceCounter);
    }
    void UseMethod(int method) { g_nTimerMethod = method; }

    testing::SavedTimerGlobals m_savedTimer;
    ScriptedClock m_clock;
};

TEST_F(AdaptiveTimingTest, TargetIsHundredResolutionsBetweenAHundredAndThreeHundredMilliseconds)
{
    struct Case {
        const char* name;
        int method;
        std::uint64_t readStepNs;
        std::uint64_t tickNs;
        double target;
    };
    const Case cases[] = {
        { "1 ms multimedia timer", MultimediaTimer, 1000, 1000000, 0.1 },
        { "15.625 ms kernel tick", TickCount, 1000, 15625000, 0.3 },
        { "sub-microsecond counter", PerformanceCounter, 100, 1, 0.1 },
        { "2 ms tick", TickCount, 1000, 2000000, 0.2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseMethod(c.method);
        m_clock.m_qwReadStepNs = c.readStepNs;
        m_clock.m_qwTickNs = c.tickNs;
        CIntervalTimer timer(m_clock);
        const CAdaptiveTiming timing(timer);
        EXPECT_NEAR(timing.Target(), c.target, 1e-9);
        EXPECT_GT(timing.Resolution(), 0.0);
    }
}

TEST_F(AdaptiveTimingTest, WarmUpIsRepeatedThenRepetitionsGrowTowardsTheTarget)
{
    struct Case {
        const char* name;
        std::uint64_t workNsPerRep;
        std::vector<std::uint64_t> passes; // reps of the first passes, warm-up first
        bool allPasses;
    };
    const Case cases[] = {
        // 1 ms per rep: (0.1 / 0.001) x 1 x 1.1 = 110 reps, 0.11 s passes the target.
        { "grows by the ratio", 1000000, { 1, 1, 110 }, true },
        // 80 ms: 1.375 truncates to 1, so one more.
        { "at least one more", 80000000, { 1, 1, 2 }, true },
        // 200 ms: the first counted pass already passes.
        { "first pass long enough", 200000000, { 1, 1 }, true },
        // 40 ns per rep stays under the 100 ns resolution until 4 reps, then grows by the ratio.
        { "doubles while under the resolution", 40, { 1, 1, 2, 4 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIntervalTimer timer(m_clock);
        CAdaptiveTiming timing(timer);
        std::vector<std::uint64_t> passes;
        const bool finished = timing.Run([&](std::uint64_t reps) {
            passes.push_back(reps);
            m_clock.m_qwNowNs += reps * c.workNsPerRep;
        });
        ASSERT_TRUE(finished);
        ASSERT_GE(passes.size(), c.passes.size());
        EXPECT_EQ(std::vector<std::uint64_t>(passes.begin(), passes.begin() + c.passes.size()), c.passes);
        if (c.allPasses)
            EXPECT_EQ(passes.size(), c.passes.size());
        else
            EXPECT_GT(passes.back(), 1000000u);
        EXPECT_EQ(timing.Repetitions(), passes.back());
        EXPECT_GT(timing.Seconds(), timing.Target());
        EXPECT_NEAR(timing.Seconds(), static_cast<double>(passes.back() * c.workNsPerRep) * 1e-9, 1e-9);
    }
}

TEST_F(AdaptiveTimingTest, GivesUpPastABillionRepetitions)
{
    // A timer that never shows the work: every pass reads as zero.
    CIntervalTimer timer(m_clock);
    CAdaptiveTiming timing(timer);
    std::vector<std::uint64_t> passes;
    EXPECT_FALSE(timing.Run([&](std::uint64_t reps) { passes.push_back(reps); }));
    ASSERT_EQ(passes.size(), 31u); // the warm-up, then 2^0 to 2^29
    EXPECT_EQ(passes[0], 1u);
    EXPECT_EQ(passes[1], 1u);
    EXPECT_EQ(passes.back(), 536870912u); // 2^29; the next, 2^30, is past the limit
}

TEST_F(AdaptiveTimingTest, NextRepetitionsNeverOverflowsOnAVeryShortPass)
{
    CIntervalTimer timer(m_clock);
    const CAdaptiveTiming timing(timer);
    EXPECT_GT(timing.NextRepetitions(900000000ull, timing.Resolution() * 1.5), CAdaptiveTiming::kRepetitionLimit);
    EXPECT_EQ(timing.NextRepetitions(1000, timing.Resolution()), 2000u);
}

TEST_F(AdaptiveTimingTest, AGrownCountThatTruncatesToTheLimitGoesOn)
{
    CIntervalTimer timer(m_clock);
    const CAdaptiveTiming timing(timer);
    const std::uint64_t reps = 500000000ull;
    // The pass time for which (target / t) x reps x 1.1 comes out at the given count.
    const auto passFor = [&](double grown) { return timing.Target() * static_cast<double>(reps) * 1.1 / grown; };
    struct Case {
        double grown;
        bool bGivesUp;
    };
    const Case cases[] = {
        { 999999999.5, false },
        { 1000000000.5, false }, // truncates to exactly 1,000,000,000, which does not exceed it
        { 1000000001.5, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grown);
        const std::uint64_t next = timing.NextRepetitions(reps, passFor(c.grown));
        if (c.bGivesUp)
            EXPECT_GT(next, CAdaptiveTiming::kRepetitionLimit);
        else
            EXPECT_EQ(next, static_cast<std::uint64_t>(c.grown));
    }
}

} // namespace
} // namespace ravelin
