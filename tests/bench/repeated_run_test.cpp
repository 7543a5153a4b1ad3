/*
 * Drives the single-pass runner and the repeating runner built on it against fake encoder
 * libraries and a clock that moves a fixed step per reading, so each speed can be worked out by
 * hand. The fixture binds a library, changes the clock's step between samples through the sample
 * callback, and records notices and pauses. The tests then compare the returned results with the
 * notices sent: the median line, the captions, the pauses, and what remains after a stop or a
 * refusal. A stop is asked for by releasing a semaphore from inside a notice.
 */
#include "bench/repeated_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "bench/recording_notify.h"
#include "bench/sound_source.h"
#include "support/fake_clock_source.h"
#include "support/fake_encoders.h"
#include "support/saved_timer_globals.h"
#include "text/format_text.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

using testing::RecordingNotify;
using Kind = RecordingNotify::Kind;

// A fake clock that advances 1/n s on every reading makes a one-second chunk of callback
// input n blocks of 4608 bytes over n + 1 readings: speed n^2 x 4608 / (n + 1) bytes per second.
// Each sample's speed is chosen by the step its clock runs at.
double RealTimeMultiple(int stepsPerSecond)
{
    // The n blocks take (n + 1) / n seconds, which is where the square of n comes from. In
    // multiples of real time, 128 steps give about 3.32, 64 give 1.65 and 32 give 0.81.
    const double n = stepsPerSecond;
    return n * n * 4608.0 / (n + 1.0) / 176400.0;
}

// Writes two decimals whatever the value, as SpeedText does only above real time. The medians
// expected through this helper therefore have to stay above 1, as 3.32, 2.48, 2.06 and 1.65 do.
std::string Line(double realTimeMultiple, const char* tail = " / PSY No / UNIT MMX SSE SSE2")
{
    return "\r\n[RESULT] " + FormatText(" %.2fx ", realTimeMultiple) + tail;
}

// One flag switches MMX, SSE and SSE2 together, so Condition(1) ends its line in "UNIT MMX SSE
// SSE2", while Condition(0, 2) allows no unit and shows only "CPU[2]".
TestCondition Condition(int mmx, int cpus = 1, int loop = 0)
{
    TestCondition c;
    c.bMMX = mmx;
    c.bSSE = mmx;
    c.bSSE2 = mmx;
    c.nCpuCount = static_cast<std::uint32_t>(cpus);
    c.bLoopMode = loop;
    return c;
}

class RepeatedRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nTimerMethod = PerformanceCounter;
        // The global frequency has to be that of the fake clock, or its ticks would not convert to
        // the seconds the expected speeds rest on.
        g_qpcFrequency = m_clock.m_qwFrequency;
        SetStepsPerSecond(128);
    }
    void TearDown() override { m_lib.Free(); }

    void SetStepsPerSecond(int steps) { m_clock.m_dStepSeconds = 1.0 / steps; }

    // Returns nothing because ASSERT_NE and FAIL can be used only in functions that return void.
    void Bind(const char* name)
    {
        ASSERT_NE(std::getenv("FAKE_ENCODER_DIR"), nullptr);
        if (m_lib.Load(testing::FakeEncoderPath(std::string(name) + ".so")) != 0)
            FAIL() << name << " does not bind";
    }

    // Runs with repeat samples per condition; after the k-th sample of the run the clock runs at
    // stepsAfterSample[k] steps per second.
    std::vector<ConditionResult> Run(
        const std::vector<TestCondition>& conditions, int repeat, const std::vector<int>& stepsAfterSample = {})
    {
        m_conditions = conditions;
        std::size_t samples = 0;
        BenchRunContext context { m_lib, m_conditions, m_stop, m_notify, m_clock,
            [&](const TestCondition&, const BenchSample&) {
                // The count runs on across conditions. With { 64, 32 } the first sample keeps the
                // 128 from SetUp, the second runs at 64 and the third at 32; once the list is used
                // up, the clock stays at its last step.
                if (samples < stepsAfterSample.size())
                    SetStepsPerSecond(stepsAfterSample[samples]);
                ++samples;
            } };
        RepeatSettings settings;
        settings.nRepeat = repeat;
        // Notes the length of each pause instead of sleeping, so the tests take no real time and
        // can check where pauses fall.
        settings.pause = [this](unsigned milliseconds) { m_pauses.push_back(milliseconds); };
        return RunRepeatedBenchmark(context, settings);
    }

    std::vector<std::string> ResultLines() const
    {
        std::vector<std::string> lines;
        for (const auto& notice : m_notify.WithCode(kNotifyResultLine)) {
            // EXPECT rather than ASSERT, since a function that returns a value cannot hold a fatal
            // assertion.
            EXPECT_EQ(notice.kind, Kind::SendText);
            lines.push_back(notice.text.value_or("(none)"));
        }
        return lines;
    }

    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        // A caption without text is kept as "(none)", so it still takes its place in the expected
        // order.
        for (const auto& notice : m_notify.WithCode(kNotifyCaption))
            captions.push_back(notice.text.value_or("(none)"));
        return captions;
    }

    // Declaration order matters here: members are built from the top down and destroyed in
    // reverse. The clock must exist before the timer that is given it, and the timer before the
    // override, which is then gone before either of them.
    testing::SavedTimerGlobals m_savedTimer;
    testing::FakeClockSource m_clock;
    CIntervalTimer m_inputClock { m_clock };
    CInputClockOverride m_inputClockOverride { m_inputClock };
    CEncoderLib m_lib;
    std::vector<TestCondition> m_conditions;
    CSemaphore m_stop { 0, 1 };
    RecordingNotify m_notify;
    std::vector<unsigned> m_pauses;
};

