/*
 * Turns granules of 576 spectral lines back into samples in double precision, and makes seeded
 * noise as test input. A granule passes through the alias butterflies, an inverse MDCT in each
 * subband, and 18 steps of the synthesis filterbank that give 32 samples each. The overlap and the
 * filterbank's history stay in the object between calls, so an object serves one channel and must
 * get its granules in stream order.
 */
#include "analysis_reference.h"

#include <cmath>
#include <numbers>
#include <random>

#include "analysis/analysis_tables.h"

namespace tern::test {

namespace {

const double kPi = std::numbers::pi;

} // namespace

CReferenceSynthesis::CReferenceSynthesis()
{
    // The synthesis window is 32 times the analysis window.
    const float* c = AnalysisWindow();
    for (int i = 0; i < 512; ++i)
        m_adWindow[i] = 32.0 * c[i];
}

void CReferenceSynthesis::Granule(const float* xrIn, BlockType type, std::vector<double>& out)
{
    double xr[576];
    for (int i = 0; i < 576; ++i)
        xr[i] = xrIn[i];
    float cs[8], ca[8];
    AliasCoefficients(cs, ca);
    if (type != BlockType::Short)
        for (int sb = 1; sb < 32; ++sb)
            for (int i = 0; i < 8; ++i) {
                const double upper = xr[18 * sb - 1 - i];
                const double lower = xr[18 * sb + i];
                xr[18 * sb - 1 - i] = upper * cs[i] - lower * ca[i];
                xr[18 * sb + i] = lower * cs[i] + upper * ca[i];
            }
    float window[36], shortWindow[12];
    BlockWindow(type, window);
    ShortWindow(shortWindow);
    double subband[18][32];
    for (int sb = 0; sb < 32; ++sb) {
        double z[36] = {};
        if (type == BlockType::Short) {
            for (int w = 0; w < 3; ++w)
                for (int i = 0; i < 12; ++i) {
                    double sum = 0.0;
                    for (int k = 0; k < 6; ++k)
                        sum += xr[192 * w + 6 * sb + k] * std::cos(kPi / 24.0 * (2 * i + 1 + 6) * (2 * k + 1));
                    // The windows start at 6, 12 and 18 and overlap by six, so they must add up.
                    z[6 + 6 * w + i] += sum * shortWindow[i];
                }
        } else {
            for (int i = 0; i < 36; ++i) {
                double sum = 0.0;
                for (int k = 0; k < 18; ++k)
                    sum += xr[18 * sb + k] * std::cos(kPi / 72.0 * (2 * i + 1 + 18) * (2 * k + 1));
                z[i] = sum * window[i];
            }
        }
        for (int i = 0; i < 18; ++i) {
            double value = z[i] + m_adOverlap[sb][i];
            m_adOverlap[sb][i] = z[18 + i];
            // Undoes the frequency inversion of the odd subbands.
            if ((sb & 1) && (i & 1))
                value = -value;
            subband[i][sb] = value;
        }
    }
    for (int t = 0; t < 18; ++t) {
        // Runs downwards so that no entry is overwritten before it has moved.
        for (int i = 1023; i >= 64; --i)
            m_adV[i] = m_adV[i - 64];
        for (int i = 0; i < 64; ++i) {
            double sum = 0.0;
            for (int k = 0; k < 32; ++k)
                sum += std::cos((16 + i) * (2 * k + 1) * kPi / 64.0) * subband[t][k];
            m_adV[i] = sum;
        }
        double u[512];
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 32; ++j) {
                u[64 * i + j] = m_adV[128 * i + j];
                u[64 * i + 32 + j] = m_adV[128 * i + 96 + j];
            }
        for (int j = 0; j < 32; ++j) {
            double sum = 0.0;
            for (int i = 0; i < 16; ++i)
                sum += u[j + 32 * i] * m_adWindow[j + 32 * i];
            out.push_back(sum * 32768.0);
        }
    }
}

std::vector<float> Noise(int count, float amplitude, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> samples(count);
    for (float& s : samples)
        s = uniform(generator);
    return samples;
}

} // namespace tern::test
