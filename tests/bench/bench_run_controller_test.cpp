#include "bench/bench_run_controller.h"

#include <gtest/gtest.h>

#include <atomic>

#include "bench/recording_notify.h"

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

} // namespace
} // namespace ravelin
