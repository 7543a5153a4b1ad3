#pragma once

#include <memory>

#include "analysis/fixed_rule.h"
#include "analysis/mdct_stage.h"
#include "analysis/psy_model.h"
#include "analysis/subband_filter.h"
#include "frame_analysis.h"

namespace tern {

// Frame k is analysed when frame k + 1 arrives: the block type of its second granule depends on
// an attack in the first granule of frame k + 1.
class CFrameAnalyser : public IFrameAnalyser {
public:
    explicit CFrameAnalyser(const AnalysisSettings& settings);

    bool PushFrame(const float* const pcm[2], FrameAnalysis& out) override;
    int DelayFrames() const override { return 1; }

    // Input samples kept per channel: frames k - 1, k and k + 1.
    static constexpr int kHistory = 3 * kFrameSamples;
    // Where granule g of frame k starts in that history (g = 2: the next frame's first).
    static int GranuleOrigin(int g) { return kFrameSamples + kGranuleLines * g; }
    // A granule's attack span, the 576 samples its three short windows are centred on, starts
    // this many samples before its origin: the filterbank delays its subband samples by about
    // 224 samples and a block begins with the previous granule's.
    static constexpr int kAttackLead = 528;

private:
    struct CChannel {
        CChannel(const AnalysisSettings& settings, const CAnalysisKernels& kernels, const CFixedRule& rule);
        CSubbandFilter filter;
        CMdctStage mdct;
        CPsyModel psy;
        // Subband samples of the frame waiting for its analysis.
        float afSubbands[2][32][18] = {};
        float afPcm[kHistory] = {};
        BlockType previousType = BlockType::Long;
    };

    void DecideBlockTypes(BlockType types[2][2]);

    AnalysisSettings m_settings;
    const CAnalysisKernels& m_kernels;
    CFixedRule m_rule;
    std::unique_ptr<CChannel> m_apChannels[2];
    bool m_bPending = false;
};

} // namespace tern
