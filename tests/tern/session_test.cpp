// The engine's session as the entry points drive it, with a stand-in analysis: configuration,
// refusals, streams that ffmpeg decodes without complaint, joins, workers and callbacks.
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "band_tables.h"
#include "callback_source.h"
#include "fake_analyser.h"
#include "stream_check.h"
#include "tern_session.h"

namespace {

using tern::CTernSession;
using tern_test::FakeAnalysis;

using tern_test::CollectOutput;
using tern_test::CSource;
using tern_test::ReadSource;
using tern_test::s_pSource;

// The generator starts from a fixed seed, so two calls with the same arguments give the same
// samples and streams made from them can be compared byte for byte. `samples` counts per channel:
// the vector holds samples * channels interleaved values.
std::vector<std::int16_t> Noise(long long samples, int channels, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(-12000, 12000);
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples * channels));
    for (auto& sample : out)
        sample = static_cast<std::int16_t>(level(random));
    return out;
}

// One run of Encode below: what the session is told, and how it is driven. The modes are the
// engine's own codes 1 to 3, not the values in the frame header.
struct Pass {
    int nRate = 44100;
    int nChannels = 2;
    int nBitrate = 128;
    int nMode = 2;
    int nWorkers = 1;
    bool bTrack = true;
    // When false, the length handed over is -1 and the session learns the end only by reading to
    // it.
    bool bDeclareLength = false;
    bool bInfoFrame = false;
    bool bPsycho = false;
    FakeAnalysis fake;
};

// What the callbacks gathered during the run, copied out before the source goes away.
struct Result {
    std::vector<std::uint8_t> vStream;
    bool bWrongThread = false;
    int nOutputCalls = 0;
};

// Takes one session through its whole life in the order the engine asks for: initialise,
// configure, detect, process, close, end. The steps use EXPECT and not ASSERT, so a failed one
// still reaches the line that clears s_pSource.
Result Encode(const Pass& pass, const std::vector<std::int16_t>& samples)
{
    CSource source;
    source.vSamples = samples;
    source.threadId = std::this_thread::get_id();
    // The callbacks are plain function pointers and find their data through this global, so it
    // must be set before the session can call them.
    s_pSource = &source;
    CTernSession session(tern_test::FakeFactory(pass.fake), tern::UnitSet {});
    EXPECT_EQ(session.InitializeWork(), 0);
    tern::InputDescription input;
    input.pfnInput = ReadSource;
    // The length is in bytes over all channels: 10668 stereo samples are 21336 values and so 42672
    // bytes.
    input.nLength = pass.bDeclareLength ? static_cast<std::int32_t>(samples.size() * 2) : -1;
    input.nSampleRate = pass.nRate;
    input.nChannels = pass.nChannels;
    EXPECT_EQ(session.SetConfigure(1, 0, &input), 0);
    EXPECT_EQ(session.SetConfigure(2, 0, reinterpret_cast<void*>(CollectOutput)), 0);
    EXPECT_EQ(session.SetConfigure(3, pass.nMode, nullptr), 0);
    EXPECT_EQ(session.SetConfigure(4, pass.nBitrate, nullptr), 0);
    EXPECT_EQ(session.SetConfigure(8, pass.bPsycho ? 1 : 0, nullptr), 0);
    EXPECT_EQ(session.SetConfigure(19, pass.nWorkers, nullptr), 0);
    EXPECT_EQ(session.SetConfigure(24, pass.bInfoFrame ? 2 : 0, nullptr), 0);
    // This has to follow all the settings, because the session takes no more of them once it has
    // succeeded.
    EXPECT_EQ(session.DetectConfigure(), 0);
    if (pass.bTrack) {
        EXPECT_EQ(session.ProcessTrack(), 0);
    } else {
        int calls = 0;
        // A non-zero result ends the loop, whether it means the end of input or a refusal. The
        // count afterwards tells the two apart when the very first call is refused.
        while (session.ProcessFrame() == 0)
            ++calls;
        EXPECT_GT(calls, 0);
    }
    EXPECT_EQ(session.CloseCoder(), 0);
    EXPECT_EQ(session.EndCoder(), 0);
    // The source is a local of this function, so the global must not outlive it.
    s_pSource = nullptr;
    return { source.vOutput, source.bWrongThread, source.nOutputCalls };
}

// The expected count comes from the session's own formula, so the tests hold the stream and that
// formula to each other. An info frame is not in the count.
long long FramesFor(long long samples)
{
    return CTernSession::StreamFrames(samples);
}

