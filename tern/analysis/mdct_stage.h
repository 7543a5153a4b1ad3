#pragma once

#include "analysis/kernels.h"

namespace tern {

// The MDCT of one channel's granules, with the block windows and, for long, start and stop
// blocks, the alias-reduction butterflies. It keeps the previous granule's subband samples,
// the first half of every block.
class CMdctStage {
public:
    explicit CMdctStage(const CAnalysisKernels& kernels);

    // samples: the granule's [subband][18] from CSubbandFilter; xr: 576 lines, short blocks as
    // three windows of 192 lines one after the other.
    void Transform(const float (*samples)[18], BlockType type, float* xr);

private:
    const CAnalysisKernels& m_kernels;
    const CKernelTables& m_tables;
    float m_afPrevious[32][18] = {};
    float m_afWindows[4][36];
    float m_afShortWindow[12];
    float m_afCs[8];
    float m_afCa[8];
};

} // namespace tern
