// The analysis stage against the standard's decoder side: the filterbank and the MDCT must give
// the input back (within float precision and the filterbank's own small error), for long blocks
// and across block switches.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/mdct_stage.h"
#include "analysis/subband_filter.h"
#include "analysis_reference.h"

namespace tern::test {
namespace {

struct ReconstructionCase {
    const char* name;
    bool bSse;
    std::vector<BlockType> types; // per granule, repeated
};

// Signal-to-error ratio in dB between the input and the synthesis output, past the start-up.
double ReconstructionSnr(const std::vector<float>& input, const std::vector<double>& output)
{
    double signal = 0.0, error = 0.0;
    for (size_t n = 2 * kFrameSamples; n + kReferenceDelay < output.size(); ++n) {
        const double e = output[n + kReferenceDelay] - input[n];
        signal += static_cast<double>(input[n]) * input[n];
        error += e * e;
    }
    return 10.0 * std::log10(signal / error);
}

class ReconstructionTest : public ::testing::TestWithParam<ReconstructionCase> { };

TEST_P(ReconstructionTest, SynthesisGivesTheInputBack)
{
    const ReconstructionCase& param = GetParam();
    UnitSet units;
    units.bSSE = param.bSse;
    const CAnalysisKernels& kernels = KernelsFor(units);
    CSubbandFilter filter(kernels);
    CMdctStage mdct(kernels);
    CReferenceSynthesis synthesis;
    const int frames = 12;
    const std::vector<float> input = Noise(frames * kFrameSamples, 20000.0f, 7);
    std::vector<double> output;
    float subbands[2][32][18];
    float xr[576];
    int granuleIndex = 0;
    for (int f = 0; f < frames; ++f) {
        filter.Process(input.data() + f * kFrameSamples, subbands);
        for (int gr = 0; gr < 2; ++gr, ++granuleIndex) {
            const BlockType type = param.types[granuleIndex % param.types.size()];
            mdct.Transform(subbands[gr], type, xr);
            synthesis.Granule(xr, type, output);
        }
    }
    // The standard's filterbank, with its window rounded to nine places, is nearly but not
    // exactly perfect: about 84 dB here.
    EXPECT_GT(ReconstructionSnr(input, output), 80.0) << param.name;
}

using BT = BlockType;
INSTANTIATE_TEST_SUITE_P(Blocks, ReconstructionTest,
    ::testing::Values(ReconstructionCase { "long", false, { BT::Long } },
        ReconstructionCase { "long_sse", true, { BT::Long } },
        ReconstructionCase { "switched", false, { BT::Long, BT::Start, BT::Short, BT::Short, BT::Stop, BT::Long } },
        ReconstructionCase { "switched_sse", true, { BT::Long, BT::Start, BT::Short, BT::Stop } },
        ReconstructionCase { "stop_then_start", false, { BT::Start, BT::Short, BT::Stop, BT::Start, BT::Stop } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tern::test
