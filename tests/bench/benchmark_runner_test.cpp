/*
 * Runs RunBenchmark and ConfigureEncoder against fake encoder libraries and checks the notices,
 * the result lines and the calls that reach the library. Time comes from a fake clock that moves a
 * fixed step per reading, so speeds, bar positions and elapsed times follow from the number of
 * readings and not from the machine. A test binds a library, passes its conditions to Run and
 * reads what RecordingNotify has gathered. Stops are released inside a notice hook, which places
 * them at an exact point of the run. Between libraries the recorder, the stop and the binding have
 * to be reset.
 */
#include "bench/benchmark_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "bench/recording_notify.h"
#include "bench/sound_source.h"
#include "bench/test_conditions.h"
#include "platform/module_loader.h"
#include "support/fake_clock_source.h"
#include "support/fake_encoders.h"
#include "support/saved_timer_globals.h"
#include "text/format_text.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

using testing::RecordingNotify;
using Kind = RecordingNotify::Kind;

// Every clock reading advances time by 1/128 s, an exact binary fraction: a one-second chunk
// then holds a known number of frames, whatever the machine's speed.
constexpr double kStep = 1.0 / 128.0;
// A chunk with callback input: the first callback reads no clock, the 129th sees 1.0 s and ends
// the input, and the closing reading shows 129 steps.
constexpr double kCallbackChunkBytes = 128.0 * 4608.0;
// Without callback input the loop reads the clock once per frame: 127 frames before 1.0 s.
constexpr double kCountedChunkBytes = 127.0 * 4608.0;
// 129 / 128 = 1.0078125 s; the bar positions and loop times expected below are mostly built from
// multiples of it.
constexpr double kChunkSeconds = 129.0 * kStep;

// 176400 is one second of 44100 Hz, 16-bit stereo sound in bytes. With callback input, 589824
// bytes / 1.0078125 s / 176400 gives " 3.32x "; counted by frames, 585216 bytes give " 3.29x ".
std::string Speed(double bytes)
{
    return FormatText(" %.2fx ", bytes / kChunkSeconds / 176400.0);
}

// Other fields keep their defaults, with which a result line says PSY No and names no CPU count.
TestCondition Units(int mmx, int sse, int sse2, int loop = 0)
{
    TestCondition c;
    c.bMMX = mmx;
    c.bSSE = sse;
    c.bSSE2 = sse2;
    c.bLoopMode = loop;
    return c;
}

class BenchmarkRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nTimerMethod = PerformanceCounter;
        // The frequency has to be the fake clock's own, or its ticks would not convert to steps of
        // kStep seconds.
        g_qpcFrequency = m_clock.m_qwFrequency;
        m_clock.m_dStepSeconds = kStep;
    }
    void TearDown() override { m_lib.Free(); }

    void Bind(const char* name)
    {
        ASSERT_NE(std::getenv("FAKE_ENCODER_DIR"), nullptr);
        // A library that does not bind would leave null entry points behind.
        if (m_lib.Load(testing::FakeEncoderPath(std::string(name) + ".so")) != 0)
            FAIL() << name << " does not bind";
    }

    // The conditions are copied into the fixture, and RunBenchmark returns only when the run is
    // over, so a test can read the notices right after it.
    void Run(const std::vector<TestCondition>& conditions)
    {
        m_conditions = conditions;
        RunBenchmark({ m_lib, m_conditions, m_stop, m_notify, m_clock });
    }

    // Reaches the counters and logs that a fake library exports beside the encoder interface. The
    // pointer is good only while the library stays loaded.
    template <typename Function> Function* Export(const char* name)
    {
        return reinterpret_cast<Function*>(SystemModuleLoader().Resolve(m_lib.m_hModule, name));
    }

    std::vector<std::string> ResultLines() const
    {
        std::vector<std::string> lines;
        for (const auto& notice : m_notify.WithCode(kNotifyResultLine)) {
            // EXPECT and not ASSERT: a fatal assertion cannot be used in a function that returns a
            // value.
            EXPECT_EQ(notice.kind, Kind::SendText);
            lines.push_back(notice.text.value_or("(none)"));
        }
        return lines;
    }

    testing::SavedTimerGlobals m_savedTimer;
    testing::FakeClockSource m_clock;
    // Works on the same m_clock as the benchmark, so readings by the input callback and by the
    // runner move one time. The clock, this timer and the override each take the one before, which
    // fixes their order.
    CIntervalTimer m_inputClock { m_clock };
    CInputClockOverride m_inputClockOverride { m_inputClock };
    CEncoderLib m_lib;
    std::vector<TestCondition> m_conditions;
    // Starts without a request and holds one at most.
    CSemaphore m_stop { 0, 1 };
    RecordingNotify m_notify;
};

