/*
 * Turns 16-bit input into coded bytes for one run of frames. PushFrame spreads the samples over
 * two float channels and feeds the analyser; an analysis that falls inside the run goes to
 * CodeFrame, which has it coded within the bits at hand and passes the result to the assembler.
 * Input has to arrive in frame order, and Finish comes last.
 */
#include "segment_encoder.h"

#include <algorithm>

namespace tern {

AnalysisSettings AnalysisSettingsFor(const EncoderSettings& settings)
{
    AnalysisSettings analysis;
    analysis.nSampleRate = settings.nSampleRate;
    analysis.nChannels = settings.OutputChannels();
    analysis.bPsychoacoustic = settings.bPsychoacoustic;
    analysis.bSameBlockTypes = settings.mode == ChannelMode::Joint;
    analysis.units = settings.units;
    analysis.nBitrateKbps = settings.nBitrateKbps;
    return analysis;
}

// A segment that starts at frame 256 reads input from frame 254, while one that starts at 0 has no
// earlier input to warm up on.
CSegmentEncoder::CSegmentEncoder(const EncoderSettings& settings, const CodingKernels& kernels,
    const AnalyserFactory& factory, long long nFirstFrame, long long nEndFrame)
    : m_settings(settings)
    , m_pAnalyser(factory(AnalysisSettingsFor(settings)))
    , m_coder(settings, kernels)
    , m_assembler(settings, 511)
    , m_layout(BandsFor(settings.nSampleRate))
    , m_nFirstFrame(nFirstFrame)
    , m_nEndFrame(nEndFrame)
    , m_nFirstInput(std::max(0LL, nFirstFrame - kLeadInFrames))
    , m_nNextInput(m_nFirstInput)
    , m_pAnalysis(std::make_unique<FrameAnalysis>())
    , m_pCoded(std::make_unique<CodedFrame>())
{
    m_vPcm[0].resize(kFrameSamples);
    m_vPcm[1].resize(kFrameSamples);
}

void CSegmentEncoder::PushFrame(const std::int16_t* interleaved)
{
    const int inputs = m_settings.nInputChannels;
    const bool downmix = m_settings.OutputChannels() == 1 && inputs == 2;
    for (int i = 0; i < kFrameSamples; ++i) {
        if (!interleaved) {
            m_vPcm[0][i] = 0.0f;
            m_vPcm[1][i] = 0.0f;
        } else if (inputs == 1) {
            m_vPcm[0][i] = interleaved[i];
            m_vPcm[1][i] = interleaved[i];
        } else if (downmix) {
            m_vPcm[0][i] = 0.5f * (static_cast<float>(interleaved[2 * i]) + static_cast<float>(interleaved[2 * i + 1]));
            m_vPcm[1][i] = m_vPcm[0][i];
        } else {
            m_vPcm[0][i] = interleaved[2 * i];
            m_vPcm[1][i] = interleaved[2 * i + 1];
        }
    }
    const float* const pcm[2] = { m_vPcm[0].data(), m_vPcm[1].data() };
    // Results come DelayFrames() pushes late: with a delay of 1, pushing input 256 yields frame
    // 255. Results from the lead-in fall below m_nFirstFrame and are dropped.
    const long long analysed = m_nNextInput - m_pAnalyser->DelayFrames();
    ++m_nNextInput;
    if (m_pAnalyser->PushFrame(pcm, *m_pAnalysis) && analysed >= m_nFirstFrame && analysed < m_nEndFrame)
        CodeFrame(*m_pAnalysis, analysed);
}

void CSegmentEncoder::CodeFrame(const FrameAnalysis& analysis, long long nFrame)
{
    // Both sizes are read before Add, which changes the reservoir. The second limit is the one Add
    // asserts, in bits here and bytes there.
    const int slot = m_assembler.SlotBytes(nFrame);
    const int reservoir = m_assembler.ReservoirBytes();
    m_coder.Code(analysis, slot * 8, (slot + reservoir) * 8, *m_pCoded);
    m_assembler.Add(*m_pCoded, nFrame, m_layout);
}

void CSegmentEncoder::Finish()
{
    while (!Finished())
        PushFrame(nullptr);
    m_assembler.Flush();
}

} // namespace tern
