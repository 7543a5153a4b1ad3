#pragma once
#include <functional>
#include <thread>
#include <vector>

#include "bench/benchmark_runner.h"

namespace ravelin {

// Starts the runner on its worker; the real one by default, a scripted one in tests.
using BenchStarter = std::function<std::thread(const BenchRunContext&)>;

// One run of the benchmark at a time, for either front end: the run lock (held from the start
// of a run until its finished notice has been handled), the stop signal, the conditions being
// measured and the worker. The runner's notices, the finished lines among them, go to the
// receiver given here, on whatever thread it delivers them to; the front end hands the
// finished notice back with OnRunFinished. Only the front end's own thread calls in.
class CBenchRunController {
public:
    CBenchRunController(const CEncoderLib& encoderLib, IBenchNotify& notify, BenchStarter starter = StartBenchThread,
        IClockSource& clocks = SystemClockSource());
    // A run still active then must have been finished; the worker is joined.
    ~CBenchRunController();
    CBenchRunController(const CBenchRunController&) = delete;
    CBenchRunController& operator=(const CBenchRunController&) = delete;

    // Takes the run lock without waiting: false while a run is active. After true, either
    // Start the run or Cancel it.
    bool TryBegin();
    // Gives the lock back when the run could not be set up after all.
    void Cancel();
    // Clears a stop left from before, and starts measuring the conditions on the worker.
    void Start(std::vector<TestCondition> conditions);
    // Asks the worker to stop after the condition it measures; false when a stop is already
    // pending (the signal is released once, however often this is called).
    bool RequestStop();
    // The run's finished notice was handled: joins the worker and releases the run lock.
    void OnRunFinished();
    // A notice of the worker has arrived; the front end tells every one.
    void OnNotice();
    // A stop was asked for kNotReturningSeconds ago or more and no notice has come since: the
    // worker is inside a library call that does not return (a long one posts notices).
    bool IsLibraryNotReturning();
    static constexpr double kNotReturningSeconds = 5.0;

    // No run holds the lock now.
    bool IsIdle();
    // Waits up to the time for the lock to come back; true when no run holds it any more.
    bool WaitIdle(unsigned milliseconds);
    // Between Start and OnRunFinished.
    bool IsRunActive() const { return m_bRunActive; }

    const std::vector<TestCondition>& Conditions() const { return m_conditions; }
    const CSemaphore& StopSignal() const { return m_stopSignal; }
    const CSemaphore& RunLock() const { return m_runLock; }

private:
    CSemaphore m_stopSignal { 0, 1 };
    CSemaphore m_runLock { 1, 1 };
    std::vector<TestCondition> m_conditions;
    BenchRunContext m_context;
    BenchStarter m_starter;
    std::thread m_worker;
    bool m_bRunActive = false;
    bool m_bStopAsked = false;
    double m_dLastSignSeconds = 0.0; // the stop request or the last notice after it
    double Now();
};

} // namespace ravelin
