#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "encoder_settings.h"
#include "segment_encoder.h"
#include "segment_plan.h"

namespace lumo {

// One segment's whole input range and, once a worker is done with it, its kept frames.
struct CSegmentJob {
    std::int64_t nSegment = 0;
    std::vector<std::int16_t> vSamples; // interleaved
    EFinish eFinish = EFinish::Complete;
    std::int64_t nEndFrame = 0;
    std::vector<std::uint8_t> vOutput;
    bool bFailed = false;
};

// Worker threads that encode whole segments. Jobs come back in the order they were submitted;
// the threads never call back into the host.
class CSegmentPool {
public:
    CSegmentPool(const CEncoderSettings& settings, const CSegmentPlan& plan, int workers);
    // Drops jobs not yet started and waits for the running ones.
    ~CSegmentPool();
    CSegmentPool(const CSegmentPool&) = delete;
    CSegmentPool& operator=(const CSegmentPool&) = delete;

    void Submit(std::unique_ptr<CSegmentJob> job);
    // Jobs submitted and not yet taken back.
    std::size_t Outstanding() const;
    // The oldest job when it is done (or, with wait, once it is); nullptr when none is left.
    std::unique_ptr<CSegmentJob> TakeOldest(bool wait);

private:
    struct CEntry {
        std::unique_ptr<CSegmentJob> pJob;
        bool bDone = false;
    };
    void Run();
    void Stop();

    CEncoderSettings m_settings;
    CSegmentPlan m_plan;
    mutable std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_jobDone;
    std::deque<std::shared_ptr<CEntry>> m_vOrder;
    std::deque<std::shared_ptr<CEntry>> m_vWaiting;
    bool m_bStopping = false;
    std::vector<std::thread> m_vThreads;
};

} // namespace lumo