TEST_F(BenchmarkRunnerTest, InitialisationFailingGivesOneLineForTestAll)
{
    Bind("fake_init_fails_after_bind");
    // Many conditions are given, yet the run ends with the first: two notices in all leave no room
    // for a caption, a bar position or a second line.
    Run(AllConditions(MPGE_UNIT_MMX | MPGE_UNIT_SSE | MPGE_UNIT_SSE2, 2));
    ASSERT_EQ(m_notify.m_notices.size(), 2u);
    EXPECT_EQ(m_notify.m_notices[0].kind, Kind::SendText);
    EXPECT_EQ(m_notify.m_notices[0].code, kNotifyResultLine);
    EXPECT_EQ(m_notify.m_notices[0].text, "\r\n[RESULT] Initialize Failed");
    EXPECT_EQ(m_notify.m_notices[1].kind, Kind::PostValue);
    EXPECT_EQ(m_notify.m_notices[1].code, kNotifyRunFinished);
    EXPECT_EQ(m_notify.m_notices[1].value, 0);
}

TEST_F(BenchmarkRunnerTest, ConfigureEncoderSendsTwelveSettingsInOrder)
{
    Bind("fake_complete");
    using ConfigureLog = int(std::int32_t*, std::int32_t*, void**, int);
    using InputDescription = void(MPGE_InputDescription*);
    ConfigureLog* log = Export<ConfigureLog>("FakeEncoder_ConfigureLog");
    InputDescription* inputDescription = Export<InputDescription>("FakeEncoder_InputDescription");
    ASSERT_NE(log, nullptr);
    ASSERT_NE(inputDescription, nullptr);

    // Units on and off are mixed, and the CPU count of 3 turns up again only as the last value of
    // the list.
    TestCondition condition;
    condition.bMMX = 1;
    condition.b3DNow = 1;
    condition.bE3DNow = 0;
    condition.bSSE = 0;
    condition.bSSE2 = 1;
    condition.bUsePsy = 1;
    condition.nCpuCount = 3;
    struct Case {
        int bTimedInput;
        int bVerifyOutput;
        MPGE_InputCallback input;
        MPGE_OutputCallback output;
    };
    // bTimedInput picks the input callback and bVerifyOutput the output callback; the codes and
    // values stay the same in all three cases.
    for (const Case& c : { Case { 1, 1, &ReadNoiseTimed, &VerifyOutput }, Case { 0, 0, &ReadNoise, &DiscardOutput },
             Case { 1, 0, &ReadNoiseTimed, &DiscardOutput } }) {
        ASSERT_EQ(ConfigureEncoder(m_lib, condition, c.bTimedInput, c.bVerifyOutput), 1);
        // Room for 16 although 12 are expected, so a surplus call would show in the count.
        std::int32_t codes[16] = {};
        std::int32_t values[16] = {};
        void* pointers[16] = {};
        ASSERT_EQ(log(codes, values, pointers, 16), 12);
        EXPECT_EQ(std::vector<std::int32_t>(codes, codes + 12),
            (std::vector<std::int32_t> { 24, 1, 2, 3, 4, 10, 12, 40, 11, 13, 8, 19 }));
        EXPECT_EQ(std::vector<std::int32_t>(values, values + 12),
            (std::vector<std::int32_t> { 2, 2, 2, 2, 128, 1, 0, 1, 1, 0, 1, 3 }));
        // Only the second and third call carry a pointer: the input description and the output
        // callback. The description is checked below by its contents, as the library received it.
        for (int i = 0; i < 12; ++i) {
            if (i != 1 && i != 2) {
                EXPECT_EQ(pointers[i], nullptr) << "call " << i + 1;
            }
        }
        EXPECT_EQ(pointers[2], reinterpret_cast<void*>(c.output));
        MPGE_InputDescription input {};
        inputDescription(&input);
        EXPECT_EQ(input.pfnInput, c.input);
        EXPECT_EQ(input.nLength, -1);
        EXPECT_EQ(input.nBitsPerSample, 16);
        EXPECT_EQ(input.nSampleRate, 44100);
        EXPECT_EQ(input.nChannels, 2);
        // Ends the work that ConfigureEncoder initialised before the next case configures the
        // library again.
        m_lib.m_pfnEndCoder();
    }
}

