// What the analysis stage's lines mean: where a tone lands, the scale of the lines, the
// bandwidth and the fixed rule's allowed noise, and that the same input gives the same output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "analysis/fixed_rule.h"
#include "analysis/mdct_stage.h"
#include "analysis/subband_filter.h"
#include "analysis_reference.h"
#include "frame_analysis.h"

namespace tern::test {
namespace {

std::vector<float> Tone(double frequency, double amplitude, int rate, int count)
{
    std::vector<float> samples(count);
    for (int n = 0; n < count; ++n)
        samples[n] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * n / rate));
    return samples;
}

// Runs the public analyser over whole frames; returns the analysed frames.
std::vector<FrameAnalysis> Analyse(
    const AnalysisSettings& settings, const std::vector<float>& left, const std::vector<float>& right)
{
    auto analyser = CreateFrameAnalyser(settings);
    std::vector<FrameAnalysis> frames;
    FrameAnalysis out;
    for (size_t f = 0; (f + 1) * kFrameSamples <= left.size(); ++f) {
        const float* pcm[2] = { left.data() + f * kFrameSamples, right.data() + f * kFrameSamples };
        if (analyser->PushFrame(pcm, out))
            frames.push_back(out);
    }
    return frames;
}

struct ToneCase {
    int nRate;
    double dFrequency;
};

class ToneTest : public ::testing::TestWithParam<ToneCase> { };

TEST_P(ToneTest, EnergyLandsInTheToneLines)
{
    const ToneCase param = GetParam();
    AnalysisSettings settings;
    settings.nSampleRate = param.nRate;
    settings.bPsychoacoustic = false;
    const std::vector<float> tone = Tone(param.dFrequency, 16000.0, param.nRate, 8 * kFrameSamples);
    const std::vector<FrameAnalysis> frames = Analyse(settings, tone, tone);
    ASSERT_EQ(frames.size(), 7u);
    // Line k of a long block is centred on (k + 1/2) fs / 1152.
    const double expected = param.dFrequency * 1152.0 / param.nRate - 0.5;
    for (size_t f = 2; f < frames.size(); ++f)
        for (int gr = 0; gr < 2; ++gr) {
            const float* xr = frames[f].granule[gr][0].xr;
            int peak = 0;
            double total = 0.0, near = 0.0;
            for (int k = 0; k < 576; ++k) {
                total += xr[k] * xr[k];
                if (std::fabs(xr[k]) > std::fabs(xr[peak]))
                    peak = k;
                if (std::fabs(k - expected) <= 3.0)
                    near += xr[k] * xr[k];
            }
            EXPECT_LE(std::fabs(peak - expected), 1.0) << param.dFrequency;
            EXPECT_GT(near / total, 0.97) << param.dFrequency;
        }
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneTest,
    ::testing::Values(ToneCase { 44100, 1000.0 }, ToneCase { 44100, 440.0 }, ToneCase { 44100, 12345.0 },
        ToneCase { 48000, 5000.0 }, ToneCase { 32000, 7000.0 }, ToneCase { 44100, 1378.125 * 3 }));

// kLineEnergyPerPower converts powers into the lines' units (the threshold in quiet relies on
// it): white noise of known power, without the bandwidth cut.
TEST(AnalysisScale, LineEnergyFollowsThePower)
{
    CSubbandFilter filter(ScalarKernels());
    CMdctStage mdct(ScalarKernels());
    const float amplitude = 12000.0f;
    const std::vector<float> noise = Noise(16 * kFrameSamples, amplitude, 11);
    float subbands[2][32][18];
    float xr[576];
    double energy = 0.0;
    int granules = 0;
    for (int f = 0; f < 16; ++f) {
        filter.Process(noise.data() + f * kFrameSamples, subbands);
        for (int gr = 0; gr < 2; ++gr) {
            mdct.Transform(subbands[gr], BlockType::Long, xr);
            if (f < 2)
                continue;
            for (float line : xr)
                energy += line * line;
            ++granules;
        }
    }
    const double power = (amplitude / 32768.0) * (amplitude / 32768.0) / 3.0;
    EXPECT_NEAR(energy / granules / power, kLineEnergyPerPower, 0.05 * kLineEnergyPerPower);
}

TEST(AnalysisFixedRule, BandwidthAndAllowedNoise)
{
    // 128 kbps stereo keeps 15-17 kHz; more bits keep more, never past the Nyquist frequency.
    EXPECT_GE(BandwidthHz(128, 2, 44100), 15000.0);
    EXPECT_LE(BandwidthHz(128, 2, 44100), 17000.0);
    EXPECT_LT(BandwidthHz(64, 2, 44100), BandwidthHz(128, 2, 44100));
    EXPECT_LT(BandwidthHz(320, 1, 32000), 16000.0);

    AnalysisSettings settings;
    settings.bPsychoacoustic = false;
    const std::vector<float> noise = Noise(6 * kFrameSamples, 8000.0f, 5);
    const std::vector<float> silence(6 * kFrameSamples, 0.0f);
    const std::vector<FrameAnalysis> frames = Analyse(settings, noise, silence);
    const CFixedRule rule(settings);
    for (const FrameAnalysis& frame : frames)
        for (int gr = 0; gr < 2; ++gr) {
            const GranuleAnalysis& loud = frame.granule[gr][0];
            const GranuleAnalysis& quiet = frame.granule[gr][1];
            EXPECT_EQ(loud.blockType, BlockType::Long);
            for (int k = rule.LongCutoff(); k < 576; ++k)
                ASSERT_EQ(loud.xr[k], 0.0f) << k;
            for (int b = 0; b < kLongBands; ++b) {
                // Silence may take only the threshold in quiet; a loud band more, but less than
                // its own energy.
                EXPECT_EQ(quiet.xminLong[b], rule.QuietLong(b));
                EXPECT_GT(quiet.xminLong[b], 0.0f);
                EXPECT_TRUE(std::isfinite(loud.xminLong[b]));
                EXPECT_GE(loud.xminLong[b], rule.QuietLong(b));
            }
            // Noise at 8000 of 32768 is far above the threshold in quiet in the middle bands.
            EXPECT_GT(loud.xminLong[10], 100.0f * rule.QuietLong(10));
        }
}

TEST(AnalysisDeterminism, SameInputSameOutput)
{
    for (bool psychoacoustic : { false, true }) {
        AnalysisSettings settings;
        settings.bPsychoacoustic = psychoacoustic;
        std::vector<float> left = Noise(10 * kFrameSamples, 9000.0f, 21);
        const std::vector<float> right = Tone(3000.0, 5000.0, 44100, 10 * kFrameSamples);
        // A click halfway, so that the block switching has something to do.
        for (int n = 0; n < 4 * kFrameSamples; ++n)
            left[n] *= 0.001f;
        const std::vector<FrameAnalysis> first = Analyse(settings, left, right);
        const std::vector<FrameAnalysis> second = Analyse(settings, left, right);
        ASSERT_EQ(first.size(), second.size());
        for (size_t f = 0; f < first.size(); ++f)
            EXPECT_EQ(std::memcmp(&first[f], &second[f], sizeof(FrameAnalysis)), 0) << f;
    }
}

} // namespace
} // namespace tern::test
