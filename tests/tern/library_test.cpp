// The own engine (lumo.so) as Ravelin binds it, with its real analysis stage: decoded by ffmpeg, a tone comes back,
// joins and worker counts change no byte, the units it reports are the ones it has.
#include <cmath>
#include <cpuid.h>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "callback_source.h"
#include "encoder/encoder_lib.h"
#include "stream_check.h"

namespace {

constexpr int kRate = 44100;
constexpr int kDelay = 1057; // input sample n is decoded at n + 1057

using tern_test::CollectOutput;
using tern_test::CSource;
using tern_test::ReadSource;
using tern_test::s_pSource;

std::vector<short> Tone(int frames)
{
    std::vector<short> samples(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<short>(8000 * std::sin(2 * M_PI * 440.0 * i / kRate));
        samples[2 * i + 1] = static_cast<short>(6000 * std::sin(2 * M_PI * 661.0 * i / kRate));
    }
    return samples;
}

std::vector<short> Noise(int frames)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(-8192, 8191);
    std::vector<short> samples(static_cast<std::size_t>(frames) * 2);
    for (auto& sample : samples)
        sample = static_cast<short>(level(random));
    return samples;
}

struct CPass {
    int nWorkers = 1;
    bool bTrack = true;
    bool bPsycho = false;
    int nMode = 2;
    int nInfo = 0;
    std::uint32_t dwUnits = 0; // the unit switches turned on
};

class TernLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_lib.Load(TERN_LIBRARY_PATH), 0); }
    void TearDown() override { m_lib.Free(); }

    std::vector<std::uint8_t> Encode(const std::vector<short>& samples, const CPass& pass)
    {
        CSource source;
        source.vSamples = samples;
        source.threadId = std::this_thread::get_id();
        s_pSource = &source;
        MPGE_InputDescription input { &ReadSource, static_cast<std::int32_t>(samples.size() * 2), 16, kRate, 2 };
        EXPECT_EQ(m_lib.m_pfnInitializeWork(), 0);
        EXPECT_EQ(m_lib.m_pfnSetConfigure(MPGE_CONFIG_INPUT, 0, &input), 0);
        EXPECT_EQ(m_lib.m_pfnSetConfigure(MPGE_CONFIG_OUTPUT, 0, reinterpret_cast<void*>(&CollectOutput)), 0);
        EXPECT_EQ(m_lib.m_pfnSetConfigure(3, pass.nMode, nullptr), 0);
        EXPECT_EQ(m_lib.m_pfnSetConfigure(MPGE_CONFIG_BITRATE, 128, nullptr), 0);
        EXPECT_EQ(m_lib.m_pfnSetConfigure(MPGE_CONFIG_PSYCHO, pass.bPsycho ? 1 : 0, nullptr), 0);
        EXPECT_EQ(m_lib.m_pfnSetConfigure(MPGE_CONFIG_CPU_COUNT, pass.nWorkers, nullptr), 0);
        EXPECT_EQ(m_lib.m_pfnSetConfigure(24, pass.nInfo, nullptr), 0);
        const std::pair<std::int32_t, std::uint32_t> switches[] = { { MPGE_CONFIG_MMX, MPGE_UNIT_MMX },
            { MPGE_CONFIG_SSE, MPGE_UNIT_SSE }, { MPGE_CONFIG_SSE2, MPGE_UNIT_SSE2 },
            { MPGE_CONFIG_3DNOW, MPGE_UNIT_3DNOW }, { MPGE_CONFIG_E3DNOW, MPGE_UNIT_E3DNOW } };
        for (const auto& [code, bit] : switches)
            EXPECT_EQ(m_lib.m_pfnSetConfigure(code, (pass.dwUnits & bit) ? 1 : 0, nullptr), 0);
        EXPECT_EQ(m_lib.m_pfnDetectConfigure(), 0);
        if (pass.bTrack) {
            EXPECT_EQ(m_lib.m_pfnProcessTrack(), 0);
        } else {
            while (m_lib.m_pfnProcessFrame() == 0) { }
        }
        EXPECT_EQ(m_lib.m_pfnCloseCoder(), 0);
        EXPECT_EQ(m_lib.m_pfnEndCoder(), 0);
        EXPECT_FALSE(source.bWrongThread);
        s_pSource = nullptr;
        return source.vOutput;
    }

    ravelin::CEncoderLib m_lib;
};

