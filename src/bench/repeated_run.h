#pragma once
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchmark_runner.h"
#include "bench/repeat_statistics.h"

namespace ravelin {

// What a repeated run found for one condition.
struct ConditionResult {
    TestCondition condition;
    std::vector<BenchSample> samples; // in the order measured; none when the library refused
    SampleStatistics speed; // of the samples' multiples of real time
    std::string strResultLine; // as sent to the log, with its leading line break
};

struct RepeatSettings {
    int nRepeat = 1;
    // Between two samples of one condition, so that the machine settles.
    unsigned nPauseMilliseconds = 500;
    std::function<void(unsigned milliseconds)> pause = SleepMilliseconds;
};

// Measures every condition of the context nRepeat times in a row, each sample one pass of
// RunBenchmark's condition loop, and sends one line per condition with the median speed in
// place of the last sample's. With nRepeat 1, or with an endurance condition in the list (it
// runs until stopped, so it is one sample), every notice reaches the context's receiver as the
// runner sent it. The runner's rules hold: a stop request ends the run after the sample being
// measured (its condition's line then shows the median of the samples taken), a library that
// refuses a condition's settings ends it with the runner's line, and kNotifyRunFinished comes
// last. Captions name the condition and the sample. Runs on the calling thread; the results
// are complete when it returns.
std::vector<ConditionResult> RunRepeatedBenchmark(const BenchRunContext& context, const RepeatSettings& settings);

// RunRepeatedBenchmark on a new worker thread, writing its results there (a starter for the run
// controller). The caller reads them after joining the thread, and keeps context, settings and
// results alive until then.
std::thread StartRepeatedBenchThread(
    const BenchRunContext& context, const RepeatSettings& settings, std::vector<ConditionResult>& results);

} // namespace ravelin
