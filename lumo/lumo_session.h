#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "encoder_settings.h"
#include "segment_encoder.h"
#include "segment_plan.h"
#include "segment_pool.h"

namespace lumo {

// One encoding pass as the ten entry points drive it. The input and output callbacks are only
// called from these functions, on the caller's thread. With one worker the caller's thread
// encodes frame by frame; with more, whole segments go to the worker threads and come back in
// order. Calls out of order are refused with a non-zero result.
class CLumoSession {
public:
    CLumoSession() = default;
    ~CLumoSession() = default;
    CLumoSession(const CLumoSession&) = delete;
    CLumoSession& operator=(const CLumoSession&) = delete;

    std::int32_t InitializeWork();
    std::int32_t SetConfigure(std::int32_t code, std::int32_t value, void* pointer);
    std::int32_t DetectConfigure();
    std::int32_t ProcessFrame();
    std::int32_t ProcessTrack();
    std::int32_t CloseCoder();
    std::int32_t EndCoder();

private:
    enum class EState { Idle, Configuring, Encoding, Ended };
    struct COpenSegment {
        std::int64_t nSegment = 0;
        std::unique_ptr<CSegmentEncoder> pEncoder; // one worker: encoded as the input arrives
        std::unique_ptr<CSegmentJob> pJob; // several: collected, then handed to the pool
    };

    bool ReadBlock();
    void Distribute(const std::int16_t* samples, std::int64_t first, std::int64_t count);
    void OpenSegmentsBefore(std::int64_t endSample);
    void FinishSegment(COpenSegment& open, EFinish finish, std::int64_t endFrame);
    void EmitFrontOutput();
    void EmitPoolOutput(bool wait);
    void EndStream();
    void Emit(std::vector<std::uint8_t> bytes);
    std::optional<std::int64_t> DeclaredSamples() const;
    std::int32_t Result() const { return m_bFailed ? 2 : 0; }

    EState m_eState = EState::Idle;
    CEncoderSettings m_settings;
    std::optional<CSegmentPlan> m_plan;
    std::unique_ptr<CSegmentPool> m_pPool;
    std::deque<COpenSegment> m_vOpen;
    std::int64_t m_nNextSegment = 0;
    std::int64_t m_nSamplesRead = 0;
    bool m_bInputEnded = false;
    bool m_bFailed = false;
    bool m_bHeaderPending = false;
    std::vector<std::int16_t> m_vBlock;
};

} // namespace lumo
