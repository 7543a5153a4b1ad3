#include "analysis/frame_analyser.h"

namespace tern {

CFrameAnalyser::CChannel::CChannel(const CAnalysisKernels& kernels)
    : filter(kernels)
    , mdct(kernels)
{
}

CFrameAnalyser::CFrameAnalyser(const AnalysisSettings& settings)
    : m_settings(settings)
    , m_kernels(KernelsFor(settings.units))
    , m_rule(settings)
{
    for (int ch = 0; ch < m_settings.nChannels; ++ch)
        m_apChannels[ch] = std::make_unique<CChannel>(m_kernels);
}

bool CFrameAnalyser::PushFrame(const float* const pcm[2], FrameAnalysis& out)
{
    const bool ready = m_bPending;
    for (int ch = 0; ch < m_settings.nChannels; ++ch) {
        CChannel& channel = *m_apChannels[ch];
        if (ready)
            for (int gr = 0; gr < 2; ++gr) {
                GranuleAnalysis& granule = out.granule[gr][ch];
                granule.blockType = BlockType::Long;
                channel.mdct.Transform(channel.afSubbands[gr], granule.blockType, granule.xr);
                m_rule.Apply(granule);
                granule.perceptualEntropy = 0.0f;
            }
        channel.filter.Process(pcm[ch], channel.afSubbands);
    }
    m_bPending = true;
    return ready;
}

std::unique_ptr<IFrameAnalyser> CreateFrameAnalyser(const AnalysisSettings& settings)
{
    return std::make_unique<CFrameAnalyser>(settings);
}

} // namespace tern
