// One segment of the stream: frames [first, end) coded by an analyser and a reservoir of their
// own. The analyser starts a few frames early so that its state at `first` does not depend on
// where the encoding started, and the segment ends with an empty reservoir, so segments join
// without referring to each other's bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "coding_kernels.h"
#include "encoder_settings.h"
#include "frame_analysis.h"
#include "frame_coder.h"
#include "stream_assembler.h"

namespace tern {

using AnalyserFactory = std::function<std::unique_ptr<IFrameAnalyser>(const AnalysisSettings&)>;

constexpr int kSegmentFrames = 256;
constexpr int kLeadInFrames = 2;

AnalysisSettings AnalysisSettingsFor(const EncoderSettings& settings);

class CSegmentEncoder {
public:
    CSegmentEncoder(const EncoderSettings& settings, const CodingKernels& kernels, const AnalyserFactory& factory,
        long long nFirstFrame, long long nEndFrame);

    // The input frames this segment reads: [FirstInput(), EndInput()).
    long long FirstInput() const { return m_nFirstInput; }
    long long EndInput() const { return m_nEndFrame + m_pAnalyser->DelayFrames(); }
    long long EndFrame() const { return m_nEndFrame; }
    // A segment told where the stream ends stops there.
    void SetEndFrame(long long nEndFrame) { m_nEndFrame = std::min(m_nEndFrame, nEndFrame); }

    // Interleaved 16-bit input of frame NextInput() (1152 samples per input channel), or nullptr
    // for silence past the end of the input.
    void PushFrame(const std::int16_t* interleaved);
    long long NextInput() const { return m_nNextInput; }
    bool Finished() const { return m_nNextInput >= EndInput(); }
    // Pushes silence up to the end and passes on every frame.
    void Finish();

    std::vector<std::uint8_t>& Output() { return m_assembler.Output(); }

private:
    void CodeFrame(const FrameAnalysis& analysis, long long nFrame);

    const EncoderSettings m_settings;
    std::unique_ptr<IFrameAnalyser> m_pAnalyser;
    CFrameCoder m_coder;
    CStreamAssembler m_assembler;
    const BandLayout& m_layout;
    long long m_nFirstFrame;
    long long m_nEndFrame;
    long long m_nFirstInput;
    long long m_nNextInput;
    std::vector<float> m_vPcm[2];
    std::unique_ptr<FrameAnalysis> m_pAnalysis;
    std::unique_ptr<CodedFrame> m_pCoded;
};

} // namespace tern
