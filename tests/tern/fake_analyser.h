// A stand-in for the analysis stage: long blocks whose lines are either one fixed line (a tone
// once decoded) or the input samples themselves (content that differs from frame to frame).
#pragma once

#include <algorithm>
#include <deque>
#include <memory>

#include "frame_analysis.h"
#include "segment_encoder.h"

namespace tern_test {

struct FakeAnalysis {
    int nToneLine = -1; // >= 0: every granule holds only this line
    float fToneLevel = 0.1f; // its value (full scale 1)
    float fInputGain = 0.25f / 32768.0f; // otherwise xr[i] = input sample i of the granule times this
    int nDelay = 1;
    bool bBlockCycle = false; // granules cycle long, start, short, stop (both channels alike)
};

class CFakeAnalyser : public tern::IFrameAnalyser {
public:
    CFakeAnalyser(const tern::AnalysisSettings& settings, FakeAnalysis fake)
        : m_settings(settings)
        , m_fake(fake)
    {
    }

    bool PushFrame(const float* const pcm[2], tern::FrameAnalysis& out) override
    {
        auto frame = std::make_unique<tern::FrameAnalysis>();
        for (int gr = 0; gr < 2; ++gr)
            for (int ch = 0; ch < m_settings.nChannels; ++ch) {
                tern::GranuleAnalysis& granule = frame->granule[gr][ch];
                constexpr tern::BlockType kCycle[4]
                    = { tern::BlockType::Long, tern::BlockType::Start, tern::BlockType::Short, tern::BlockType::Stop };
                granule.blockType = m_fake.bBlockCycle ? kCycle[(2 * m_nFrames + gr) % 4] : tern::BlockType::Long;
                for (int i = 0; i < tern::kGranuleLines; ++i) {
                    if (m_fake.nToneLine >= 0)
                        granule.xr[i] = i == m_fake.nToneLine ? m_fake.fToneLevel : 0.0f;
                    else
                        granule.xr[i] = pcm[ch][gr * tern::kGranuleLines + i] * m_fake.fInputGain;
                }
                std::fill(std::begin(granule.xminLong), std::end(granule.xminLong), 1e-6f);
                for (auto& band : granule.xminShort)
                    std::fill(std::begin(band), std::end(band), 1e-7f);
            }
        ++m_nFrames;
        m_pending.push_back(std::move(frame));
        if (static_cast<int>(m_pending.size()) <= m_fake.nDelay)
            return false;
        out = *m_pending.front();
        m_pending.pop_front();
        return true;
    }
    int DelayFrames() const override { return m_fake.nDelay; }

private:
    tern::AnalysisSettings m_settings;
    FakeAnalysis m_fake;
    std::deque<std::unique_ptr<tern::FrameAnalysis>> m_pending;
    long long m_nFrames = 0;
};

inline tern::AnalyserFactory FakeFactory(FakeAnalysis fake)
{
    return [fake](const tern::AnalysisSettings& settings) -> std::unique_ptr<tern::IFrameAnalyser> {
        return std::make_unique<CFakeAnalyser>(settings, fake);
    };
}

} // namespace tern_test
