/*
 * Turns PCM frames into MDCT lines with block types, one frame late. PushFrame shifts the new
 * input into each channel's history, analyses the subbands stored by the previous call, then
 * filters the new input into their place. The delay exists because block switching looks one
 * granule ahead. The first call has nothing stored, so it returns false and leaves out untouched.
 */
#include "analysis/frame_analyser.h"

#include <cstring>

#include "analysis/block_switch.h"

namespace tern {

CFrameAnalyser::CChannel::CChannel(
    const AnalysisSettings& settings, const CAnalysisKernels& kernels, const CFixedRule& rule)
    : filter(kernels)
    , mdct(kernels)
    , psy(settings, kernels, rule)
{
}

CFrameAnalyser::CFrameAnalyser(const AnalysisSettings& settings)
    : m_settings(settings)
    , m_kernels(KernelsFor(settings.units))
    , m_rule(settings)
{
    // With one channel the second pointer stays null, so the loops over channels stop at
    // nChannels.
    for (int ch = 0; ch < m_settings.nChannels; ++ch)
        m_apChannels[ch] = std::make_unique<CChannel>(m_settings, m_kernels, m_rule);
}

// Advances previousType, so it must run exactly once per analysed frame, in stream order.
void CFrameAnalyser::DecideBlockTypes(BlockType types[2][2])
{
    const int channels = m_settings.nChannels;
    // Index 2 is the first granule of the next frame. Without the psychoacoustic model nothing
    // asks for short blocks, and the types stay Long.
    bool wantShort[2][3] = {};
    if (m_settings.bPsychoacoustic)
        for (int ch = 0; ch < channels; ++ch)
            for (int g = 0; g < 3; ++g)
                wantShort[ch][g] = HasAttack(m_apChannels[ch]->afPcm + GranuleOrigin(g) - kAttackLead);
    // An attack in one channel switches both. As both start from Long and then see equal wishes,
    // their types remain equal.
    if (m_settings.bSameBlockTypes && channels == 2)
        for (int g = 0; g < 3; ++g)
            wantShort[0][g] = wantShort[1][g] = wantShort[0][g] || wantShort[1][g];
    for (int ch = 0; ch < channels; ++ch) {
        CChannel& channel = *m_apChannels[ch];
        for (int g = 0; g < 2; ++g) {
            types[g][ch] = NextBlockType(channel.previousType, wantShort[ch][g], wantShort[ch][g + 1]);
            channel.previousType = types[g][ch];
        }
    }
}

bool CFrameAnalyser::PushFrame(const float* const pcm[2], FrameAnalysis& out)
{
    const bool ready = m_bPending;
    for (int ch = 0; ch < m_settings.nChannels; ++ch) {
        float* history = m_apChannels[ch]->afPcm;
        // Drops the oldest of the three frames; source and target overlap, which memcpy would not
        // allow.
        std::memmove(history, history + kFrameSamples, sizeof(float) * (kHistory - kFrameSamples));
        std::memcpy(history + kHistory - kFrameSamples, pcm[ch], sizeof(float) * kFrameSamples);
    }
    // The stored subbands belong to the middle frame of the history, and the newest frame serves
    // as lookahead.
    if (ready) {
        BlockType types[2][2] = {};
        DecideBlockTypes(types);
        for (int ch = 0; ch < m_settings.nChannels; ++ch) {
            CChannel& channel = *m_apChannels[ch];
            for (int gr = 0; gr < 2; ++gr) {
                GranuleAnalysis& granule = out.granule[gr][ch];
                granule.blockType = types[gr][ch];
                channel.mdct.Transform(channel.afSubbands[gr], granule.blockType, granule.xr);
                if (m_settings.bPsychoacoustic) {
                    // Here the rule only clears lines; Apply would also fill the allowed noise
                    // from its fixed ratio.
                    m_rule.Cutoff(granule);
                    channel.psy.Analyse(channel.afPcm + GranuleOrigin(gr), granule);
                } else {
                    m_rule.Apply(granule);
                    granule.perceptualEntropy = 0.0f;
                }
            }
        }
    }
    // Overwrites afSubbands, so it has to follow the analysis above.
    for (int ch = 0; ch < m_settings.nChannels; ++ch)
        m_apChannels[ch]->filter.Process(pcm[ch], m_apChannels[ch]->afSubbands);
    m_bPending = true;
    return ready;
}

std::unique_ptr<IFrameAnalyser> CreateFrameAnalyser(const AnalysisSettings& settings)
{
    return std::make_unique<CFrameAnalyser>(settings);
}

} // namespace tern