TEST_F(BenchmarkRunnerTest, ConfigureEncoderStopsWhenInitialisationFails)
{
    Bind("fake_init_fails_after_bind");
    auto calls = Export<int(const char*)>("FakeEncoder_Calls");
    ASSERT_NE(calls, nullptr);
    // Taken after binding, so calls made while the library was being bound do not count.
    const int endsBefore = calls("MPGE_endCoder");
    EXPECT_EQ(ConfigureEncoder(m_lib, Units(1, 1, 1), 1, 1), 0);
    EXPECT_EQ(calls("MPGE_setConfigure"), 0);
    EXPECT_EQ(calls("MPGE_detectConfigure"), 0);
    EXPECT_EQ(calls("MPGE_endCoder"), endsBefore) << "nothing to end when the work was not initialised";
}

TEST_F(BenchmarkRunnerTest, LibraryWithoutInputCallbackIsTimedByFramesOf4608Bytes)
{
    Bind("fake_no_input");
    TestCondition condition = Units(1, 0, 0);
    condition.nCpuCount = 2;
    Run({ condition });
    EXPECT_EQ(ResultLines(),
        std::vector<std::string> { "\r\n[RESULT] " + Speed(kCountedChunkBytes) + " / PSY No / UNIT MMX CPU[2]" });
}

TEST_F(BenchmarkRunnerTest, OneConditionClearsTheCaptionAndFillsTheBarInSteps)
{
    Bind("fake_complete");
    TestCondition condition = Units(1, 1, 1);
    condition.bUsePsy = 1;
    Run({ condition });

    EXPECT_EQ(ResultLines(),
        std::vector<std::string> { "\r\n[RESULT] " + Speed(kCallbackChunkBytes) + " / PSY Yes / UNIT MMX SSE SSE2" });
    const auto captions = m_notify.WithCode(kNotifyCaption);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].kind, Kind::PostText);
    EXPECT_EQ(captions[0].text, std::nullopt);

    // 0 before the warm-up, 100 after it, then dTotal * 2/7 before each of the three further chunks.
    std::vector<std::intptr_t> positions;
    for (const auto& notice : m_notify.WithCode(kNotifyProgress))
        positions.push_back(notice.value);
    // One chunk adds 1.0078125 s * 2/7 = 0.2879, shown in thousandths and cut off: 287, 575 and
    // 863 after one, two and three chunks.
    EXPECT_EQ(positions, (std::vector<std::intptr_t> { 0, 100, 287, 575, 863 }));
    EXPECT_EQ(m_notify.m_notices.back().code, kNotifyRunFinished);
}

