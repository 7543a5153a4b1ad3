// The decoder side of the analysis stage, written from the standard's decoding process, for
// tests: inverse MDCT with overlap-add and the polyphase synthesis filterbank.
#pragma once

#include <vector>

#include "frame_analysis.h"

namespace tern::test {

class CReferenceSynthesis {
public:
    CReferenceSynthesis();
    // One granule of lines as the analysis stage gives them; appends 576 samples (+-32768) to out.
    void Granule(const float* xr, BlockType type, std::vector<double>& out);

private:
    double m_adOverlap[32][18] = {};
    double m_adV[1024] = {};
    double m_adWindow[512];
};

// Samples of decoder delay between input and CReferenceSynthesis output for the same granules:
// the MDCT's overlap and the filterbank's 481 samples.
constexpr int kReferenceDelay = 576 + 481;

// Deterministic white noise in +-amplitude.
std::vector<float> Noise(int count, float amplitude, unsigned seed);

} // namespace tern::test