TEST_F(RepeatedRunTest, RunnerReportsEachMeasuredConditionBeforeItsLine)
{
    Bind("fake_complete");
    m_conditions = { Condition(1), Condition(0, 2) };
    struct Seen {
        TestCondition condition;
        BenchSample sample;
        std::size_t linesBefore;
    };
    std::vector<Seen> seen;
    RunBenchmark({ m_lib, m_conditions, m_stop, m_notify, m_clock,
        [&](const TestCondition& condition, const BenchSample& sample) {
            // Counts the result lines already sent when the sample is reported. For condition i
            // that must be i: the earlier conditions have their lines, this one does not yet.
            seen.push_back({ condition, sample, m_notify.WithCode(kNotifyResultLine).size() });
        } });

    ASSERT_EQ(seen.size(), 2u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].condition.nCpuCount, m_conditions[i].nCpuCount);
        EXPECT_EQ(seen[i].linesBefore, i);
        EXPECT_DOUBLE_EQ(seen[i].sample.dRealTimeMultiple, RealTimeMultiple(128));
        // Four chunks of 129 readings each.
        EXPECT_DOUBLE_EQ(seen[i].sample.dSeconds, 4 * 129.0 / 128.0);
    }
    EXPECT_EQ(ResultLines(),
        (std::vector<std::string> {
            Line(RealTimeMultiple(128)), Line(RealTimeMultiple(128), " / PSY No / UNIT CPU[2]") }));
}

TEST_F(RepeatedRunTest, OneRepeatLeavesEveryNoticeAsTheRunnerSentIt)
{
    Bind("fake_complete");
    const std::vector<TestCondition> conditions = { Condition(1), Condition(1, 3) };
    m_conditions = conditions;
    // Records the plain runner's notices as the reference. With one repeat the repeating runner
    // must send the same sequence, with no "run 1 / 1" caption added.
    RecordingNotify direct;
    RunBenchmark({ m_lib, m_conditions, m_stop, direct, m_clock });

    const std::vector<ConditionResult> results = Run(conditions, 1);
    // Fatal on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(m_notify.m_notices.size(), direct.m_notices.size());
    for (std::size_t i = 0; i < direct.m_notices.size(); ++i) {
        EXPECT_EQ(m_notify.m_notices[i].kind, direct.m_notices[i].kind) << i;
        EXPECT_EQ(m_notify.m_notices[i].code, direct.m_notices[i].code) << i;
        EXPECT_EQ(m_notify.m_notices[i].value, direct.m_notices[i].value) << i;
        EXPECT_EQ(m_notify.m_notices[i].text, direct.m_notices[i].text) << i;
    }
    ASSERT_EQ(results.size(), 2u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].condition.nCpuCount, conditions[i].nCpuCount);
        ASSERT_EQ(results[i].samples.size(), 1u);
        EXPECT_DOUBLE_EQ(results[i].speed.dMedian, RealTimeMultiple(128));
        EXPECT_EQ(results[i].speed.dRelativeSpread, 0.0);
        EXPECT_EQ(results[i].strResultLine, ResultLines()[i]);
    }
    EXPECT_TRUE(m_pauses.empty());
}