TEST_F(BenchmarkRunnerTest, TwentyConditionsCountStepsAndLineUpInOrder)
{
    Bind("fake_all_units");
    const std::vector<TestCondition> all = AllConditions(0xAE, 1);
    ASSERT_EQ(all.size(), 20u);
    Run(all);

    const char* const units[] = { "", " MMX", " MMX 3DNow!", " MMX 3DNow! E3DNow!", " MMX SSE", " MMX SSE 3DNow!",
        " MMX SSE 3DNow! E3DNow!", " MMX SSE SSE2", " MMX SSE SSE2 3DNow!", " MMX SSE SSE2 3DNow! E3DNow!" };
    std::vector<std::string> expectedLines;
    for (const char* psy : { "No", "Yes" })
        for (const char* unit : units)
            expectedLines.push_back("\r\n[RESULT] " + Speed(kCallbackChunkBytes) + " / PSY " + psy + " / UNIT" + unit);
    EXPECT_EQ(ResultLines(), expectedLines);

    // Each condition: position 0, its caption, the bar's steps, then its line.
    std::vector<std::string> events;
    // Notices are flattened to strings so that one comparison covers the order across kinds; a
    // code not named here would turn up as an extra entry.
    for (const auto& notice : m_notify.m_notices) {
        if (notice.code == kNotifyCaption)
            events.push_back(notice.text.value_or("(none)"));
        else if (notice.code == kNotifyProgress)
            events.push_back(std::to_string(notice.value));
        else if (notice.code == kNotifyResultLine)
            events.push_back("line");
        else
            events.push_back("code " + std::to_string(notice.code));
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= 20; ++i) {
        for (const std::string& event : { std::string("0"), std::to_string(i) + " / 20", std::string("100"),
                 std::string("287"), std::string("575"), std::string("863"), std::string("line") })
            expected.push_back(event);
    }
    expected.push_back("code 1");
    EXPECT_EQ(events, expected);
}

TEST_F(BenchmarkRunnerTest, StopDuringARunEndsAfterTheCurrentConditionsLine)
{
    Bind("fake_complete");
    int warmUpsDone = 0;
    m_notify.m_onNotice = [&](const RecordingNotify::Notice& notice) {
        // Position 100 is posted once per condition, when its warm-up has ended, so the second one
        // falls inside the second condition.
        if (notice.code == kNotifyProgress && notice.value == 100 && ++warmUpsDone == 2)
            m_stop.Release();
    };
    Run(AllConditions(MPGE_UNIT_MMX | MPGE_UNIT_SSE | MPGE_UNIT_SSE2, 1));

    // The second condition keeps what its first chunk measured; the third never starts.
    EXPECT_EQ(ResultLines(),
        (std::vector<std::string> { "\r\n[RESULT] " + Speed(kCallbackChunkBytes) + " / PSY No / UNIT",
            "\r\n[RESULT] " + Speed(kCallbackChunkBytes) + " / PSY No / UNIT MMX" }));
    EXPECT_EQ(m_notify.m_notices.back().code, kNotifyRunFinished);
    EXPECT_EQ(m_stop.Count(), 1) << "the stop request stays signalled for the owner to clear";
}

struct LoopCase {
    const char* library;
    // What follows the units in the result line; empty when the run has no verification to report.
    const char* expectedTail;
};

class LoopModeTest : public BenchmarkRunnerTest, public ::testing::WithParamInterface<LoopCase> { };

TEST_P(LoopModeTest, VerifiesTwoPassesAfterTheStop)
{
    Bind(GetParam().library);
    // Stop once the first loop caption is up: that chunk still runs, so two chunks are measured.
    m_notify.m_onNotice = [&](const RecordingNotify::Notice& notice) {
        // The first caption has no text and only clears the field; waiting for one with text puts
        // the stop into the loop.
        if (notice.code == kNotifyCaption && notice.text)
            m_stop.Release();
    };
    Run({ Units(1, 1, 1, 1) });

    // Two chunks of 1.0078125 s make 2.015625, printed as 2.02sec.
    EXPECT_EQ(ResultLines(),
        std::vector<std::string> {
            "\r\n[RESULT] " + Speed(kCallbackChunkBytes) + " / PSY No / UNIT MMX SSE SSE2" + GetParam().expectedTail });
    const auto captions = m_notify.WithCode(kNotifyCaption);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[1].text, "1 sec");
}

// fake_capture_fails fails the capture pass before any output: the comparison pass would only
// have the warm-up's block to compare with.
INSTANTIATE_TEST_SUITE_P(Libraries, LoopModeTest,
    ::testing::Values(LoopCase { "fake_complete", " /  2.02sec / VERIFY No error" },
        LoopCase { "fake_passes_differ", " /  2.02sec / VERIFY Error" }, LoopCase { "fake_no_output", "" },
        LoopCase { "fake_capture_fails", "" }));