// The worst signal-to-error ratio in dB over half-frame windows, the decoder's delay removed.
double WorstWindowSnr(const std::vector<short>& expected, const std::vector<short>& decoded)
{
    double worst = 1e9;
    const std::size_t window = 576 * 2;
    const std::size_t shift = 2 * kDelay;
    for (std::size_t at = 0; at + window <= expected.size() && at + shift + window <= decoded.size(); at += window) {
        double signal = 0;
        double error = 0;
        for (std::size_t i = at; i < at + window; ++i) {
            signal += double(expected[i]) * expected[i];
            const double difference = double(expected[i]) - decoded[i + shift];
            error += difference * difference;
        }
        worst = std::min(worst, 10 * std::log10(signal / std::max(error, 1.0)));
    }
    return worst;
}

TEST_F(TernLibrary, RavelinBindsItWithWholeTrackProcessing)
{
    EXPECT_NE(m_lib.m_pfnProcessTrack, nullptr);
    std::uint32_t version = 0;
    const std::string text = ravelin::ReadVersionText(m_lib.m_pfnGetVersion, &version);
    EXPECT_GE(version, MPGE_VERSION_PROCESS_TRACK);
    EXPECT_NE(text.find("TERN"), std::string::npos);
}

// 16 s of input cross two joins. A lost, doubled or shifted frame at a join falls far below
// 10 dB; coding noise at 128 kbps stays far above.
TEST_F(TernLibrary, ToneSurvivesEncodingAndJoinsInEveryMode)
{
    const int frames = 16 * kRate;
    const auto tone = Tone(frames);
    for (int mode : { 1, 2 }) {
        for (int workers : { 1, 3 }) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << workers << " workers");
            const auto stream = Encode(tone, { workers, workers == 1, false, mode, 0 });
            ASSERT_EQ(tern_test::FfmpegErrors(stream), "");
            const auto decoded = tern_test::Decode(stream, 2);
            ASSERT_GE(decoded.size(), tone.size() + 2 * kDelay);
            EXPECT_LT(decoded.size() - tone.size() - 2 * kDelay, 2u * 1152);
            EXPECT_GT(WorstWindowSnr(tone, decoded), 20.0);
        }
    }
}

// Bursts out of silence, with the model on: the analysis switches to short blocks around them,
// and the stream with its short blocks (reordered lines, scale factors per window) still gives
// the input back.
TEST_F(TernLibrary, ShortBlocksAroundAttacksDecodeToTheInput)
{
    const int frames = 6 * kRate;
    std::vector<short> bursts(static_cast<std::size_t>(frames) * 2, 0);
    // A struck tone: full level at once, then decaying.
    for (int start = kRate / 8; start + 4000 < frames; start += kRate / 4)
        for (int i = 0; i < 4000; ++i)
            bursts[2 * (start + i)] = bursts[2 * (start + i) + 1]
                = static_cast<short>(16000 * std::exp(-i / 800.0) * std::sin(2 * M_PI * 1000.0 * i / kRate));
    for (int mode : { 1, 2 }) {
        SCOPED_TRACE(mode);
        const auto stream = Encode(bursts, { 1, true, true, mode, 0 });
        ASSERT_EQ(tern_test::FfmpegErrors(stream), "");
        int shortGranules = 0;
        for (const auto& frame : tern_test::Frames(stream)) {
            const tern_test::SideInfo info = tern_test::ReadSideInfo(stream, frame);
            for (const auto& granule : info.nBlockType)
                for (int type : granule)
                    shortGranules += type == 2;
        }
        EXPECT_GE(shortGranules, 40); // 24 bursts, both channels
        const auto decoded = tern_test::Decode(stream, 2);
        double signal = 0;
        double error = 0;
        for (std::size_t i = 0; i < bursts.size(); ++i) {
            signal += double(bursts[i]) * bursts[i];
            const double difference = double(bursts[i]) - decoded.at(i + 2 * kDelay);
            error += difference * difference;
        }
        EXPECT_GT(10 * std::log10(signal / error), 10.0);
    }
}

