/*
 * Turns a granule's 32 x 18 subband samples into 576 frequency lines through the MDCT kernel. The
 * constructor fills the windows and butterfly coefficients once. Transform puts the saved granule
 * before the new one and then saves the new one, so calls must come in granule order.
 */
#include "analysis/mdct_stage.h"

#include <cstring>

#include "analysis/analysis_tables.h"

namespace tern {

CMdctStage::CMdctStage(const CAnalysisKernels& kernels)
    : m_kernels(kernels)
    , m_tables(KernelTables())
{
    for (int type = 0; type < 4; ++type)
        BlockWindow(static_cast<BlockType>(type), m_afWindows[type]);
    ShortWindow(m_afShortWindow);
    AliasCoefficients(m_afCs, m_afCa);
}

void CMdctStage::Transform(const float (*samples)[18], BlockType type, float* xr)
{
    float block[36];
    for (int sb = 0; sb < 32; ++sb) {
        std::memcpy(block, m_afPrevious[sb], sizeof(float) * 18);
        std::memcpy(block + 18, samples[sb], sizeof(float) * 18);
        if (type == BlockType::Short) {
            // The three windows read 12 samples each from offsets 6, 12 and 18, overlapping by
            // half and leaving out the outer six samples on either side.
            for (int w = 0; w < 3; ++w)
                m_kernels.pfnMdct(block + 6 + 6 * w, m_afShortWindow, 6, m_tables, xr + 192 * w + 6 * sb);
        } else {
            m_kernels.pfnMdct(block, m_afWindows[static_cast<int>(type)], 18, m_tables, xr + 18 * sb);
        }
    }
    std::memcpy(m_afPrevious, samples, sizeof(m_afPrevious));
    if (type == BlockType::Short)
        return;
    for (int sb = 1; sb < 32; ++sb)
        for (int i = 0; i < 8; ++i) {
            // Lines are mirrored about the subband boundary, 17 with 18, then 16 with 19. Both are
            // read before either is written.
            const float upper = xr[18 * sb - 1 - i];
            const float lower = xr[18 * sb + i];
            xr[18 * sb - 1 - i] = upper * m_afCs[i] + lower * m_afCa[i];
            xr[18 * sb + i] = lower * m_afCs[i] - upper * m_afCa[i];
        }
}

} // namespace tern