// The line as measured goes out before the verification, and the finished line starts with it.
// A library that encodes on without output fails the verification after ten seconds of it,
// posting the bar's position every second meanwhile.
TEST_F(BenchmarkRunnerTest, VerificationIsBoundedAndItsLineShownBeforeIt)
{
    struct Case {
        const char* library;
        const char* verdict;
        // Bar positions posted during the verification: one at each full second before the tenth,
        // at which it gives up.
        std::size_t signsWhileVerifying;
    };
    const Case cases[] = {
        { "fake_complete", " / VERIFY No error", 0 },
        { "fake_silent_in_verification", " / VERIFY Error (no output for 10 seconds)", 9 },
    };
    // Coarse steps keep the ten seconds of the silent library to some thousand frames.
    m_clock.m_dStepSeconds = 1e-3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        Bind(c.library);
        // Replaces the whole recorder, including the hook of the case before, so the new hook has
        // to be set after it.
        m_notify = {};
        std::size_t progressAtStop = 0;
        m_notify.m_onNotice = [&](const RecordingNotify::Notice& notice) {
            if (notice.code == kNotifyCaption && notice.text && m_stop.Count() == 0) {
                m_stop.Release();
                progressAtStop = m_notify.WithCode(kNotifyProgress).size();
            }
        };
        Run({ Units(1, 1, 1, 1) });

        const std::vector<std::string> lines = ResultLines();
        ASSERT_EQ(lines.size(), 1u);
        const auto measured = m_notify.WithCode(kNotifyMeasuredLine);
        ASSERT_EQ(measured.size(), 1u);
        const std::string head = measured[0].text.value_or("");
        // Steps of 1e-3 s have no exact binary form, so the speed is matched by pattern and not by
        // value.
        EXPECT_TRUE(std::regex_match(head, std::regex("\r\n\\[RESULT\\] +[0-9.]+x  / PSY No / UNIT MMX SSE SSE2")))
            << head;
        EXPECT_EQ(lines[0].rfind(head, 0), 0u) << lines[0];
        const std::string rest = lines[0].substr(head.size());
        const std::string verdict = c.verdict;
        // The sizes are unsigned; without this check the subtractions below could wrap around.
        ASSERT_GT(rest.size(), verdict.size()) << lines[0];
        EXPECT_EQ(rest.substr(rest.size() - verdict.size()), verdict) << lines[0];
        EXPECT_TRUE(std::regex_match(rest.substr(0, rest.size() - verdict.size()), std::regex(" / +[0-9.]+sec")))
            << lines[0];
        std::size_t measuredAt = 0;
        std::size_t lineAt = 0;
        for (std::size_t i = 0; i < m_notify.m_notices.size(); ++i) {
            if (m_notify.m_notices[i].code == kNotifyMeasuredLine)
                measuredAt = i;
            if (m_notify.m_notices[i].code == kNotifyResultLine)
                lineAt = i;
        }
        EXPECT_LT(measuredAt, lineAt);
        // The caption's chunk and one more are measured after the stop, then the signs come.
        EXPECT_EQ(m_notify.WithCode(kNotifyProgress).size(), progressAtStop + 1 + c.signsWhileVerifying);
        // Takes the request back. The semaphore keeps it after the run, so the next library would
        // be stopped early, and the hook above would find the count at 1 and record nothing.
        m_stop.Wait(0);
        m_lib.Free();
    }
}

