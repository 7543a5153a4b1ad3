#include "bench/bench_run_controller.h"

#include <gtest/gtest.h>

#include <atomic>

#include "bench/recording_notify.h"
#include "support/fake_clock_source.h"

namespace ravelin {
namespace {

// A worker that records what it was given, then waits for the test's word to post the
// finished notice as the runner ends.
struct ScriptedRun {
    std::vector<TestCondition> seen;
    int stopSeenAtStart = -1;
    std::atomic<bool> release { false };
    std::atomic<bool> posted { false };

    BenchStarter Starter()
    {
        return [this](const BenchRunContext& context) {
            seen = context.conditions;
            stopSeenAtStart = context.stopSignal.Wait(0) ? 1 : 0;
            return std::thread([this, &context] {
                while (!release.load())
                    std::this_thread::yield();
                context.notify.PostValue(kNotifyRunFinished, 0);
                posted = true;
            });
        };
    }
};

TEST(BenchRunController, OneRunAtATimeFromBeginToItsFinishedNotice)
{
    CEncoderLib lib;
    testing::RecordingNotify notify;
    ScriptedRun script;
    CBenchRunController run(lib, notify, script.Starter());

    ASSERT_TRUE(run.IsIdle());
    ASSERT_TRUE(run.TryBegin());
    EXPECT_FALSE(run.TryBegin());
    EXPECT_FALSE(run.IsIdle());
    run.Cancel();
    EXPECT_TRUE(run.IsIdle());
    EXPECT_FALSE(run.IsRunActive());

    // A stop asked for before the run does not reach it.
    EXPECT_TRUE(run.RequestStop());
    ASSERT_TRUE(run.TryBegin());
    TestCondition condition;
    condition.nCpuCount = 3;
    run.Start({ condition, condition });
    EXPECT_EQ(script.stopSeenAtStart, 0);
    EXPECT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(run.Conditions().size(), 2u);
    EXPECT_TRUE(run.IsRunActive());
    EXPECT_FALSE(run.WaitIdle(10));

    // Stop pressed twice signals once.
    EXPECT_TRUE(run.RequestStop());
    EXPECT_FALSE(run.RequestStop());

    script.release = true;
    while (!script.posted.load())
        std::this_thread::yield();
    EXPECT_EQ(notify.WithCode(kNotifyRunFinished).size(), 1u);
    EXPECT_FALSE(run.IsIdle()); // the lock comes back only with the handled notice
    run.OnRunFinished();
    EXPECT_FALSE(run.IsRunActive());
    EXPECT_TRUE(run.IsIdle());
    EXPECT_TRUE(run.TryBegin());
    run.Cancel();
}

// After a stop request the worker is taken to be inside a library call that does not return once
// five seconds pass without a notice from it; any notice starts the five seconds again.
TEST(BenchRunController, AStopWithoutNoticesFiveSecondsLongMeansTheLibraryDoesNotReturn)
{
    CEncoderLib lib;
    testing::RecordingNotify notify;
    testing::FakeClockSource clock;
    clock.m_dStepSeconds = 0.0;
    ScriptedRun script;
    CBenchRunController run(lib, notify, script.Starter(), clock);
    ASSERT_TRUE(run.TryBegin());
    run.Start({ TestCondition {} });

    clock.m_dSeconds += 60.0;
    EXPECT_FALSE(run.IsLibraryNotReturning()) << "no stop asked for: a long run is no stuck call";
    run.RequestStop();
    clock.m_dSeconds += 4.9;
    EXPECT_FALSE(run.IsLibraryNotReturning());
    run.OnNotice();
    clock.m_dSeconds += 4.9;
    EXPECT_FALSE(run.IsLibraryNotReturning()) << "a notice shows the worker came back";
    run.RequestStop();
    clock.m_dSeconds += 0.2;
    EXPECT_TRUE(run.IsLibraryNotReturning()) << "a second request is no sign of the worker";

    script.release = true;
    while (!script.posted.load())
        std::this_thread::yield();
    run.OnRunFinished();
    EXPECT_FALSE(run.IsLibraryNotReturning());
    // The next run starts without the last one's stop.
    ASSERT_TRUE(run.TryBegin());
    script.release = false;
    script.posted = false;
    run.Start({ TestCondition {} });
    clock.m_dSeconds += 10.0;
    EXPECT_FALSE(run.IsLibraryNotReturning());
    script.release = true;
    while (!script.posted.load())
        std::this_thread::yield();
    run.OnRunFinished();
}

} // namespace
} // namespace ravelin
