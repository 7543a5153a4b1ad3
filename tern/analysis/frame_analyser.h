#pragma once

#include <memory>

#include "analysis/fixed_rule.h"
#include "analysis/mdct_stage.h"
#include "analysis/subband_filter.h"
#include "frame_analysis.h"

namespace tern {

class CFrameAnalyser : public IFrameAnalyser {
public:
    explicit CFrameAnalyser(const AnalysisSettings& settings);

    bool PushFrame(const float* const pcm[2], FrameAnalysis& out) override;
    int DelayFrames() const override { return 1; }

private:
    struct CChannel {
        explicit CChannel(const CAnalysisKernels& kernels);
        CSubbandFilter filter;
        CMdctStage mdct;
        // Subband samples of the frame waiting for its analysis.
        float afSubbands[2][32][18] = {};
    };

    AnalysisSettings m_settings;
    const CAnalysisKernels& m_kernels;
    CFixedRule m_rule;
    std::unique_ptr<CChannel> m_apChannels[2];
    bool m_bPending = false;
};

} // namespace tern
