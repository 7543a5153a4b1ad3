/*
 * Checks the measure that compares a decoded stream with its source, using signals whose right
 * answer is known beforehand: an exact copy moved by a known delay, white noise added at a known
 * distance, and tones of which the upper ones are missing. Samples are interleaved stereo, so one
 * frame is two values. Measure has to find the delay itself before its noise figures can mean
 * anything.
 */
#include "quality_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 44100;

// Three seconds of stereo white noise at about -10 dBFS.
std::vector<std::int16_t> Noise(unsigned seed, double deviation)
{
    // The seed makes the noise repeatable. Source and added noise take different seeds, otherwise
    // the noise would be a scaled copy of the source.
    std::mt19937 random(seed);
    std::normal_distribution<double> level(0.0, deviation);
    std::vector<std::int16_t> samples(3 * kRate * 2);
    for (auto& sample : samples)
        sample = static_cast<std::int16_t>(std::lround(level(random)));
    return samples;
}

std::vector<std::int16_t> Plus(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b)
{
    std::vector<std::int16_t> sum(a.size());
    // The sum is formed as int and then narrowed. With the levels used here it stays far from the
    // 16-bit limits. b must be at least as long as a.
    for (std::size_t i = 0; i < a.size(); ++i)
        sum[i] = static_cast<std::int16_t>(a[i] + b[i]);
    return sum;
}

TEST(QualityMeasure, FindsTheDecodersDelayAndSeesNoNoiseInAnExactCopy)
{
    const auto source = Noise(1, 3000.0);
    // Delays count frames. At 529 the first source frame lands in decoded frame 529 after silence;
    // at -300 the first 300 source frames are lost.
    for (int delay : { 0, 529, 1105, -300 }) {
        std::vector<std::int16_t> decoded(source.size(), 0);
        for (long long i = 0; i < static_cast<long long>(source.size() / 2); ++i) {
            const long long at = i + delay;
            if (at >= 0 && at < static_cast<long long>(source.size() / 2))
                for (int c = 0; c < 2; ++c)
                    decoded[static_cast<std::size_t>(at * 2 + c)] = source[static_cast<std::size_t>(i * 2 + c)];
        }
        const quality::Figures figures = quality::Measure(source, decoded, 2, kRate);
        EXPECT_EQ(figures.lag, delay);
        EXPECT_LT(figures.nmrDb, -60.0) << delay;
        // Without noise the ratio would have no bound; 60 dB is the ceiling reported for such
        // segments.
        EXPECT_DOUBLE_EQ(figures.segmentalSnrDb, 60.0) << delay;
        EXPECT_GT(figures.frames, 200);
    }
}

TEST(QualityMeasure, FollowsTheLevelOfAddedNoise)
{
    const auto source = Noise(2, 3000.0);
    // 10^1.5 is about 31.6, so the noise has a deviation of about 95 against 3000, which is 30 dB
    // below; 300 against 3000 is 20 dB.
    const quality::Figures at30
        = quality::Measure(source, Plus(source, Noise(3, 3000.0 / std::pow(10.0, 1.5))), 2, kRate);
    const quality::Figures at20 = quality::Measure(source, Plus(source, Noise(4, 300.0)), 2, kRate);
    // White noise 30 and 20 dB below white noise: the SNR of every segment is that distance.
    EXPECT_NEAR(at30.segmentalSnrDb, 30.0, 0.5);
    EXPECT_NEAR(at20.segmentalSnrDb, 20.0, 0.5);
    // Far above the threshold in quiet the ratio to the mask moves with the noise, dB for dB.
    EXPECT_NEAR(at20.nmrDb - at30.nmrDb, 10.0, 0.7);
    EXPECT_GT(at20.nmrDb, at30.nmrDb);
}

TEST(QualityMeasure, BandwidthIsWhereTheDecodedSpectrumFallsAway)
{
    // Tones at 1, 5, 10 and 15 kHz; the decoded stream keeps only those below 8 kHz.
    std::vector<std::int16_t> source(3 * kRate * 2), decoded(source.size());
    for (std::size_t i = 0; i < source.size() / 2; ++i) {
        double all = 0, low = 0;
        for (double hz : { 1000.0, 5000.0, 10000.0, 15000.0 }) {
            // Four tones of 4000 add up to 16000 at most, which fits 16 bits.
            const double value = 4000.0 * std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(i) / kRate);
            all += value;
            low += hz < 8000.0 ? value : 0.0;
        }
        for (int c = 0; c < 2; ++c) {
            source[i * 2 + static_cast<std::size_t>(c)] = static_cast<std::int16_t>(std::lround(all));
            decoded[i * 2 + static_cast<std::size_t>(c)] = static_cast<std::int16_t>(std::lround(low));
        }
    }
    const quality::Figures figures = quality::Measure(source, decoded, 2, kRate);
    // The highest tone left is at 5 kHz, so the edge must lie just above it.
    EXPECT_GT(figures.bandwidthHz, 5000.0);
    EXPECT_LT(figures.bandwidthHz, 5200.0);
}

} // namespace
