#include "bench/benchmark_runner.h"

#include <cmath>

#include "bench/result_text.h"
#include "bench/sound_source.h"
#include "text/format_text.h"
#include "text/strings.h"
#include "timing/interval_timer.h"

namespace ravelin {

std::string g_strResult;

namespace {

constexpr double kRealTimePerByte = 5.668934240362812e-06;
constexpr double kFrameBytes = 4608.0;
constexpr double kWarmUpSeconds = 1.0;
constexpr double kChunkSeconds = 1.0;
constexpr double kMinimumTotalSeconds = 3.5;
constexpr double kBarPerSecond = 0.2857142857142857; // 2/7: a full bar after 3.5 s
constexpr double kLoopBarPeriod = 1.2;
// Frames a library may still encode after its input has reported the end, to flush what it
// holds; one that goes on past them ignores the end and is taken as failing.
constexpr int kFramesPastInputEnd = 64;

// A copy handed to the receiver; when it cannot be allocated the notice carries no text.
std::optional<std::string> HeapCopy(const std::string& text) noexcept
{
    try {
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

// A stop request is seen without waiting and left signalled.
bool IsStopRequested(CSemaphore& stopSignal)
{
    if (!stopSignal.Wait(0))
        return false;
    stopSignal.Release();
    return true;
}

void AppendResult(const TestCondition& condition, double speed)
{
    g_strResult += ConditionResultText(condition, speed * kRealTimePerByte);
}

enum class VerifyPass { Done, FrameFailed, NoOutput };

// One verification pass: encodes from seed 0 until the output block was captured or compared.
// A library that fails a frame may never deliver the block, and one that encodes on without
// output would never end it: each ends the pass. While it waits, the bar's position is posted
// again every second, so that the receiver sees the worker is still coming back from the library.
VerifyPass RunVerifyPass(const BenchRunContext& context, int state, std::intptr_t position)
{
    const CEncoderLib& lib = context.encoderLib;
    SetVerifyState(state);
    ResetNoiseSeed();
    CIntervalTimer timer(context.clocks);
    timer.Start();
    double nextSign = 1.0;
    VerifyPass outcome = VerifyPass::Done;
    while (GetVerifyState() == state) {
        if (lib.m_pfnProcessFrame() != 0) {
            outcome = VerifyPass::FrameFailed;
            break;
        }
        const double elapsed = timer.Elapsed();
        if (elapsed >= kVerifyWaitSeconds) {
            outcome = VerifyPass::NoOutput;
            break;
        }
        if (elapsed >= nextSign) {
            context.notify.PostValue(kNotifyProgress, position);
            nextSign += 1.0;
        }
    }
    lib.m_pfnCloseCoder();
    lib.m_pfnEndCoder();
    return outcome;
}

void AppendVerification(
    const BenchRunContext& context, const TestCondition& condition, double total, std::intptr_t position)
{
    const CEncoderLib& lib = context.encoderLib;
    // The line as measured reaches the receiver first: a verification can take seconds, and a
    // program ended meanwhile would otherwise lose it.
    context.notify.PostText(kNotifyMeasuredLine, HeapCopy(g_strResult));
    if (!ConfigureEncoder(lib, condition, 0, 1))
        return;
    VerifyPass pass = RunVerifyPass(context, kVerifyCapture, position);
    // Without a block of its own the comparison would be against whatever was captured before.
    if (pass == VerifyPass::FrameFailed || (pass == VerifyPass::Done && GetVerifyState() != kVerifyCaptured))
        return;
    if (pass == VerifyPass::Done) {
        if (!ConfigureEncoder(lib, condition, 0, 1))
            return;
        pass = RunVerifyPass(context, kVerifyCompare, position);
        if (pass == VerifyPass::FrameFailed || (pass == VerifyPass::Done && GetVerifyState() < kVerifyCompared))
            return;
    }
    g_strResult += " / ";
    g_strResult += LoadString(kStrDurationPrefix);
    g_strResult += FormatDuration(total, kFractionalSeconds, kWithoutSpaces);
    g_strResult += " / ";
    const bool match = pass == VerifyPass::Done && GetVerifyResult() == 1;
    g_strResult += FormatText(
        "%s %s", LoadString(kStrVerify).c_str(), LoadString(match ? kStrVerifyNoError : kStrVerifyError).c_str());
    if (pass == VerifyPass::NoOutput)
        g_strResult += " (" + FormatString(kStrVerifyTimedOut, kVerifyWaitSeconds) + ")";
}

struct WarmUpResult {
    int bInputSeen = 0;
    int bOutputSeen = 0;
};

WarmUpResult WarmUp(const CEncoderLib& lib, IClockSource& clocks)
{
    WarmUpResult seen;
    CIntervalTimer timer(clocks);
    timer.Start();
    while (timer.Elapsed() < kWarmUpSeconds) {
        if (lib.m_pfnProcessFrame() != 0)
            break;
        double bytes = 0.0;
        GetInputStats(&bytes, nullptr);
        if (bytes > 0.0)
            seen.bInputSeen = 1;
        if (GetVerifyState() > kVerifyCapture)
            seen.bOutputSeen = 1;
        if (seen.bInputSeen && seen.bOutputSeen)
            break;
    }
    lib.m_pfnCloseCoder();
    lib.m_pfnEndCoder();
    return seen;
}

struct Chunk {
    double seconds = 0.0;
    double speed = 0.0; // 0 when the library stopped early or failed
};

Chunk MeasureChunk(const CEncoderLib& lib, IClockSource& clocks, int bCallbackInput)
{
    double bytes = 0.0;
    double seconds = 0.0;
    const int bEncoded = MeasureEncode(lib, clocks, &bytes, &seconds, kChunkSeconds, bCallbackInput);
    return { seconds, bEncoded && seconds >= kChunkSeconds ? bytes / seconds : 0.0 };
}

// Measures one condition into g_strResult (without sending it).
void MeasureCondition(const BenchRunContext& context, const TestCondition& condition)
{
    const CEncoderLib& lib = context.encoderLib;
    ResetNoiseSeed();
    FillNoise(nullptr, 0);
    StartInputClock(-1.0);
    SetVerifyState(kVerifyCapture);
    const WarmUpResult seen = WarmUp(lib, context.clocks);
    context.notify.PostValue(kNotifyProgress, 100);

    double speed = 0.0;
    double total = 0.0;
    SampleStatus status = SampleStatus::Complete;
    std::intptr_t barPosition = 100;
    if (ConfigureEncoder(lib, condition, seen.bInputSeen, 0)) {
        const Chunk first = MeasureChunk(lib, context.clocks, seen.bInputSeen);
        speed = first.speed;
        total = first.seconds;
    } else {
        status = SampleStatus::Refused;
    }

    for (;;) {
        if (!condition.bLoopMode && total >= kMinimumTotalSeconds)
            break;
        // A library that stopped encoding has the speed of 0 the line shows, a figure of its own.
        if (speed <= 0.0 || total <= 0.0)
            break;
        if (IsStopRequested(context.stopSignal)) {
            // An endurance run ends only this way; any other condition is cut short.
            if (!condition.bLoopMode)
                status = SampleStatus::Stopped;
            break;
        }
        double position = total * kBarPerSecond;
        if (condition.bLoopMode) {
            context.notify.PostText(kNotifyCaption, HeapCopy(FormatDuration(total, kWholeSeconds, kWithSpaces)));
            position = std::fmod(position, kLoopBarPeriod);
        }
        context.notify.PostValue(kNotifyProgress, static_cast<std::intptr_t>(position * 1000.0));
        barPosition = static_cast<std::intptr_t>(position * 1000.0);
        if (!ConfigureEncoder(lib, condition, seen.bInputSeen, 0)) {
            status = SampleStatus::Refused;
            break;
        }
        const Chunk chunk = MeasureChunk(lib, context.clocks, seen.bInputSeen);
        // A failed chunk means a failing library, whose speed is 0: smoothing would only shrink
        // the speed towards 0 without ever reaching it, and the loop would go on.
        speed = chunk.speed > 0.0 ? speed * 0.8 + chunk.speed * 0.2 : 0.0;
        total += chunk.seconds;
    }

    if (context.onSample)
        context.onSample(condition, { speed * kRealTimePerByte, total, status });
    AppendResult(condition, speed);
    if (condition.bLoopMode && seen.bOutputSeen)
        AppendVerification(context, condition, total, barPosition);
}

void RunConditions(const BenchRunContext& context)
{
    const std::vector<TestCondition>& conditions = context.conditions;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (IsStopRequested(context.stopSignal))
            break;
        const TestCondition condition = conditions[i];
        g_strResult = ResultLineHead();

        if (!ConfigureEncoder(context.encoderLib, condition, 1, 1)) {
            g_strResult += LoadString(kStrInitializeFailed);
            context.notify.SendText(kNotifyResultLine, HeapCopy(g_strResult));
            break;
        }
        context.notify.PostValue(kNotifyProgress, 0);
        if (conditions.size() > 1)
            context.notify.PostText(kNotifyCaption,
                HeapCopy(FormatText("%d / %d", static_cast<int>(i + 1), static_cast<int>(conditions.size()))));
        else
            context.notify.PostText(kNotifyCaption, std::nullopt);

        MeasureCondition(context, condition);
        context.notify.SendText(kNotifyResultLine, HeapCopy(g_strResult));
    }
}

} // namespace

int ConfigureEncoder(const CEncoderLib& lib, const TestCondition& condition, int bTimedInput, int bVerifyOutput)
{
    if (lib.m_pfnInitializeWork() != 0)
        return 0;
    MPGE_InputDescription input { bTimedInput ? &ReadNoiseTimed : &ReadNoise, -1, 16, 44100, 2 };
    const MPGE_OutputCallback output = bVerifyOutput ? &VerifyOutput : &DiscardOutput;
    const auto& set = lib.m_pfnSetConfigure;
    set(MPGE_CONFIG_24, 2, nullptr);
    set(MPGE_CONFIG_INPUT, 2, &input);
    set(MPGE_CONFIG_OUTPUT, 2, reinterpret_cast<void*>(output));
    set(MPGE_CONFIG_3, 2, nullptr);
    set(MPGE_CONFIG_BITRATE, 128, nullptr);
    set(MPGE_CONFIG_MMX, condition.bMMX, nullptr);
    set(MPGE_CONFIG_SSE, condition.bSSE, nullptr);
    set(MPGE_CONFIG_SSE2, condition.bSSE2, nullptr);
    set(MPGE_CONFIG_3DNOW, condition.b3DNow, nullptr);
    set(MPGE_CONFIG_E3DNOW, condition.bE3DNow, nullptr);
    set(MPGE_CONFIG_PSYCHO, condition.bUsePsy, nullptr);
    set(MPGE_CONFIG_CPU_COUNT, static_cast<std::int32_t>(condition.nCpuCount), nullptr);
    if (lib.m_pfnDetectConfigure() == 0)
        return 1;
    lib.m_pfnEndCoder();
    return 0;
}

int MeasureEncode(
    const CEncoderLib& lib, IClockSource& clocks, double* bytes, double* seconds, double limit, int bCallbackInput)
{
    if (bCallbackInput) {
        int bEncoded = 1;
        StartInputClock(limit);
        if (lib.m_pfnProcessTrack) {
            lib.m_pfnProcessTrack();
        } else {
            int framesPastEnd = 0;
            while (lib.m_pfnProcessFrame() == 0) {
                if (HasInputEnded() && ++framesPastEnd > kFramesPastInputEnd) {
                    bEncoded = 0;
                    break;
                }
            }
        }
        lib.m_pfnCloseCoder();
        GetInputStats(bytes, seconds);
        lib.m_pfnEndCoder();
        return bEncoded;
    }

    double count = 0.0;
    {
        CIntervalTimer timer(clocks);
        timer.Start();
        while (timer.Elapsed() < limit) {
            if (lib.m_pfnProcessFrame() != 0)
                break;
            count += kFrameBytes;
        }
        lib.m_pfnCloseCoder();
        const double elapsed = timer.Elapsed();
        if (bytes)
            *bytes = count;
        if (seconds)
            *seconds = elapsed;
    }
    lib.m_pfnEndCoder();
    return 1;
}

std::string RestOfResultLine(std::string& shownPart, const std::string& line)
{
    std::string rest = line.compare(0, shownPart.size(), shownPart) == 0 ? line.substr(shownPart.size()) : line;
    shownPart.clear();
    return rest;
}

std::string CaughtFailureText(const CEncoderLib& lib)
{
    std::string what;
    try {
        throw;
    } catch (const std::exception& exception) {
        what = exception.what();
    } catch (...) {
        what = LoadString(kStrUnknownException);
    }
    if (TakeExceptionFromLibrary())
        return FormatString(kStrLibraryThrew, lib.m_strPath.c_str(), what.c_str());
    return FormatString(kStrRunFailed, what.c_str());
}

void RunBenchmark(const BenchRunContext& context)
{
    PinThreadLocale();
    TakeExceptionFromLibrary();
    // Nothing thrown leaves the worker: the receiver gets its finished notice, with the failure.
    std::optional<std::string> failure;
    try {
        RunConditions(context);
    } catch (...) {
        try {
            failure = CaughtFailureText(context.encoderLib);
        } catch (...) {
            failure = std::string();
        }
    }
    if (failure)
        context.notify.PostText(kNotifyRunFinished, std::move(failure));
    else
        context.notify.PostValue(kNotifyRunFinished, 0);
}

std::thread StartBenchThread(const BenchRunContext& context)
{
    return std::thread([context] { RunBenchmark(context); });
}

} // namespace ravelin