// Every rate, bitrate and mode gives a stream of the right frames that ffmpeg's strict checks
// pass, and uses the reservoir only within its limits.
TEST(TernSession, EveryRateBitrateAndModeDecodesCleanly)
{
    const int modes[3] = { 1, 2, 3 };
    for (int rate : { 32000, 44100, 48000 }) {
        // The loop starts at 1 because index 0 in a header names no fixed bitrate. The table is
        // ordered so that its index is also the header's bitrate index, which is checked on each
        // frame below.
        for (int b = 1; b <= tern::kBitrateCount; ++b) {
            for (int mode : modes) {
                Pass pass;
                pass.nRate = rate;
                pass.nBitrate = tern::kBitratesKbps[b];
                pass.nMode = mode;
                pass.bDeclareLength = true;
                // The extra 300 samples leave the last input frame part-filled, so the padding of
                // the end is exercised too.
                const long long samples = 9 * 1152 + 300;
                SCOPED_TRACE(testing::Message() << rate << " Hz " << pass.nBitrate << " kbps mode " << mode);
                const Result result = Encode(pass, Noise(samples, 2, static_cast<unsigned>(b)));
                std::size_t end = 0;
                const auto frames = tern_test::Frames(result.vStream, &end);
                // The walk stops at the first byte that starts no frame, so reaching exactly the
                // stream's size shows that there are no stray bytes and that the last frame is
                // complete.
                EXPECT_EQ(end, result.vStream.size());
                ASSERT_EQ(static_cast<long long>(frames.size()), FramesFor(samples));
                for (const auto& frame : frames) {
                    EXPECT_EQ(frame.nBitrateIndex, b);
                    EXPECT_EQ(frame.nRateIndex, tern::SampleRateIndex(rate));
                    // Maps the engine's mode to the header's two bits: 1 is stereo (0), 2 is joint
                    // stereo (1) and 3 is mono (3). The input stays two-channel even for mono.
                    EXPECT_EQ(frame.nMode, mode == 1 ? 0 : mode == 2 ? 1 : 3);
                    EXPECT_LE(frame.nMainDataBegin, 511);
                }
                // Nothing comes before the first frame, so its main data cannot start in an
                // earlier one.
                EXPECT_EQ(frames.front().nMainDataBegin, 0);
                EXPECT_EQ(tern_test::FfmpegErrors(result.vStream), "");
            }
        }
    }
}

// Start, short and stop blocks (window switching, the short blocks' scale factors and their
// reordered lines) in every mode and rate, with the noise shaping on and off.
TEST(TernSession, WindowSwitchingBlocksDecodeCleanly)
{
    for (int rate : { 32000, 44100, 48000 }) {
        for (int mode : { 1, 2, 3 }) {
            for (bool psycho : { false, true }) {
                SCOPED_TRACE(testing::Message() << rate << " Hz mode " << mode << " psy " << psycho);
                Pass pass;
                pass.nRate = rate;
                pass.nMode = mode;
                pass.bPsycho = psycho;
                pass.bDeclareLength = true;
                pass.fake.bBlockCycle = true;
                // A whole number of frames, so 24 granules of input run through the cycle of block
                // types.
                const long long samples = 12 * 1152;
                const Result result = Encode(pass, Noise(samples, 2, 3));
                ASSERT_EQ(static_cast<long long>(tern_test::Frames(result.vStream).size()), FramesFor(samples));
                EXPECT_EQ(tern_test::FfmpegErrors(result.vStream), "");
            }
        }
    }
}