TEST_F(RepeatedRunTest, TheLineShowsTheMedianOfTheSamples)
{
    Bind("fake_complete");
    // Samples at 128, 64 and 32 steps per second: the median is neither the first nor the last.
    const std::vector<ConditionResult> results = Run({ Condition(1) }, 3, { 64, 32 });

    EXPECT_EQ(ResultLines(), std::vector<std::string> { Line(RealTimeMultiple(64)) });
    ASSERT_EQ(results.size(), 1u);
    const ConditionResult& result = results[0];
    ASSERT_EQ(result.samples.size(), 3u);
    EXPECT_DOUBLE_EQ(result.samples[0].dRealTimeMultiple, RealTimeMultiple(128));
    EXPECT_DOUBLE_EQ(result.samples[1].dRealTimeMultiple, RealTimeMultiple(64));
    EXPECT_DOUBLE_EQ(result.samples[2].dRealTimeMultiple, RealTimeMultiple(32));
    EXPECT_DOUBLE_EQ(result.speed.dMinimum, RealTimeMultiple(32));
    EXPECT_DOUBLE_EQ(result.speed.dMedian, RealTimeMultiple(64));
    EXPECT_DOUBLE_EQ(result.speed.dMaximum, RealTimeMultiple(128));
    // In numbers, (3.32 - 0.81) / 1.65, or about 1.52: the range is divided by the median, not by
    // the mean or the minimum.
    EXPECT_DOUBLE_EQ(
        result.speed.dRelativeSpread, (RealTimeMultiple(128) - RealTimeMultiple(32)) / RealTimeMultiple(64));
    EXPECT_EQ(result.strResultLine, ResultLines()[0]);
    // Three samples have two gaps, so there are two pauses and none after the last sample.
    EXPECT_EQ(m_pauses, (std::vector<unsigned> { 500, 500 }));
    // With a single condition the caption names only the run; the "1 / 2, " prefix appears once
    // there are several conditions.
    EXPECT_EQ(Captions(), (std::vector<std::string> { "run 1 / 3", "run 2 / 3", "run 3 / 3" }));
    EXPECT_EQ(m_notify.m_notices.back().code, kNotifyRunFinished);
}

TEST_F(RepeatedRunTest, EachConditionGetsItsOwnLineAndPausesOnlyBetweenItsSamples)
{
    Bind("fake_complete");
    // First condition at 128 then 64 steps per second, the second at 32 then 128.
    const std::vector<ConditionResult> results = Run({ Condition(1), Condition(0, 2) }, 2, { 64, 32, 128 });

    // Two samples have no middle one, so the median is their mean: (3.32 + 1.65) / 2 = 2.48 for
    // the first condition and (0.81 + 3.32) / 2 = 2.06 for the second.
    EXPECT_EQ(ResultLines(),
        (std::vector<std::string> { Line((RealTimeMultiple(128) + RealTimeMultiple(64)) / 2.0),
            Line((RealTimeMultiple(32) + RealTimeMultiple(128)) / 2.0, " / PSY No / UNIT CPU[2]") }));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].condition.nCpuCount, 2u);
    EXPECT_EQ(results[1].samples.size(), 2u);
    // Four samples but only two pauses: none falls between the last sample of one condition and
    // the first of the next.
    EXPECT_EQ(m_pauses.size(), 2u);
    EXPECT_EQ(Captions(),
        (std::vector<std::string> { "1 / 2, run 1 / 2", "1 / 2, run 2 / 2", "2 / 2, run 1 / 2", "2 / 2, run 2 / 2" }));
}

