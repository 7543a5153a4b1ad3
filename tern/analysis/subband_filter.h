#pragma once

#include "analysis/kernels.h"

namespace tern {

// The polyphase analysis filterbank of one channel: 1152 samples in, 36 samples of each of the
// 32 subbands out. Odd samples of odd subbands come out negated, as the MDCT that follows
// expects.
class CSubbandFilter {
public:
    explicit CSubbandFilter(const CAnalysisKernels& kernels);

    // out[granule][subband][sample], 2 x 32 x 18.
    void Process(const float* pcm, float (*out)[32][18]);

private:
    const CAnalysisKernels& m_kernels;
    const CKernelTables& m_tables;
    // The last 480 samples of the previous frame, then the current frame.
    float m_afHistory[480 + kFrameSamples] = {};
};

} // namespace tern
