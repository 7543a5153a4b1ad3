/*
 * Runs one benchmark at a time on a worker thread, guarded by a semaphore used as the run lock.
 * TryBegin takes the lock; Cancel or OnRunFinished gives it back. The worker works through
 * references to this object's conditions and stop signal.
 */
#include "bench/bench_run_controller.h"

#include <utility>

namespace ravelin {

CBenchRunController::CBenchRunController(
    const CEncoderLib& encoderLib, IBenchNotify& notify, BenchStarter starter, IClockSource& clocks)
    : m_context { encoderLib, m_conditions, m_stopSignal, notify, clocks }
    , m_starter(std::move(starter))
{
}

CBenchRunController::~CBenchRunController()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool CBenchRunController::TryBegin()
{
    return m_runLock.Wait(0);
}

void CBenchRunController::Cancel()
{
    m_runLock.Release();
}

void CBenchRunController::Start(std::vector<TestCondition> conditions)
{
    m_conditions = std::move(conditions);
    // A worker leaves a seen stop signalled, so without this the new run would end before its
    // first condition.
    m_stopSignal.Wait(0);
    if (m_worker.joinable())
        m_worker.join();
    m_bRunActive = true;
    m_bStopAsked = false;
    m_worker = m_starter(m_context);
}

bool CBenchRunController::RequestStop()
{
    // Repeated requests must not restart the waiting time.
    if (m_bRunActive && !m_bStopAsked) {
        m_bStopAsked = true;
        m_dLastSignSeconds = Now();
    }
    return m_stopSignal.Release();
}

void CBenchRunController::OnNotice()
{
    // Stop asked at 10 s, notice at 13 s: the library counts as not returning from 18 s.
    if (m_bStopAsked)
        m_dLastSignSeconds = Now();
}

bool CBenchRunController::IsLibraryNotReturning()
{
    return m_bRunActive && m_bStopAsked && Now() - m_dLastSignSeconds >= kNotReturningSeconds;
}

double CBenchRunController::Now()
{
    IClockSource& clocks = m_context.clocks;
    return static_cast<double>(clocks.PerformanceCounter()) / static_cast<double>(clocks.PerformanceFrequency());
}

void CBenchRunController::OnRunFinished()
{
    // The worker returns right after this notice.
    if (m_worker.joinable())
        m_worker.join();
    m_bRunActive = false;
    m_bStopAsked = false;
    // Released last, so no new run begins before the join.
    m_runLock.Release();
}

bool CBenchRunController::IsIdle()
{
    return WaitIdle(0);
}

bool CBenchRunController::WaitIdle(unsigned milliseconds)
{
    if (!m_runLock.Wait(milliseconds))
        return false;
    m_runLock.Release();
    return true;
}

} // namespace ravelin