// With the model on, the noise shaping's scale factors, their sharing between granules (scfsi)
// and the pre-emphasis (preflag) are all in use, and the decoder, which applies them, still gives
// the input back.
TEST_F(TernLibrary, ScaleFactorsSharedAndPreEmphasisedDecodeToTheInput)
{
    // A chord over hiss: quiet hiss leaves granules alike (shared scale factors), loud hiss makes
    // the upper bands need amplification (pre-emphasis).
    struct Case {
        double fHiss;
        bool bExpectScfsi;
        bool bExpectPreflag;
        double fMinSnr;
    };
    for (const Case& c : { Case { 300.0, true, false, 15.0 }, Case { 1500.0, false, true, 8.0 } }) {
        SCOPED_TRACE(c.fHiss);
        std::vector<short> music(static_cast<std::size_t>(8 * kRate) * 2);
        std::mt19937 random(4);
        std::normal_distribution<double> hiss(0.0, c.fHiss);
        for (int i = 0; i < 8 * kRate; ++i) {
            const double t = double(i) / kRate;
            const double chord = 6000 * std::sin(2 * M_PI * 220.0 * t) + 3000 * std::sin(2 * M_PI * 330.0 * t)
                + 2000 * std::sin(2 * M_PI * 2750.0 * t) + 800 * std::sin(2 * M_PI * 7100.0 * t);
            music[2 * i] = static_cast<short>(chord + hiss(random));
            music[2 * i + 1] = static_cast<short>(0.7 * chord + hiss(random));
        }
        const auto stream = Encode(music, { 1, true, true, 1, 0 });
        ASSERT_EQ(tern_test::FfmpegErrors(stream), "");
        int scfsi = 0;
        int preflag = 0;
        int scalefactors = 0;
        for (const auto& frame : tern_test::Frames(stream)) {
            const tern_test::SideInfo info = tern_test::ReadSideInfo(stream, frame);
            for (int ch = 0; ch < 2; ++ch) {
                scfsi += info.nScfsi[ch] != 0 && info.nScalefacCompress[0][ch] != 0;
                for (int gr = 0; gr < 2; ++gr) {
                    preflag += info.bPreflag[gr][ch];
                    scalefactors += info.nScalefacCompress[gr][ch] != 0;
                }
            }
        }
        EXPECT_GT(scalefactors, 100);
        if (c.bExpectScfsi) {
            EXPECT_GT(scfsi, 0);
        }
        if (c.bExpectPreflag) {
            EXPECT_GT(preflag, 0);
        }
        EXPECT_GT(WorstWindowSnr(music, tern_test::Decode(stream, 2)), c.fMinSnr);
    }
}

TEST_F(TernLibrary, OutputIsIdenticalAcrossPassesAndWorkerCounts)
{
    const auto noise = Noise(15 * kRate / 1152 * 1152);
    const auto reference = Encode(noise, { 1, false, false, 2, 2 });
    ASSERT_GT(reference.size(), 200'000u);
    EXPECT_EQ(Encode(noise, { 1, true, false, 2, 2 }), reference);
    EXPECT_EQ(Encode(noise, { 2, false, false, 2, 2 }), reference);
    EXPECT_EQ(Encode(noise, { 4, true, false, 2, 2 }), reference);
    EXPECT_EQ(tern_test::FfmpegErrors(reference), "");
}

// The units are the ones this library has kernels for, within what the processor has.
TEST_F(TernLibrary, ReportsOnlyUnitsItHasKernelsFor)
{
    std::uint32_t mask = 0;
    ASSERT_EQ(m_lib.m_pfnGetUnitStates(&mask), 0);
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    std::uint32_t processor = 0;
    processor |= ((edx >> 23) & 1u) ? std::uint32_t(MPGE_UNIT_MMX) : 0u;
    processor |= ((edx >> 25) & 1u) ? std::uint32_t(MPGE_UNIT_SSE) : 0u;
    processor |= ((edx >> 26) & 1u) ? std::uint32_t(MPGE_UNIT_SSE2) : 0u;
    // MMX, SSE and SSE2 have kernels; 3DNow! and extended 3DNow! have none.
    EXPECT_EQ(mask, processor);
}

// With the model off every kernel computes exactly what the scalar one does, so each unit
// condition gives the scalar condition's bytes; a kernel that went wrong would change them or
// break the stream.
TEST_F(TernLibrary, EveryUnitConditionGivesTheScalarBytesWithTheModelOff)
{
    const auto noise = Noise(5 * kRate / 1152 * 1152);
    const auto tone = Tone(5 * kRate);
    for (const auto* input : { &noise, &tone }) {
        const auto scalar = Encode(*input, { 1, true, false, 2, 0, 0 });
        ASSERT_EQ(tern_test::FfmpegErrors(scalar), "");
        const std::uint32_t conditions[] = { MPGE_UNIT_MMX, MPGE_UNIT_MMX | MPGE_UNIT_SSE,
            MPGE_UNIT_MMX | MPGE_UNIT_SSE | MPGE_UNIT_SSE2, MPGE_UNIT_SSE2 };
        for (std::uint32_t units : conditions)
            EXPECT_EQ(Encode(*input, { 1, true, false, 2, 0, units }), scalar) << units;
    }
}

} // namespace
