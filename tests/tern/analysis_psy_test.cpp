// The psycho-acoustic model: a tone is a stronger masker of its neighbours than of itself, noise
// masks more of itself than a tone does, silence falls back on the threshold in quiet, and the
// perceptual entropy follows how much is audible.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/analysis_tables.h"
#include "analysis/fixed_rule.h"
#include "analysis_reference.h"
#include "frame_analysis.h"

namespace tern::test {
namespace {

// Length of each test signal in frames. The signals are sized from it, and fixed positions such as
// 4 * kFrameSamples + 300 must stay inside it.
constexpr int kFrames = 8;

// Feeds the same samples to both channels, so reading channel 0 is enough. A frame is kept only
// when PushFrame returns true, so an index into the result counts returned frames and need not
// equal the input frame number. The signal must hold kFrames * kFrameSamples samples.
std::vector<FrameAnalysis> Analyse(const AnalysisSettings& settings, const std::vector<float>& left)
{
    auto analyser = CreateFrameAnalyser(settings);
    std::vector<FrameAnalysis> frames;
    FrameAnalysis out;
    for (int f = 0; f < kFrames; ++f) {
        const float* pcm[2] = { left.data() + f * kFrameSamples, left.data() + f * kFrameSamples };
        if (analyser->PushFrame(pcm, out))
            frames.push_back(out);
    }
    return frames;
}

// The noise arguments other than the amplitude are fixed, so two signals with equal noise
// amplitude are meant to differ by the tone alone. The tone's phase step assumes 44100 Hz:
// analysed at 32000 Hz, a 700 Hz tone lies at about 508 Hz.
std::vector<float> Signal(double toneHz, double toneAmplitude, float noiseAmplitude)
{
    std::vector<float> samples = Noise(kFrames * kFrameSamples, noiseAmplitude, 17);
    for (int n = 0; n < kFrames * kFrameSamples; ++n)
        samples[n] += static_cast<float>(toneAmplitude * std::sin(2.0 * std::numbers::pi * toneHz * n / 44100.0));
    return samples;
}

// Sums squared lines over the half-open range from one band edge to the next. The edges are those
// of long blocks at 44100 Hz, so the granule must be a long block analysed at that rate.
double BandEnergy(const GranuleAnalysis& granule, int band)
{
    const int* edges = LongBandEdges(44100);
    double e = 0.0;
    for (int i = edges[band]; i < edges[band + 1]; ++i)
        e += granule.xr[i] * granule.xr[i];
    return e;
}

int BandOf(double hz)
{
    const int* edges = LongBandEdges(44100);
    const int line = static_cast<int>(hz * 1152.0 / 44100.0);
    int band = 0;
    // The search has no upper limit on the band, so the frequency must lie below the last band
    // edge.
    while (edges[band + 1] <= line)
        ++band;
    return band;
}

AnalysisSettings ModelOn()
{
    AnalysisSettings settings;
    settings.bPsychoacoustic = true;
    return settings;
}

TEST(AnalysisPsy, AToneGetsLessNoiseForItsEnergyThanTheNoiseAroundIt)
{
    const double toneHz = 1000.0;
    const int toneBand = BandOf(toneHz);
    const int farBand = BandOf(8000.0);
    const std::vector<FrameAnalysis> frames = Analyse(ModelOn(), Signal(toneHz, 20000.0, 200.0f));
    // The first two returned frames are left out because the signal's start from silence still
    // affects them.
    for (size_t f = 2; f < frames.size(); ++f)
        for (int gr = 0; gr < 2; ++gr) {
            const GranuleAnalysis& g = frames[f].granule[gr][0];
            // The long-block thresholds and band edges used below fit the spectrum only if the
            // granule is a long block.
            ASSERT_EQ(g.blockType, BlockType::Long);
            // Allowed noise relative to the band's own energy, in dB: -18 dB allows about 1.6 % of
            // the energy, -9 dB about 12.6 %.
            const double toneRatio = 10.0 * std::log10(g.xminLong[toneBand] / BandEnergy(g, toneBand));
            const double farRatio = 10.0 * std::log10(g.xminLong[farBand] / BandEnergy(g, farBand));
            // A tonal masker masks about 14.5 + z dB below itself, noise about 5.5 dB.
            EXPECT_LT(toneRatio, -18.0) << f;
            EXPECT_GT(farRatio, -9.0) << f;
            // The two limits above already force a gap of 9 dB; this asks for at least 10.
            EXPECT_LT(toneRatio, farRatio - 10.0) << f;
        }
}

TEST(AnalysisPsy, AToneRaisesTheAllowedNoiseOfItsNeighboursOnly)
{
    const double toneHz = 1000.0;
    // The same noise with a tone of amplitude zero, as the baseline for the run with the tone.
    const std::vector<FrameAnalysis> quiet = Analyse(ModelOn(), Signal(toneHz, 0.0, 200.0f));
    const std::vector<FrameAnalysis> tone = Analyse(ModelOn(), Signal(toneHz, 20000.0, 200.0f));
    const int above = BandOf(toneHz) + 2;
    const int far = BandOf(12000.0);
    for (size_t f = 2; f < tone.size(); ++f) {
        const GranuleAnalysis& withTone = tone[f].granule[1][0];
        const GranuleAnalysis& without = quiet[f].granule[1][0];
        // The tone masks the band two above its own completely (the band may be left out); the
        // noise alone masks only part of itself there.
        EXPECT_GE(withTone.xminLong[above], 0.99 * BandEnergy(withTone, above)) << f;
        EXPECT_LT(without.xminLong[above], 0.5 * BandEnergy(without, above)) << f;
        EXPECT_GT(withTone.xminLong[above], 2.0 * without.xminLong[above]) << f;
        // A difference of 0.1 in log10 is a factor of about 1.26, or 1 dB, so the tone must leave
        // the far band nearly unchanged.
        EXPECT_NEAR(std::log10(withTone.xminLong[far] / without.xminLong[far]), 0.0, 0.1) << f;
    }
}

TEST(AnalysisPsy, SilenceTakesTheThresholdInQuietAndHasNoEntropy)
{
    const AnalysisSettings settings = ModelOn();
    // Built from the same settings as the analysis, so the quiet thresholds can be compared for
    // exact equality.
    const CFixedRule rule(settings);
    const std::vector<FrameAnalysis> silent = Analyse(settings, std::vector<float>(kFrames * kFrameSamples, 0.0f));
    // The counterpart to silence: it shows that the entropy is not simply zero for every input.
    // Both runs must return equally many frames, since one index serves both.
    const std::vector<FrameAnalysis> loud = Analyse(settings, Signal(440.0, 8000.0, 8000.0f));
    for (size_t f = 2; f < silent.size(); ++f)
        for (int gr = 0; gr < 2; ++gr) {
            const GranuleAnalysis& s = silent[f].granule[gr][0];
            for (int b = 0; b < kLongBands; ++b)
                EXPECT_EQ(s.xminLong[b], rule.QuietLong(b));
            EXPECT_EQ(s.perceptualEntropy, 0.0f);
            EXPECT_GT(loud[f].granule[gr][0].perceptualEntropy, 500.0f);
        }
}

TEST(AnalysisPsy, ShortBlocksGetTheirOwnAllowedNoise)
{
    std::vector<float> click(kFrames * kFrameSamples, 0.0f);
    const std::vector<float> burst = Noise(64, 25000.0f, 2);
    const int at = 4 * kFrameSamples + 200;
    for (int n = 0; n < 64; ++n)
        click[at + n] = burst[n];
    const AnalysisSettings settings = ModelOn();
    const CFixedRule rule(settings);
    int shortBlocks = 0;
    for (const FrameAnalysis& frame : Analyse(settings, click))
        for (int gr = 0; gr < 2; ++gr) {
            const GranuleAnalysis& g = frame.granule[gr][0];
            if (g.blockType != BlockType::Short)
                continue;
            ++shortBlocks;
            EXPECT_GT(g.perceptualEntropy, 0.0f);
            // The floor check alone would pass if every value were just the threshold in quiet, so
            // at least one band and window must exceed it tenfold.
            bool aboveQuiet = false;
            for (int w = 0; w < 3; ++w)
                for (int b = 0; b < kShortBands; ++b) {
                    EXPECT_TRUE(std::isfinite(g.xminShort[b][w]));
                    EXPECT_GE(g.xminShort[b][w], rule.QuietShort(b));
                    aboveQuiet = aboveQuiet || g.xminShort[b][w] > 10.0f * rule.QuietShort(b);
                }
            EXPECT_TRUE(aboveQuiet);
        }
    // Exactly one short granule is expected for one click; this also fails if the loop skipped
    // every granule and checked nothing.
    EXPECT_EQ(shortBlocks, 1);
}

TEST(AnalysisPsy, EveryRateGivesFiniteAllowedNoiseAboveTheQuietFloor)
{
    for (int rate : { 32000, 44100, 48000 }) {
        AnalysisSettings settings = ModelOn();
        settings.nSampleRate = rate;
        const CFixedRule rule(settings);
        // The first five frames are scaled to 1 % (40 dB down), so the level jumps a hundredfold
        // at the start of frame 5.
        std::vector<float> input = Signal(700.0, 9000.0, 4000.0f);
        for (int n = 0; n < 5 * kFrameSamples; ++n)
            input[n] *= 0.01f; // and a rise into short blocks
        bool sawShort = false;
        for (const FrameAnalysis& frame : Analyse(settings, input))
            for (int gr = 0; gr < 2; ++gr) {
                const GranuleAnalysis& g = frame.granule[gr][0];
                sawShort = sawShort || g.blockType == BlockType::Short;
                ASSERT_TRUE(std::isfinite(g.perceptualEntropy)) << rate;
                // Long-block thresholds are checked for short granules as well, because this loop
                // runs before the block type is tested.
                for (int b = 0; b < kLongBands; ++b)
                    ASSERT_TRUE(std::isfinite(g.xminLong[b]) && g.xminLong[b] >= rule.QuietLong(b)) << rate << " " << b;
                if (g.blockType != BlockType::Short)
                    continue;
                for (int b = 0; b < kShortBands; ++b)
                    for (int w = 0; w < 3; ++w) {
                        ASSERT_TRUE(std::isfinite(g.xminShort[b][w]) && g.xminShort[b][w] >= rule.QuietShort(b))
                            << rate << " " << b;
                    }
            }
        // Without a short granule the short-block checks would have been passed over unnoticed.
        EXPECT_TRUE(sawShort) << rate;
    }
}

// A rise too small to switch to short blocks (9.5 dB) still may not let the allowed noise of a
// long block rise by more than about twice per granule: the noise would spread before the rise.
TEST(AnalysisPsy, PreEchoControlHoldsTheAllowedNoiseBackAtARise)
{
    std::vector<float> input = Noise(kFrames * kFrameSamples, 3000.0f, 23);
    const int rise = 4 * kFrameSamples + 300;
    for (int n = rise; n < kFrames * kFrameSamples; ++n)
        input[n] *= 3.0f;
    const std::vector<FrameAnalysis> frames = Analyse(ModelOn(), input);
    // Flattens the frames into one time order, so that a granule can be compared with its
    // predecessor across a frame boundary. The pointers refer into frames, which must stay alive
    // and unchanged.
    std::vector<const GranuleAnalysis*> granules;
    for (const FrameAnalysis& frame : frames)
        for (int gr = 0; gr < 2; ++gr)
            granules.push_back(&frame.granule[gr][0]);
    // The granule of the rise: the largest rise of energy over the middle bands.
    auto middleEnergy = [](const GranuleAnalysis& g) {
        double e = 0.0;
        for (int band = 8; band < 18; ++band)
            e += BandEnergy(g, band);
        return e;
    };
    // (The first granules see the noise start from silence.)
    size_t at = 4;
    for (size_t i = 4; i < granules.size(); ++i) {
        ASSERT_EQ(granules[i]->blockType, BlockType::Long) << i;
        // Compares ratios to the preceding granule, not energies, so the loud granules after the
        // rise do not win; on a tie the earlier one stays.
        if (middleEnergy(*granules[i]) / middleEnergy(*granules[i - 1])
            > middleEnergy(*granules[at]) / middleEnergy(*granules[at - 1]))
            at = i;
    }
    int checked = 0;
    for (int band = 8; band < 18; ++band) {
        // Tripling the amplitude raises energy ninefold. Bands that rose less than fourfold in
        // this granule say little about the control and are skipped.
        if (BandEnergy(*granules[at], band) < 4.0 * BandEnergy(*granules[at - 1], band))
            continue;
        ++checked;
        // The limit of 3 leaves a margin above the doubling per granule, yet stays below the
        // smallest energy rise checked here, which is fourfold.
        EXPECT_LT(granules[at]->xminLong[band], 3.0f * granules[at - 1]->xminLong[band]) << band;
    }
    // At least four of the ten middle bands must have been checked, or the test shows too little.
    EXPECT_GT(checked, 3);
}

TEST(AnalysisPsy, PackedKernelsGiveTheScalarAnalysis)
{
    std::vector<float> input = Signal(3000.0, 6000.0, 3000.0f);
    for (int n = 0; n < 3 * kFrameSamples; ++n)
        input[n] *= 0.001f; // an attack, so that short blocks are compared too
    AnalysisSettings scalar = ModelOn();
    AnalysisSettings packed = ModelOn();
    // The only setting that differs between the two runs, so any difference in the results comes
    // from the choice of kernels.
    packed.units.bSSE = true;
    const std::vector<FrameAnalysis> a = Analyse(scalar, input);
    const std::vector<FrameAnalysis> b = Analyse(packed, input);
    ASSERT_EQ(a.size(), b.size());
    for (size_t f = 0; f < a.size(); ++f)
        for (int gr = 0; gr < 2; ++gr) {
            const GranuleAnalysis& x = a[f].granule[gr][0];
            const GranuleAnalysis& y = b[f].granule[gr][0];
            // Checked first, since lines and thresholds are comparable only between blocks of the
            // same type.
            ASSERT_EQ(x.blockType, y.blockType);
            // The tolerance is absolute near zero and relative for large lines: a line of 1000 may
            // differ by about 0.01.
            for (int k = 0; k < kGranuleLines; ++k)
                ASSERT_NEAR(x.xr[k], y.xr[k], 1e-5f * (1.0f + std::fabs(x.xr[k]))) << f << " " << k;
            // Purely relative, unlike the check on the lines: a threshold of zero would have to
            // match exactly.
            for (int band = 0; band < kLongBands; ++band)
                ASSERT_NEAR(x.xminLong[band], y.xminLong[band], 1e-4f * x.xminLong[band]) << f;
            for (int band = 0; band < kShortBands; ++band)
                for (int w = 0; w < 3; ++w)
                    ASSERT_NEAR(x.xminShort[band][w], y.xminShort[band][w], 1e-4f * x.xminShort[band][w]) << f;
            // The added 1 keeps a small tolerance when the entropy is zero, as it is in silence.
            ASSERT_NEAR(x.perceptualEntropy, y.perceptualEntropy, 1e-3f * (1.0f + x.perceptualEntropy)) << f;
        }
}

} // namespace
} // namespace tern::test
