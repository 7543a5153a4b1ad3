/*
 * Encodes segments on a fixed set of threads and hands the results back in submission order.
 * Submit puts each entry into two queues: workers pop the waiting queue in Run, while TakeOldest
 * looks only at the front of the order queue. One mutex guards both queues, the stop flag and the
 * done flags. A job's output is written without the lock by the worker that took it, before its
 * done flag is set.
 */
#include "segment_pool.h"

namespace lumo {

CSegmentPool::CSegmentPool(const CEncoderSettings& settings, const CSegmentPlan& plan, int workers)
    : m_settings(settings)
    , m_plan(plan)
{
    m_vThreads.reserve(static_cast<std::size_t>(workers));
    try {
        for (int i = 0; i < workers; ++i)
            m_vThreads.emplace_back([this] { Run(); });
    } catch (...) {
        // No destructor runs for a half-built pool, and a joinable thread must not be destroyed.
        Stop();
        throw;
    }
}

CSegmentPool::~CSegmentPool()
{
    Stop();
}

void CSegmentPool::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so a worker that has just tested its wait condition cannot fall
        // asleep and miss the wake-up.
        m_bStopping = true;
        m_vWaiting.clear();
    }
    m_workReady.notify_all();
    for (auto& thread : m_vThreads)
        thread.join();
}

void CSegmentPool::Submit(std::unique_ptr<CSegmentJob> job)
{
    auto entry = std::make_shared<CEntry>();
    entry->pJob = std::move(job);
    {
        std::lock_guard lock(m_mutex);
        m_vOrder.push_back(entry);
        m_vWaiting.push_back(entry);
    }
    m_workReady.notify_one();
}

std::size_t CSegmentPool::Outstanding() const
{
    std::lock_guard lock(m_mutex);
    return m_vOrder.size();
}

std::unique_ptr<CSegmentJob> CSegmentPool::TakeOldest(bool wait)
{
    std::unique_lock lock(m_mutex);
    if (m_vOrder.empty())
        return nullptr;
    // Only the front entry counts: if the second job finishes before the first, it stays queued
    // until the first has been taken.
    if (wait)
        m_jobDone.wait(lock, [this] { return m_vOrder.front()->bDone; });
    else if (!m_vOrder.front()->bDone)
        return nullptr;
    auto entry = m_vOrder.front();
    m_vOrder.pop_front();
    return std::move(entry->pJob);
}

void CSegmentPool::Run()
{
    for (;;) {
        std::shared_ptr<CEntry> entry;
        {
            std::unique_lock lock(m_mutex);
            m_workReady.wait(lock, [this] { return m_bStopping || !m_vWaiting.empty(); });
            if (m_bStopping)
                return;
            entry = m_vWaiting.front();
            m_vWaiting.pop_front();
        }
        CSegmentJob& job = *entry->pJob;
        try {
            CSegmentEncoder encoder(m_settings, m_plan, job.nSegment);
            // The count passed is per channel: 2304 interleaved values in 2 channels are 1152.
            encoder.Feed(job.vSamples.data(), static_cast<std::int64_t>(job.vSamples.size()) / m_settings.nChannels);
            encoder.Finish(job.eFinish, job.nEndFrame);
            job.bFailed = !encoder.IsValid();
            job.vOutput = encoder.TakeOutput();
        } catch (...) {
            job.bFailed = true;
        }
        job.vSamples = {};
        {
            std::lock_guard lock(m_mutex);
            entry->bDone = true;
        }
        m_jobDone.notify_all();
    }
}

} // namespace lumo
