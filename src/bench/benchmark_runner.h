#pragma once
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/test_condition.h"
#include "encoder/encoder_lib.h"
#include "platform/bench_notify.h"
#include "platform/clock_source.h"
#include "platform/semaphore.h"

namespace ravelin {

// WM_BENCH_NOTIFY codes the runner sends to the window that started it.
enum : int {
    kNotifyRunFinished = 1, // posted, value 0, or a text when the run ended by a failure
    // posted, text: a loop-mode result line as far as it is measured, before the verification;
    // the finished line sent afterwards starts with it
    kNotifyMeasuredLine = 2,
    kNotifyResultLine = 1013, // sent, text
    kNotifyProgress = 1025, // posted, position (1000 = full bar)
    kNotifyCaption = 1026, // posted, text or none
};

// How a sample ended. Only a complete one is a figure of its condition: a stopped one ended at
// a stop request before its measuring time was reached; a refused one ended because the library
// refused the condition's settings for one of its passes.
enum class SampleStatus { Complete, Stopped, Refused };

// What one condition measured, reported just before its result line is sent.
struct BenchSample {
    double dRealTimeMultiple = 0.0; // the speed the line shows
    double dSeconds = 0.0; // time measured after the warm-up
    SampleStatus status = SampleStatus::Complete;
};

// What one run reads: the bound library, the conditions, the stop signal (polled, never
// waited on) and the receiver of its notices. The owner keeps all of it unchanged and alive
// until the run-finished notice has arrived.
struct BenchRunContext {
    const CEncoderLib& encoderLib;
    const std::vector<TestCondition>& conditions;
    CSemaphore& stopSignal;
    IBenchNotify& notify;
    // The clocks of the runner's own interval timers (the input clock is the sound source's).
    IClockSource& clocks = SystemClockSource();
    // Called on the worker for every condition that was measured (not for one whose library
    // refused its settings), before the condition's line is sent.
    std::function<void(const TestCondition&, const BenchSample&)> onSample = {};
};

// How long a verification pass waits for the library's first output block; one that gives none
// in this time fails the verification.
inline constexpr int kVerifyWaitSeconds = 10;

// What of a finished result line is still to be shown once its measured part was
// (kNotifyMeasuredLine); the whole line when it does not start with that part. Empties the part.
std::string RestOfResultLine(std::string& shownPart, const std::string& line);

// The result line of the condition being measured; only the worker writes it.
extern std::string g_strResult;

// Configures one encoding pass for the condition: 1 when the library is ready to encode, 0 when
// it refused (the pass is then ended).
int ConfigureEncoder(const CEncoderLib& encoderLib, const TestCondition& condition, int bTimedInput, int bVerifyOutput);

// One timed encoding pass of about limit seconds on a configured library. With callback input
// the bytes are those the library pulled; without, 4608 bytes count for each frame. 0 when the
// library had to be cut off (it kept encoding well past the end of its input), else 1.
int MeasureEncode(const CEncoderLib& encoderLib, IClockSource& clocks, double* bytes, double* seconds, double limit,
    int bCallbackInput);

// Measures every condition in order on the calling thread, ending with kNotifyRunFinished. A
// failure thrown on the way ends the run; the finished notice then carries its text.
void RunBenchmark(const BenchRunContext& context);

// Within a catch block: the text of the exception being handled, naming the library when it
// came out of one of the library's calls.
std::string CaughtFailureText(const CEncoderLib& encoderLib);

// Starts RunBenchmark on a new worker thread. The caller joins the thread (after the
// run-finished notice it ends promptly).
std::thread StartBenchThread(const BenchRunContext& context);

} // namespace ravelin