// Libraries that stop working during the run: one fails every frame after its 200th, one goes
// on encoding past the end of its input. Each run ends by itself soon after, with the line of a
// failing library and no further chunks.
TEST_F(BenchmarkRunnerTest, LibraryFailingDuringTheRunEndsItWithSpeedZero)
{
    struct Case {
        const char* library;
        int loop;
        // The first chunk takes 128 frames, so the 200th falls into the second and 287 is still
        // posted. The library that ignores the end of its input does not get past the first chunk.
        std::vector<std::intptr_t> positions;
    };
    const Case cases[] = {
        { "fake_fails_mid_run", 0, { 0, 100, 287 } },
        { "fake_fails_mid_run", 1, { 0, 100, 287 } },
        { "fake_ignores_end", 0, { 0, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.library) + (c.loop ? " in loop mode" : ""));
        Bind(c.library);
        m_notify = {};
        // Should the run go on regardless, a stop request ends it after a while.
        m_notify.m_onNotice = [&](const RecordingNotify::Notice&) {
            if (m_notify.m_notices.size() == 50)
                m_stop.Release();
        };
        // The clock runs on from case to case, so only the difference counts.
        const double start = m_clock.m_dSeconds;
        Run({ Units(1, 1, 1, c.loop) });

        EXPECT_EQ(ResultLines(), std::vector<std::string> { "\r\n[RESULT]  0x  / PSY No / UNIT MMX SSE SSE2" });
        std::vector<std::intptr_t> positions;
        for (const auto& notice : m_notify.WithCode(kNotifyProgress))
            positions.push_back(notice.value);
        EXPECT_EQ(positions, c.positions);
        EXPECT_EQ(m_stop.Count(), 0) << "the run ended without being asked to";
        // The library starts failing about 1.6 s into the run.
        EXPECT_LT(m_clock.m_dSeconds - start, 2.5);
        EXPECT_LT(Export<int(const char*)>("FakeEncoder_Calls")("MPGE_processFrame"), 1000);
        m_stop.Wait(0);
        m_lib.Free();
    }
}

TEST_F(BenchmarkRunnerTest, LoopModeShowsTheTimeAndWrapsTheBarEvery4Point2Seconds)
{
    Bind("fake_complete");
    int loopCaptions = 0;
    m_notify.m_onNotice = [&](const RecordingNotify::Notice& notice) {
        // Only captions with text are counted, so the fifth is "5 sec", and its chunk still runs.
        if (notice.code == kNotifyCaption && notice.text && ++loopCaptions == 5)
            m_stop.Release();
    };
    Run({ Units(1, 0, 0, 1) });

    std::vector<std::string> captions;
    for (const auto& notice : m_notify.WithCode(kNotifyCaption))
        captions.push_back(notice.text.value_or("(none)"));
    EXPECT_EQ(captions, (std::vector<std::string> { "(none)", "1 sec", "2 sec", "3 sec", "4 sec", "5 sec" }));
    std::vector<std::intptr_t> positions;
    for (const auto& notice : m_notify.WithCode(kNotifyProgress))
        positions.push_back(notice.value);
    // Four chunks last 4.03 s and give 1151. Five last 5.04 s and would give 1439, but 4.2 s, or
    // 1200, are taken off, leaving 239. The bar thus wraps by time, not on reaching 1000.
    EXPECT_EQ(positions, (std::vector<std::intptr_t> { 0, 100, 287, 575, 863, 1151, 239 }));
}

TEST_F(BenchmarkRunnerTest, ChunkShorterThanASecondCountsAsSpeedZero)
{
    Bind("fake_ends_at_once");
    // Loop mode without a stop request: the run has to end by itself, and with no speed measured
    // the line has neither time nor verification.
    Run({ Units(1, 0, 0, 1) });
    EXPECT_EQ(ResultLines(), std::vector<std::string> { "\r\n[RESULT]  0x  / PSY No / UNIT MMX" });
}

TEST_F(BenchmarkRunnerTest, WorkerThreadDeliversTheRunAndItsEnd)
{
    Bind("fake_ends_at_once");
    m_conditions = { Units(0, 0, 0), Units(1, 0, 0) };
    // The thread works on the fixture's own members, so it has to be joined before they are read
    // or destroyed.
    std::thread worker = StartBenchThread({ m_lib, m_conditions, m_stop, m_notify, m_clock });
    worker.join();
    // A speed of zero does not end the run here: the second condition still gets its line.
    EXPECT_EQ(ResultLines(),
        (std::vector<std::string> { "\r\n[RESULT]  0x  / PSY No / UNIT", "\r\n[RESULT]  0x  / PSY No / UNIT MMX" }));
    EXPECT_EQ(m_notify.m_notices.back().code, kNotifyRunFinished);
}

} // namespace
} // namespace ravelin