// One MDCT line held in every granule comes back from ffmpeg as a tone at that line's
// frequency, in both channels: the header, side information, global gain, tables and the
// order of the lines are what a decoder reads.
TEST(TernSession, OneLineDecodesToItsTone)
{
    struct Case {
        int nRate;
        int nMode;
        int nLine;
    };
    const Case cases[] = { { 44100, 1, 40 }, { 44100, 2, 40 }, { 48000, 3, 101 }, { 32000, 1, 250 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nRate << " mode " << c.nMode << " line " << c.nLine);
        Pass pass;
        pass.nRate = c.nRate;
        pass.nMode = c.nMode;
        pass.fake.nToneLine = c.nLine;
        const long long samples = 40 * 1152;
        const Result result = Encode(pass, std::vector<std::int16_t>(static_cast<std::size_t>(samples * 2), 0));
        // For listening or inspection: the variable's value is a path prefix, to which the line
        // number and .mp3 are added.
        if (const char* dump = std::getenv("TERN_TEST_DUMP")) {
            FILE* file = std::fopen((std::string(dump) + std::to_string(c.nLine) + ".mp3").c_str(), "wb");
            std::fwrite(result.vStream.data(), 1, result.vStream.size(), file);
            std::fclose(file);
        }
        ASSERT_EQ(tern_test::FfmpegErrors(result.vStream), "");
        const int channels = c.nMode == 3 ? 1 : 2;
        const std::vector<short> decoded = tern_test::Decode(result.vStream, channels);
        // The measurement reads up to frame 4 + 20 = 24, so 30 decoded frames keep its indices in
        // range.
        ASSERT_GE(decoded.size(), static_cast<std::size_t>(30 * 1152 * channels));
        // Held the same in every granule, the line repeats every 576 samples: it decodes to the
        // harmonic of rate / 576 nearest to its centre frequency, (line + 0.5) * rate / 1152.
        const double expected = std::round((c.nLine + 0.5) / 2.0) * c.nRate / 576.0;
        for (int ch = 0; ch < channels; ++ch) {
            // Energy at the expected frequency against the total, over 20 frames past the start.
            const std::size_t first = 4 * 1152;
            // 20 * 1152 samples are 40 periods of 576, so every harmonic of rate / 576 completes
            // whole cycles in the window (harmonic 20 makes 800). Distinct harmonics then do not
            // leak into each other, and no window function is needed. A count that is not a
            // multiple of 576 would spoil both limits below.
            const std::size_t count = 20 * 1152;
            double total = 0.0;
            double re = 0.0;
            double im = 0.0;
            double neighbourRe = 0.0;
            double neighbourIm = 0.0;
            for (std::size_t i = 0; i < count; ++i) {
                const double v = decoded[(first + i) * channels + ch];
                total += v * v;
                const double phase = 2.0 * M_PI * expected * static_cast<double>(i) / c.nRate;
                re += v * std::cos(phase);
                im += v * std::sin(phase);
                // The same correlation four harmonics higher, as a control: energy there would
                // mean a broad or misplaced spectrum.
                const double away = 2.0 * M_PI * (expected + 4.0 * c.nRate / 576.0) * static_cast<double>(i) / c.nRate;
                neighbourRe += v * std::cos(away);
                neighbourIm += v * std::sin(away);
            }
            // Silence must fail here, before it becomes the divisor.
            ASSERT_GT(total, 0.0);
            // The share of the energy at the tone, 1.0 for a pure sine. With amplitude A over N
            // samples, the total is A² * N / 2 and re² + im² is (A * N / 2)², so the expression
            // cancels to 1 whatever the level or phase.
            const double atTone = 2.0 * (re * re + im * im) / static_cast<double>(count) / total;
            const double away
                = 2.0 * (neighbourRe * neighbourRe + neighbourIm * neighbourIm) / static_cast<double>(count) / total;
            EXPECT_GT(atTone, 0.9) << "channel " << ch;
            EXPECT_LT(away, 0.01) << "channel " << ch;
        }
    }
}

// Segments of 256 frames joined from any number of workers: the same bytes as one worker, frame
// by frame as they come or as a track, and no callback off the caller's thread.
TEST(TernSession, WorkersGiveTheSameBytesAcrossJoins)
{
    // The input covers 701 frames, the last with only 77 samples, so the stream crosses the joins
    // at frames 256 and 512.
    const long long samples = 700LL * 1152 + 77;
    const auto input = Noise(samples, 2, 21);
    Pass pass;
    // The reference is the plainest way through: one worker, one frame per call.
    pass.bTrack = false;
    pass.bDeclareLength = true;
    const Result serial = Encode(pass, input);
    ASSERT_EQ(static_cast<long long>(tern_test::Frames(serial.vStream).size()), FramesFor(samples));
    EXPECT_EQ(tern_test::FfmpegErrors(serial.vStream), "");
    EXPECT_GT(serial.nOutputCalls, 500); // frames passed on as they come, not at the end
    EXPECT_FALSE(serial.bWrongThread);
    // The input fills three segments, so these counts are fewer workers than segments, just as
    // many, and more than there is work for.
    for (int workers : { 2, 3, 8 }) {
        for (bool track : { false, true }) {
            SCOPED_TRACE(testing::Message() << workers << " workers, track " << track);
            pass.nWorkers = workers;
            pass.bTrack = track;
            const Result parallel = Encode(pass, input);
            EXPECT_EQ(parallel.vStream, serial.vStream);
            EXPECT_FALSE(parallel.bWrongThread);
        }
    }
    // The reservoir is in use inside segments and empty where a segment starts.
    const auto frames = tern_test::Frames(serial.vStream);
    // Counted so that the zeros demanded at the segment starts mean something: they would also
    // hold if the reservoir were never used.
    int withReservoir = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        withReservoir += frames[f].nMainDataBegin > 0;
        // A segment must not point back into the one before, or its bytes would depend on work
        // another worker does.
        if (f % 256 == 0) {
            EXPECT_EQ(frames[f].nMainDataBegin, 0) << f;
        }
    }
    EXPECT_GT(withReservoir, 0);
}

