/*
 * Tests the noise that feeds the encoders and the check of what they put out. The generator, the
 * block table, the input clock and the verify state are shared by the whole process, so each test
 * first sets the seed, the clock or the state it relies on. Input is followed from a timed start
 * through reads to the end flag and the byte and time totals; verification goes from capture to
 * captured, then from compare to compared.
 */
#include "bench/sound_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/fake_clock_source.h"
#include "support/saved_timer_globals.h"

namespace ravelin {
namespace {

// Copies the block that the next draw from the current position picks after `draws` draws from
// seed 0.
std::vector<std::int16_t> BlockAfterDraws(int draws)
{
    // FillNoise makes one more draw itself to pick the block, so `draws` counts only the values
    // thrown away before it.
    ResetNoiseSeed();
    for (int i = 0; i < draws; ++i)
        NextNoise();
    std::vector<std::int16_t> block(kNoiseBlockBytes / 2);
    FillNoise(block.data(), kNoiseBlockBytes);
    return block;
}

// Runs first in this executable: the table is built by the process's first fill.
TEST(SoundSourceTest, GeneratorAndNoiseTableMatchTheKnownAnswers)
{
    ResetNoiseSeed();
    FillNoise(nullptr, 0);

    // Puts the sequence back to its start, whatever the fill above has drawn.
    ResetNoiseSeed();
    EXPECT_EQ(NextNoise(), 12398321u);
    EXPECT_EQ(NextNoise(), 305312050u);
    EXPECT_EQ(NextNoise(), 1346310083u);

    // Find a draw from seed 0 whose low four bits pick block 0.
    ResetNoiseSeed();
    int draws = 0;
    // The draw that ends the loop is not counted, so after `draws` discarded values the next one,
    // made inside FillNoise, is the one that picks block 0.
    while ((NextNoise() & 0xF) != 0)
        ++draws;
    const std::vector<std::int16_t> block0 = BlockAfterDraws(draws);
    EXPECT_EQ(std::vector<std::int16_t>(block0.begin(), block0.begin() + 4),
        (std::vector<std::int16_t> { 3825, 4402, -4157, 932 }));

    // Louder blocks come later: block k lies in [-h, h - 1] with h = (16384 + 1536 k) / 2.
    for (int d = 0; d < 16; ++d) {
        ResetNoiseSeed();
        for (int i = 0; i < d; ++i)
            NextNoise();
        const int k = static_cast<int>(NextNoise() & 0xF);
        // For d = 0 the draw is 12398321, whose low four bits are 1. Block 1 has half = (16384 +
        // 1536) / 2 = 8960, so its samples lie in [-8960, 8959] and the lowest must be under
        // -8064.
        const int half = (16384 + 1536 * k) / 2;
        const std::vector<std::int16_t> block = BlockAfterDraws(d);
        const auto [low, high] = std::minmax_element(block.begin(), block.end());
        EXPECT_GE(*low, -half) << "block " << k;
        EXPECT_LE(*high, half - 1) << "block " << k;
        EXPECT_LT(*low, -half * 9 / 10) << "block " << k << " uses its whole range";
    }
}

TEST(SoundSourceTest, InputWritesOneBlockAtMostButCountsTheRequest)
{
    // The fill value marks untouched bytes, which shows where writing stopped.
    std::vector<unsigned char> buffer(10000, 0xAB);
    StartInputClock(-1.0);
    EXPECT_EQ(ReadNoiseTimed(buffer.data(), 10000), 0);
    EXPECT_EQ(buffer[kNoiseBlockBytes], 0xAB) << "nothing past one block";
    EXPECT_NE(
        std::memcmp(buffer.data(), std::vector<unsigned char>(kNoiseBlockBytes, 0xAB).data(), kNoiseBlockBytes), 0);
    double bytes = 0.0;
    GetInputStats(&bytes, nullptr);
    // The total is the 10000 bytes asked for, not the single block written.
    EXPECT_EQ(bytes, 10000.0);
    EXPECT_EQ(ReadNoise(buffer.data(), 100), 0);
}

TEST(SoundSourceTest, TimedInputEndsOnTheFirstCallAfterTheLimit)
{
    testing::SavedTimerGlobals savedTimer;
    testing::FakeClockSource clock;
    clock.m_dStepSeconds = 0.25;
    g_nTimerMethod = PerformanceCounter;
    g_qpcFrequency = clock.m_qwFrequency;
    {
        CIntervalTimer timer(clock);
        CInputClockOverride inputClock(timer);
        unsigned char buffer[kNoiseBlockBytes];
        StartInputClock(1.0);
        // The first call reads no clock; later calls see 0.25, 0.5, 0.75, then 1.0 s.
        std::vector<int> results;
        std::vector<bool> ended;
        for (int i = 0; i < 5; ++i) {
            // Each call asks for a different length, so the byte total shows which call was left
            // out.
            results.push_back(ReadNoiseTimed(buffer, 100 + i));
            ended.push_back(HasInputEnded());
        }
        // The fifth call sees 1.0 s, and reaching the limit exactly is enough to end the input.
        EXPECT_EQ(results, (std::vector<int> { 0, 0, 0, 0, 1 }));
        EXPECT_EQ(ended, (std::vector<bool> { false, false, false, false, true }));
        double bytes = 0.0;
        double seconds = 0.0;
        GetInputStats(&bytes, &seconds);
        EXPECT_EQ(bytes, 100.0 + 101 + 102 + 103) << "the call that ended the input is not counted";
        // Asking for the totals reads the clock once more, one step of 0.25 after the 1.0 s that
        // ended the input.
        EXPECT_DOUBLE_EQ(seconds, 1.25);

        StartInputClock(-1.0);
        EXPECT_FALSE(HasInputEnded()) << "a new start forgets the end";
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(ReadNoiseTimed(buffer, 4), 0) << "no limit never ends";
        EXPECT_FALSE(HasInputEnded());
    }
}

TEST(SoundSourceTest, VerificationCapturesThenComparesOnlyTheFirstBlock)
{
    std::vector<unsigned char> first(9000);
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<unsigned char>(i * 7);

    SetVerifyState(kVerifyCapture);
    VerifyOutput(first.data(), 9000);
    EXPECT_EQ(GetVerifyState(), kVerifyCaptured);
    std::vector<unsigned char> other(9000, 0);
    VerifyOutput(other.data(), 9000); // ignored once captured

    struct Case {
        const char* name;
        std::size_t changedByte; // 9000: none
        std::uint32_t length;
        int expectedMatch;
    };
    // A length of 101 holds 50 whole 16-bit words, bytes 0 to 99. A change in byte 100 therefore
    // goes unnoticed, while one in byte 99 fails the match.
    const Case cases[] = {
        { "identical", 9000, 9000, 1 },
        { "a word differs", 6000, 9000, 0 },
        { "beyond 8000 bytes", 8500, 9000, 1 },
        { "odd last byte", 100, 101, 1 },
        { "second to last byte of an odd block", 99, 101, 0 },
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> block = first;
        if (c.changedByte < block.size())
            block[c.changedByte] ^= 0xFF;
        // Each comparison leaves the state at compared, so it has to be armed again for every
        // case.
        SetVerifyState(kVerifyCompare);
        VerifyOutput(block.data(), c.length);
        EXPECT_EQ(GetVerifyState(), kVerifyCompared) << c.name;
        EXPECT_EQ(GetVerifyResult(), c.expectedMatch) << c.name;
        VerifyOutput(other.data(), 9000);
        EXPECT_EQ(GetVerifyResult(), c.expectedMatch) << c.name << ": only the first block is compared";
    }

    SetVerifyState(kVerifyCompare);
    VerifyOutput(nullptr, 100);
    VerifyOutput(first.data(), 0);
    EXPECT_EQ(GetVerifyState(), kVerifyCompare) << "empty output is no block";
}

} // namespace
} // namespace ravelin
