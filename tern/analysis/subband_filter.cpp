/*
 * Runs the polyphase kernel 36 times, 32 samples apart, over a buffer that carries the last 480
 * samples into the next call.
 */
#include "analysis/subband_filter.h"

#include <cstring>

namespace tern {

CSubbandFilter::CSubbandFilter(const CAnalysisKernels& kernels)
    : m_kernels(kernels)
    , m_tables(KernelTables())
{
}

void CSubbandFilter::Process(const float* pcm, float (*out)[32][18])
{
    std::memcpy(m_afHistory + 480, pcm, sizeof(float) * kFrameSamples);
    float step[32];
    for (int t = 0; t < 36; ++t) {
        // Step t reads 512 samples from 32 * t; the last ends at 1631, the buffer's final entry.
        m_kernels.pfnPolyphase(m_afHistory + 32 * t, m_tables, step);
        const int granule = t / 18;
        const int sample = t % 18;
        for (int sb = 0; sb < 32; ++sb)
            out[granule][sb][sample] = (sb & sample & 1) ? -step[sb] : step[sb];
    }
    std::memmove(m_afHistory, m_afHistory + kFrameSamples, sizeof(float) * 480);
}

} // namespace tern
