// An objective quality measure of a decoded stream against its source (see encoder_quality.cpp
// for what each figure is).
#pragma once

#include <cstdint>
#include <vector>

namespace quality {

struct Figures {
    double nmrDb = 0;
    double segmentalSnrDb = 0;
    double bandwidthHz = 0;
    int lag = 0;
    int frames = 0;
};

// Interleaved 16-bit samples of one rate and channel count; offsetDb is the mask's distance below
// the spread excitation.
Figures Measure(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded, int channels,
    int rate, double offsetDb = 10.0);

// The lag d (decoded[i + d] matches source[i]) of the highest cross-correlation, |d| <= 4096.
int FindLag(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded, int channels, int rate);

} // namespace quality
