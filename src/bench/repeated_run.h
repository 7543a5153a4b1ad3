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
    // In the order measured, each with its status; a condition whose settings the library
    // refused at the start holds a refused sample with no figures.
    std::vector<BenchSample> samples;
    // Of the complete samples' multiples of real time only; nSamples says how many there were.
    SampleStatistics speed;
    std::string strResultLine; // as sent to the log, with its leading line break

    int CompleteSamples() const { return speed.nSamples; }
    int SamplesWith(SampleStatus status) const;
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
// runner sent it. Only complete samples count in the statistics and the median line; a
// condition with none keeps the line of its last sample, as the runner sent it. The runner's rules hold: a stop request
// ends the run after the sample being measured (its condition's line then shows the median of the samples taken), a
// library that refuses a condition's settings ends it with the runner's line, and kNotifyRunFinished comes last.
// Captions name the condition and the sample. Runs on the calling thread; the results are complete when it returns.
std::vector<ConditionResult> RunRepeatedBenchmark(const BenchRunContext& context, const RepeatSettings& settings);

// RunRepeatedBenchmark on a new worker thread, writing its results there (a starter for the run
// controller). The caller reads them after joining the thread, and keeps context, settings and
// results alive until then.
std::thread StartRepeatedBenchThread(
    const BenchRunContext& context, const RepeatSettings& settings, std::vector<ConditionResult>& results);

} // namespace ravelin