TEST(TernSession, InfoFrameCountsTheFramesWhenTheLengthIsKnown)
{
    // 34565 samples: 30 full frames and 5 samples over. Without a declared length this counts as
    // 31 full frames, 35712 samples.
    const long long samples = 30 * 1152 + 5;
    for (bool declare : { true, false }) {
        Pass pass;
        pass.bInfoFrame = true;
        pass.bDeclareLength = declare;
        const Result result = Encode(pass, Noise(samples, 2));
        const auto frames = tern_test::Frames(result.vStream);
        // Without a declared length the last frame read counts in full.
        const long long counted = declare ? samples : (samples + 1151) / 1152 * 1152;
        // The info frame has an ordinary header and is walked like the others, hence the one more.
        ASSERT_EQ(static_cast<long long>(frames.size()), FramesFor(counted) + 1);
        // The tag follows the 4 header bytes and the 32 bytes of side information of a two-channel
        // MPEG-1 frame, so it starts at byte 36.
        const std::size_t tag = 4 + 32;
        ASSERT_EQ(std::string(result.vStream.begin() + tag, result.vStream.begin() + tag + 4), "Info");
        // The tag's numbers are 32-bit, with the most significant byte first.
        const auto word = [&](std::size_t at) {
            return (result.vStream[at] << 24) | (result.vStream[at + 1] << 16) | (result.vStream[at + 2] << 8)
                | result.vStream[at + 3];
        };
        if (declare) {
            // Bit 1 says a frame count follows and bit 2 a byte count, so 3 places them at tag + 8
            // and tag + 12. The frame count leaves the info frame out, while the byte count is
            // that of the whole stream.
            EXPECT_EQ(word(tag + 4), 3);
            EXPECT_EQ(word(tag + 8), FramesFor(samples));
            EXPECT_EQ(static_cast<std::size_t>(word(tag + 12)), result.vStream.size());
        } else {
            // With no flag set, the tag claims neither count.
            EXPECT_EQ(word(tag + 4), 0);
        }
        EXPECT_EQ(tern_test::FfmpegErrors(result.vStream), "");
    }
}

