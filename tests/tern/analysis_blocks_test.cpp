// Block switching: an attack after silence selects start, short, stop around it, and the short
// blocks keep the noise of coarse lines from spreading back before the attack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/block_switch.h"
#include "analysis_reference.h"
#include "frame_analysis.h"

namespace tern::test {
namespace {

constexpr int kFrames = 10;

struct AnalysisRun {
    std::vector<BlockType> types[2]; // per channel, per granule from granule 0
    std::vector<double> output; // channel 0 through the reference synthesis, lines disturbed
};

// Analyses the two channels; lines of channel 0 get 10 % multiplicative noise, as a coarse
// quantiser would give them, before the reference synthesis.
AnalysisRun Analyse(const AnalysisSettings& settings, const std::vector<float>& left, const std::vector<float>& right)
{
    auto analyser = CreateFrameAnalyser(settings);
    CReferenceSynthesis synthesis;
    std::mt19937 generator(3);
    std::uniform_real_distribution<float> disturbance(-0.1f, 0.1f);
    AnalysisRun run;
    FrameAnalysis out;
    for (int f = 0; f < kFrames; ++f) {
        const float* pcm[2] = { left.data() + f * kFrameSamples, right.data() + f * kFrameSamples };
        if (!analyser->PushFrame(pcm, out))
            continue;
        for (int gr = 0; gr < 2; ++gr) {
            for (int ch = 0; ch < 2; ++ch)
                run.types[ch].push_back(out.granule[gr][ch].blockType);
            float xr[576];
            for (int k = 0; k < 576; ++k)
                xr[k] = out.granule[gr][0].xr[k] * (1.0f + disturbance(generator));
            synthesis.Granule(xr, out.granule[gr][0].blockType, run.output);
        }
    }
    return run;
}

// Silence with one click at `at` (a short burst, as a drum's first milliseconds).
std::vector<float> Click(int at)
{
    std::vector<float> samples(kFrames * kFrameSamples, 0.0f);
    const std::vector<float> burst = Noise(64, 25000.0f, 9);
    for (int n = 0; n < 64; ++n)
        samples[at + n] = burst[n];
    return samples;
}

// The granule whose short windows are centred around sample n.
int GranuleOf(int n)
{
    return (n + 528) / kGranuleLines;
}

TEST(AnalysisBlocks, AClickSelectsStartShortStop)
{
    AnalysisSettings settings;
    settings.bPsychoacoustic = true;
    const std::vector<float> silence(kFrames * kFrameSamples, 0.0f);
    for (int at : { 4 * kFrameSamples + 100, 4 * kFrameSamples + 700, 5 * kFrameSamples + 1000 }) {
        const AnalysisRun run = Analyse(settings, Click(at), silence);
        const int g = GranuleOf(at);
        ASSERT_GT(static_cast<int>(run.types[0].size()), g + 1);
        for (int i = 0; i < static_cast<int>(run.types[0].size()); ++i) {
            const BlockType expected = i == g - 1 ? BlockType::Start
                : i == g                          ? BlockType::Short
                : i == g + 1                      ? BlockType::Stop
                                                  : BlockType::Long;
            EXPECT_EQ(run.types[0][i], expected) << "click at " << at << ", granule " << i;
            EXPECT_EQ(run.types[1][i], BlockType::Long) << "silent channel, granule " << i;
        }
    }
}

TEST(AnalysisBlocks, JointStereoGivesBothChannelsTheSameTypes)
{
    AnalysisSettings settings;
    settings.bPsychoacoustic = true;
    settings.bSameBlockTypes = true;
    const std::vector<float> quiet = Noise(kFrames * kFrameSamples, 300.0f, 4);
    const AnalysisRun run = Analyse(settings, quiet, Click(4 * kFrameSamples + 300));
    EXPECT_EQ(run.types[0], run.types[1]);
    EXPECT_NE(std::count(run.types[0].begin(), run.types[0].end(), BlockType::Short), 0);
}

TEST(AnalysisBlocks, WithoutTheModelEveryBlockIsLong)
{
    AnalysisSettings settings;
    settings.bPsychoacoustic = false;
    const AnalysisRun run = Analyse(settings, Click(4 * kFrameSamples + 300), Click(3 * kFrameSamples));
    for (const auto& types : run.types)
        for (BlockType type : types)
            EXPECT_EQ(type, BlockType::Long);
}

TEST(AnalysisBlocks, ShortBlocksKeepNoiseFromBeforeTheClick)
{
    const int at = 4 * kFrameSamples + 400;
    const std::vector<float> silence(kFrames * kFrameSamples, 0.0f);
    // Noise energy of the reconstruction in the 800 samples that end 300 samples before the
    // click (where a long block would put its pre-echo).
    auto preEcho = [&](bool psychoacoustic) {
        AnalysisSettings settings;
        settings.bPsychoacoustic = psychoacoustic;
        settings.nBitrateKbps = 320;
        const AnalysisRun run = Analyse(settings, Click(at), silence);
        double energy = 0.0;
        for (int n = at - 1100; n < at - 300; ++n)
            energy += run.output[n + kReferenceDelay] * run.output[n + kReferenceDelay];
        return energy;
    };
    const double longOnly = preEcho(false);
    const double switched = preEcho(true);
    EXPECT_GT(longOnly, 0.0);
    EXPECT_LT(switched, 0.01 * longOnly);
}

TEST(AnalysisBlocks, SteadyNoiseNeverSwitches)
{
    const std::vector<float> noise = Noise(kFrames * kFrameSamples, 30000.0f, 8);
    for (int g = 1; g < 2 * kFrames - 1; ++g)
        EXPECT_FALSE(HasAttack(noise.data() + g * kGranuleLines)) << g;
}

struct TransitionCase {
    BlockType previous;
    bool bNow, bNext;
    BlockType expected;
};

TEST(AnalysisBlocks, TransitionsEnterAndLeaveShortBlocksThroughStartAndStop)
{
    using BT = BlockType;
    const TransitionCase cases[] = {
        { BT::Long, false, false, BT::Long },
        { BT::Long, false, true, BT::Start },
        { BT::Long, true, false, BT::Start }, // only at the very start, before any lookahead
        { BT::Start, false, false, BT::Short },
        { BT::Short, true, false, BT::Short },
        { BT::Short, false, true, BT::Short },
        { BT::Short, false, false, BT::Stop },
        { BT::Stop, false, false, BT::Long },
        { BT::Stop, false, true, BT::Start },
    };
    for (const TransitionCase& c : cases)
        EXPECT_EQ(NextBlockType(c.previous, c.bNow, c.bNext), c.expected)
            << static_cast<int>(c.previous) << " " << c.bNow << c.bNext;
}

} // namespace
} // namespace tern::test