// The second sample is stopped short of its measuring time: it is kept, marked, and left out of
// the median, which rests on the first alone.
TEST_F(RepeatedRunTest, StopEndsAfterTheSampleBeingMeasuredWithTheMedianOfTheCompleteOnes)
{
    Bind("fake_complete");
    int warmUpsDone = 0;
    m_notify.m_onNotice = [&](const RecordingNotify::Notice& notice) {
        // A progress value of 100 marks the end of a warm-up. The second one belongs to the second
        // sample, so the stop arrives just as that sample starts to be measured.
        if (notice.code == kNotifyProgress && notice.value == 100 && ++warmUpsDone == 2)
            m_stop.Release();
    };
    // The second sample runs at 32 steps, far slower than the first, so counting it in the median
    // would pull the line below 3.32.
    const std::vector<ConditionResult> results = Run({ Condition(1), Condition(0) }, 3, { 32 });

    EXPECT_EQ(ResultLines(), std::vector<std::string> { Line(RealTimeMultiple(128)) });
    // The second condition was never started, and it leaves no empty entry in the results.
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].samples.size(), 2u);
    EXPECT_EQ(results[0].samples[0].status, SampleStatus::Complete);
    EXPECT_EQ(results[0].samples[1].status, SampleStatus::Stopped);
    EXPECT_EQ(results[0].CompleteSamples(), 1);
    EXPECT_EQ(m_pauses.size(), 1u) << "no pause once a stop was asked for";
    EXPECT_EQ(m_notify.m_notices.back().code, kNotifyRunFinished);
    // The request is still there after the run: the runner looks at the semaphore without using up
    // its count.
    EXPECT_EQ(m_stop.Count(), 1);
}

TEST_F(RepeatedRunTest, RefusedSettingsEndTheRunWithTheRunnersLine)
{
    struct Case {
        const char* library;
        std::size_t samplesKept; // the last of them the refused one
    };
    // The first library refuses the very first sample; the second lets one sample through and
    // refuses the next. Either way the refusal ends the whole run, so the second condition gets no
    // result, and the refusal line replaces any median of the samples before it.
    for (const Case& c :
        { Case { "fake_init_fails_after_bind", 1 }, Case { "fake_init_fails_after_one_condition", 2 } }) {
        SCOPED_TRACE(c.library);
        Bind(c.library);
        // The recorder outlives each pass of the loop, so without this the second pass would also
        // find the first one's result line.
        m_notify.m_notices.clear();
        const std::vector<ConditionResult> results = Run({ Condition(1), Condition(0) }, 3);
        EXPECT_EQ(ResultLines(), std::vector<std::string> { "\r\n[RESULT] Initialize Failed" });
        ASSERT_EQ(results.size(), 1u);
        ASSERT_EQ(results[0].samples.size(), c.samplesKept);
        EXPECT_EQ(results[0].samples.back().status, SampleStatus::Refused);
        // Only the complete samples count.
        EXPECT_EQ(results[0].CompleteSamples(), static_cast<int>(c.samplesKept) - 1);
        EXPECT_EQ(results[0].SamplesWith(SampleStatus::Complete), static_cast<int>(c.samplesKept) - 1);
        EXPECT_EQ(results[0].strResultLine, "\r\n[RESULT] Initialize Failed");
        EXPECT_EQ(m_notify.m_notices.back().code, kNotifyRunFinished);
        m_lib.Free();
    }
}

TEST_F(RepeatedRunTest, OnItsOwnWorkerTheResultsAreCompleteOnceJoined)
{
    Bind("fake_complete");
    m_conditions = { Condition(1), Condition(0) };
    RepeatSettings settings;
    settings.nRepeat = 2;
    settings.pause = [](unsigned) {};
    std::vector<ConditionResult> results;
    const BenchRunContext context { m_lib, m_conditions, m_stop, m_notify, m_clock };
    // The worker fills results while it runs, so the vector must outlive the thread and is read
    // only after join.
    StartRepeatedBenchThread(context, settings, results).join();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].samples.size(), 2u);
    EXPECT_EQ(ResultLines().size(), 2u);
    EXPECT_EQ(m_notify.m_notices.back().code, kNotifyRunFinished);
}

TEST_F(RepeatedRunTest, AnEnduranceRunIsOneSample)
{
    Bind("fake_complete");
    m_notify.m_onNotice = [&](const RecordingNotify::Notice& notice) {
        // The first caption carries no text and is passed over; the stop is released at "1 sec",
        // the first one that does.
        if (notice.code == kNotifyCaption && notice.text)
            m_stop.Release();
    };
    const std::vector<ConditionResult> results = Run({ Condition(1, 1, 1) }, 3);
    // Three repeats were asked for, yet one line comes out. Its time is what two chunks of 129
    // readings come to: 2 * 129 / 128 = 2.016, shown as 2.02.
    EXPECT_EQ(ResultLines(),
        std::vector<std::string> {
            Line(RealTimeMultiple(128), " / PSY No / UNIT MMX SSE SSE2 /  2.02sec / VERIFY No error") });
    EXPECT_EQ(Captions(), (std::vector<std::string> { "(none)", "1 sec" }));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].samples.size(), 1u);
}

} // namespace
} // namespace ravelin