TEST(TernSession, ConfigurationCodesAndRefusals)
{
    CSource source;
    source.threadId = std::this_thread::get_id();
    s_pSource = &source;
    CTernSession session(tern_test::FakeFactory({}), tern::UnitSet {});
    // Nothing is accepted before initialisation, and nothing is there to end.
    EXPECT_NE(session.SetConfigure(4, 128, nullptr), 0);
    EXPECT_NE(session.DetectConfigure(), 0);
    EXPECT_NE(session.ProcessFrame(), 0);
    EXPECT_EQ(session.EndCoder(), 1);

    struct Code {
        std::int32_t nCode;
        std::int32_t nValue;
        bool bAccepted;
    };
    // Mostly the edges of each range: code 3 takes 1 to 3, code 19 takes 1 to 64, and code 24
    // takes 0 and 2 but not the 1 between them. Codes 1 and 2 are refused here because the loop
    // passes a null pointer where they need a description or a callback.
    const Code codes[] = { { 3, 1, true }, { 3, 3, true }, { 3, 0, false }, { 3, 4, false }, { 8, 0, true },
        { 8, 5, true }, { 10, 1, true }, { 11, 1, true }, { 12, 1, true }, { 13, 0, true }, { 40, 1, true },
        { 19, 1, true }, { 19, 64, true }, { 19, 0, false }, { 19, 65, false }, { 24, 0, true }, { 24, 2, true },
        { 24, 1, false }, { 5, 0, false }, { 99, 0, false }, { 2, 0, false }, { 1, 0, false } };
    ASSERT_EQ(session.InitializeWork(), 0);
    for (const Code& code : codes) {
        EXPECT_EQ(session.SetConfigure(code.nCode, code.nValue, nullptr) == 0, code.bAccepted)
            << code.nCode << " = " << code.nValue;
    }

    struct Refusal {
        int nBits;
        int nRate;
        int nChannels;
        int nBitrate;
        bool bOutput;
        bool bAccepted;
    };
    // Each refused row differs from the first, accepted one in a single value, so the refusal can
    // be put down to that value.
    const Refusal refusals[] = { { 16, 44100, 2, 128, true, true }, { 16, 32000, 1, 32, true, true },
        { 16, 48000, 2, 320, true, true }, { 24, 44100, 2, 128, true, false }, { 8, 44100, 2, 128, true, false },
        { 16, 22050, 2, 128, true, false }, { 16, 96000, 2, 128, true, false }, { 16, 44100, 3, 128, true, false },
        { 16, 44100, 0, 128, true, false }, { 16, 44100, 2, 130, true, false }, { 16, 44100, 2, 8, true, false },
        { 16, 44100, 2, 384, true, false }, { 16, 44100, 2, 128, false, false } };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(
            testing::Message() << r.nBits << " bits " << r.nRate << " Hz " << r.nChannels << " ch " << r.nBitrate);
        // Refused rows are never ended, so initialising again has to clear what they left. The
        // last row depends on it: an output callback surviving from the row before would get it
        // accepted.
        ASSERT_EQ(session.InitializeWork(), 0);
        tern::InputDescription input;
        input.pfnInput = ReadSource;
        input.nBitsPerSample = r.nBits;
        input.nSampleRate = r.nRate;
        input.nChannels = r.nChannels;
        ASSERT_EQ(session.SetConfigure(1, 0, &input), 0);
        if (r.bOutput) {
            ASSERT_EQ(session.SetConfigure(2, 0, reinterpret_cast<void*>(CollectOutput)), 0);
        }
        // Even 130 kbps is taken at this point. Rates, bitrates, channels and sample sizes are
        // judged together in DetectConfigure, so that is where the refusals are expected.
        ASSERT_EQ(session.SetConfigure(4, r.nBitrate, nullptr), 0);
        EXPECT_EQ(session.DetectConfigure() == 0, r.bAccepted);
        if (r.bAccepted) {
            // Configuring is over once the pass is set up.
            EXPECT_NE(session.SetConfigure(4, 128, nullptr), 0);
            EXPECT_EQ(session.EndCoder(), 0);
        }
    }
    s_pSource = nullptr;
}

// Closing before the end of the input ends the stream at what was read, cleanly.
TEST(TernSession, CloseBeforeTheEndEndsTheStreamThere)
{
    for (int workers : { 1, 3 }) {
        CSource source;
        // Far more input than three calls consume, so that closing really happens in the middle.
        source.vSamples = Noise(2000LL * 1152, 2);
        source.threadId = std::this_thread::get_id();
        s_pSource = &source;
        CTernSession session(tern_test::FakeFactory({}), tern::UnitSet {});
        ASSERT_EQ(session.InitializeWork(), 0);
        tern::InputDescription input;
        input.pfnInput = ReadSource;
        ASSERT_EQ(session.SetConfigure(1, 0, &input), 0);
        ASSERT_EQ(session.SetConfigure(2, 0, reinterpret_cast<void*>(CollectOutput)), 0);
        ASSERT_EQ(session.SetConfigure(19, workers, nullptr), 0);
        // Without an info frame, the number of frames in the stream can be compared directly with
        // FramesFor.
        ASSERT_EQ(session.SetConfigure(24, 0, nullptr), 0);
        ASSERT_EQ(session.DetectConfigure(), 0);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(session.ProcessFrame(), 0);
        EXPECT_EQ(session.CloseCoder(), 0);
        // Closing ends the pass even though input is left, so no further frame may be taken.
        EXPECT_NE(session.ProcessFrame(), 0);
        EXPECT_EQ(session.EndCoder(), 0);
        // The count is based on what was really read, not on the three calls, since the session
        // may read ahead of them. nPos counts interleaved values, so half of it is the samples per
        // channel.
        const long long read = static_cast<long long>(source.nPos / 2);
        EXPECT_EQ(static_cast<long long>(tern_test::Frames(source.vOutput).size()), FramesFor(read));
        EXPECT_EQ(tern_test::FfmpegErrors(source.vOutput), "");
        s_pSource = nullptr;
    }
}

} // namespace
