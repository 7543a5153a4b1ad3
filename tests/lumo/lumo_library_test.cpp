// lumo.so as Ravelin binds it: real LAME underneath, output checked with ffmpeg.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <utility>

#include "encoder/encoder_lib.h"
#include "run_process.h"

namespace {

// Drives the shared library through CEncoderLib's function pointers and checks the MP3 bytes it
// delivers, by decoding them or by comparing them with another pass. A pass runs InitializeWork,
// Configure, DetectConfigure, then ProcessTrack or repeated ProcessFrame, then CloseCoder and
// EndCoder; Encode wraps that sequence, and tests that stop halfway spell it out. The callbacks
// take no context argument, so ReadSource and CollectOutput reach the running test through
// s_pSource and s_pOutput. Those point at stack objects: both must be set before the library reads
// or writes, and s_pSource cleared once the pass is over.
constexpr int kRate = 44100;
constexpr int kFrame = 1152;

// Input for one pass plus a log of how the library asked for it. nPos counts single 16-bit values,
// not stereo pairs, and threadId must be set to the test's thread before the pass starts, or the
// first callback sets bWrongThread.
struct CSource {
    std::vector<short> vSamples; // interleaved stereo
    std::size_t nPos = 0;
    std::vector<std::uint32_t> vRequests;
    bool bWrongThread = false;
    std::thread::id threadId;
};
CSource* s_pSource = nullptr;
std::vector<unsigned char>* s_pOutput = nullptr;
std::size_t s_nOutputCalls = 0;

// Input callback: 0 means the buffer was filled, 1 means the input is over. The request is logged
// before the end check, so a call that finds nothing left still shows up in vRequests.
std::int32_t ReadSource(void* buffer, std::uint32_t length)
{
    if (!s_pSource) {
        ADD_FAILURE() << "the library read input outside a pass";
        return 1;
    }
    CSource& source = *s_pSource;
    source.vRequests.push_back(length);
    source.bWrongThread |= std::this_thread::get_id() != source.threadId;
    if (source.nPos >= source.vSamples.size())
        return 1;
    // The length is in bytes and a sample takes two, so a 4608-byte request takes up to 2304
    // values. The whole buffer is zeroed first, so a last, partly filled request ends in silence
    // and still returns 0; the next call reports the end.
    const std::size_t count = std::min<std::size_t>(length / 2, source.vSamples.size() - source.nPos);
    std::memset(buffer, 0, length);
    std::memcpy(buffer, source.vSamples.data() + source.nPos, count * 2);
    source.nPos += count;
    return 0;
}

std::int32_t CollectOutput(void* data, std::uint32_t length)
{
    // s_pSource is tested as well because it marks whether a pass is running; clearing it alone
    // makes both callbacks report a late call instead of touching dead stack objects.
    if (!s_pSource || !s_pOutput) {
        ADD_FAILURE() << "the library wrote output outside a pass";
        return 0;
    }
    s_pSource->bWrongThread |= std::this_thread::get_id() != s_pSource->threadId;
    auto* bytes = static_cast<unsigned char*>(data);
    s_pOutput->insert(s_pOutput->end(), bytes, bytes + length);
    ++s_nOutputCalls;
    return 0;
}

// Interleaved stereo with a different pitch and level per channel, so swapped or merged channels
// would also spoil the comparison with the decoded sound.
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
    // The fixed seed gives the same samples on each call, which the byte-for-byte comparisons rely
    // on.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(-8192, 8191);
    std::vector<short> samples(static_cast<std::size_t>(frames) * 2);
    for (auto& sample : samples)
        sample = static_cast<short>(level(random));
    return samples;
}

// The unit switches, each with its bit in the unit mask.
constexpr std::pair<std::int32_t, std::uint32_t> kUnitSwitches[] = {
    { MPGE_CONFIG_MMX, MPGE_UNIT_MMX },
    { MPGE_CONFIG_3DNOW, MPGE_UNIT_3DNOW },
    { MPGE_CONFIG_SSE, MPGE_UNIT_SSE },
    { MPGE_CONFIG_E3DNOW, MPGE_UNIT_E3DNOW },
    { MPGE_CONFIG_SSE2, MPGE_UNIT_SSE2 },
};
constexpr std::uint32_t kAllUnits = MPGE_UNIT_MMX | MPGE_UNIT_3DNOW | MPGE_UNIT_SSE | MPGE_UNIT_E3DNOW | MPGE_UNIT_SSE2;

// How Encode runs a pass. Tests fill it by position, as in { 4, false, true, true }: four workers,
// no declared length, ProcessTrack, psycho-acoustics on. Reordering the fields would silently
// change what those tests run.
struct CPass {
    int nWorkers = 1;
    bool bDeclareLength = true;
    bool bTrack = true;
    bool bPsycho = true;
    std::uint32_t dwUnits = MPGE_UNIT_MMX | MPGE_UNIT_SSE | MPGE_UNIT_SSE2; // the switches turned on
};

class LumoLibrary : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_lib.Load(LUMO_LIBRARY_PATH), 0); }
    // A failed assertion leaves a test early, with the pointers still at its own stack objects.
    void TearDown() override
    {
        s_pSource = nullptr;
        s_pOutput = nullptr;
        m_lib.Free();
    }

    // Belongs between InitializeWork and DetectConfigure, as settings are refused without an open
    // pass. The caller keeps input alive until the pass ends.
    void Configure(MPGE_InputDescription& input, int workers, bool psycho,
        std::uint32_t units = MPGE_UNIT_MMX | MPGE_UNIT_SSE | MPGE_UNIT_SSE2)
    {
        m_lib.m_pfnSetConfigure(24, 2, nullptr);
        m_lib.m_pfnSetConfigure(MPGE_CONFIG_INPUT, 2, &input);
        m_lib.m_pfnSetConfigure(MPGE_CONFIG_OUTPUT, 2, reinterpret_cast<void*>(&CollectOutput));
        m_lib.m_pfnSetConfigure(3, 2, nullptr);
        m_lib.m_pfnSetConfigure(MPGE_CONFIG_BITRATE, 128, nullptr);
        // Each switch is written explicitly, on or off, so the result doesn't depend on the
        // library's defaults.
        for (const auto& [code, bit] : kUnitSwitches)
            EXPECT_EQ(m_lib.m_pfnSetConfigure(code, (units & bit) ? 1 : 0, nullptr), 0) << code;
        m_lib.m_pfnSetConfigure(MPGE_CONFIG_PSYCHO, psycho ? 1 : 0, nullptr);
        m_lib.m_pfnSetConfigure(MPGE_CONFIG_CPU_COUNT, workers, nullptr);
    }

    // Runs one complete pass on the calling thread and returns the bytes collected. The checks
    // inside are EXPECT, because ASSERT can't be used in a function that returns a value; a
    // refused step therefore marks the test failed but the pass carries on to EndCoder.
    std::vector<unsigned char> Encode(const std::vector<short>& samples, const CPass& pass)
    {
        CSource source;
        source.vSamples = samples;
        source.threadId = std::this_thread::get_id();
        std::vector<unsigned char> output;
        s_pSource = &source;
        s_pOutput = &output;
        s_nOutputCalls = 0;
        const auto bytes = static_cast<std::int32_t>(samples.size() * 2);
        // A length of -1 tells the library that the input size is unknown; otherwise it is the
        // size in bytes, two per sample.
        MPGE_InputDescription input { &ReadSource, pass.bDeclareLength ? bytes : -1, 16, kRate, 2 };
        EXPECT_EQ(m_lib.m_pfnInitializeWork(), 0);
        Configure(input, pass.nWorkers, pass.bPsycho, pass.dwUnits);
        EXPECT_EQ(m_lib.m_pfnDetectConfigure(), 0);
        if (pass.bTrack) {
            EXPECT_EQ(m_lib.m_pfnProcessTrack(), 0);
        } else {
            // A nonzero result ends the loop, normally because ReadSource has reported the end of
            // the input.
            while (m_lib.m_pfnProcessFrame() == 0) { }
        }
        EXPECT_EQ(m_lib.m_pfnCloseCoder(), 0);
        EXPECT_EQ(m_lib.m_pfnEndCoder(), 0);
        // Workers may encode on other threads, but both callbacks must run on the thread that
        // drives the pass.
        EXPECT_FALSE(source.bWrongThread);
        s_pSource = nullptr;
        return output;
    }

    ravelin::CEncoderLib m_lib;
};

// The worst signal-to-error ratio in dB over windows of half a frame.
double WorstWindowSnr(const std::vector<short>& expected, const std::vector<short>& decoded)
{
    // The minimum over short windows is used because an average would hide one damaged frame in a
    // long file. The caller must make sure that decoded is at least as long as expected.
    double worst = 1e9;
    // 576 stereo pairs are 1152 interleaved values, about 13 ms at 44.1 kHz.
    const std::size_t window = 576 * 2;
    for (std::size_t at = 0; at + window <= expected.size(); at += window) {
        double signal = 0;
        double error = 0;
        for (std::size_t i = at; i < at + window; ++i) {
            signal += double(expected[i]) * expected[i];
            const double difference = double(expected[i]) - decoded[i];
            error += difference * difference;
        }
        // The floor of 1.0 keeps an exact match from dividing by zero. For the test tone such a
        // window has a signal of about 2.9e10, which gives about 105 dB.
        worst = std::min(worst, 10 * std::log10(signal / std::max(error, 1.0)));
    }
    return worst;
}

TEST_F(LumoLibrary, RavelinBindsItWithWholeTrackProcessing)
{
    EXPECT_NE(m_lib.m_pfnProcessTrack, nullptr);
    std::uint32_t version = 0;
    const std::string text = ravelin::ReadVersionText(m_lib.m_pfnGetVersion, &version);
    EXPECT_GE(version, MPGE_VERSION_PROCESS_TRACK);
    EXPECT_NE(text.find("lumo"), std::string::npos);
    EXPECT_NE(text.find("LAME 3."), std::string::npos);
}

// Segments are 256 frames, so 16 s of input crosses two joins.
TEST_F(LumoLibrary, ToneSurvivesEncodingAndJoinsForOneAndSeveralWorkers)
{
    // 705,600 stereo pairs are 612.5 MP3 frames, so the joins fall after frames 256 and 512 and
    // the last frame is half filled.
    const int frames = 16 * kRate;
    const auto tone = Tone(frames);
    for (const int workers : { 1, 3 }) {
        SCOPED_TRACE(workers);
        // The single worker goes through ProcessTrack and the three workers through the
        // ProcessFrame loop, so both ways of driving a pass face the decoder.
        const auto decoded = lumo_test::DecodeMp3(Encode(tone, { workers, true, workers == 1, true }));
        ASSERT_TRUE(decoded.bOk) << decoded.strErrors;
        // Must come before the subtraction below, which is unsigned and would wrap to a huge
        // number if the decoded sound were shorter.
        ASSERT_GE(decoded.Frames(), std::size_t(frames));
        EXPECT_LT(decoded.Frames() - frames, std::size_t(kFrame));
        // LAME's own command line reaches 26 dB on this tone; a lost, doubled or shifted frame at a
        // join falls far below 10 dB.
        EXPECT_GT(WorstWindowSnr(tone, decoded.vSamples), 22.0);
    }
}

TEST_F(LumoLibrary, OutputIsIdenticalAcrossPassesAndWorkerCounts)
{
    // Integer division rounds down to whole frames: 661,500 / 1152 gives 574, so 661,248 stereo
    // pairs. That is more than two segments, so the passes with several workers have joins to get
    // right.
    const auto noise = Noise(15 * kRate / kFrame * kFrame);
    // The reference is the plainest pass, one worker called frame by frame; the size check keeps
    // empty outputs from counting as identical.
    const auto reference = Encode(noise, { 1, false, false, true });
    ASSERT_GT(reference.size(), 200'000u);
    EXPECT_EQ(Encode(noise, { 1, false, true, true }), reference);
    EXPECT_EQ(Encode(noise, { 2, false, true, true }), reference);
    EXPECT_EQ(Encode(noise, { 4, false, false, true }), reference);
    EXPECT_EQ(Encode(noise, { 4, false, true, true }), reference);
    const auto decoded = lumo_test::DecodeMp3(reference);
    EXPECT_TRUE(decoded.bOk) << decoded.strErrors;
}

TEST_F(LumoLibrary, PsychoacousticSettingChangesTheEncoding)
{
    const auto noise = Noise(3 * kRate / kFrame * kFrame);
    // Both passes get the same samples and differ in the psycho-acoustic switch alone, so equal
    // bytes would mean that the setting is ignored.
    EXPECT_NE(Encode(noise, { 1, true, true, true }), Encode(noise, { 1, true, true, false }));
}

TEST_F(LumoLibrary, OneWorkerPullsOneFramePerCall)
{
    CSource source;
    source.vSamples = Noise(10 * kFrame);
    source.threadId = std::this_thread::get_id();
    std::vector<unsigned char> output;
    s_pSource = &source;
    s_pOutput = &output;
    // The length is left undeclared, so the library can't know that ten frames are available when
    // it is closed after five.
    MPGE_InputDescription input { &ReadSource, -1, 16, kRate, 2 };
    ASSERT_EQ(m_lib.m_pfnInitializeWork(), 0);
    Configure(input, 1, true);
    ASSERT_EQ(m_lib.m_pfnDetectConfigure(), 0);
    for (int call = 0; call < 5; ++call)
        EXPECT_EQ(m_lib.m_pfnProcessFrame(), 0);
    // 1152 stereo pairs of two 2-byte samples make 4608 bytes. Exactly five requests also shows
    // that DetectConfigure reads nothing ahead and that no call reads twice.
    EXPECT_EQ(source.vRequests, std::vector<std::uint32_t>(5, 4608));
    EXPECT_FALSE(output.empty()) << "frames should come out while the input is still running";
    // Closing before the input ended still completes the stream.
    EXPECT_EQ(m_lib.m_pfnCloseCoder(), 0);
    // After CloseCoder a further call gets the end-of-input answer, although the source still
    // holds five frames.
    EXPECT_EQ(m_lib.m_pfnProcessFrame(), 1);
    EXPECT_EQ(m_lib.m_pfnEndCoder(), 0);
    const auto decoded = lumo_test::DecodeMp3(output);
    EXPECT_TRUE(decoded.bOk) << decoded.strErrors;
    EXPECT_GE(decoded.Frames(), std::size_t(5 * kFrame));
    EXPECT_LE(decoded.Frames(), std::size_t(7 * kFrame));
    s_pSource = nullptr;
}

TEST_F(LumoLibrary, UndeclaredLengthStillDecodes)
{
    const auto decoded = lumo_test::DecodeMp3(Encode(Noise(20 * kFrame), { 1, false, false, true }));
    EXPECT_TRUE(decoded.bOk) << decoded.strErrors;
    EXPECT_GE(decoded.Frames(), std::size_t(20 * kFrame));
    // The margin is two frames, against less than one for the tone whose length was declared.
    EXPECT_LT(decoded.Frames(), std::size_t(22 * kFrame));
}

TEST_F(LumoLibrary, CallsOutOfOrderAreRefused)
{
    // No pass is open yet, so these four calls must be refused. The callbacks are not set up in
    // this test, and a call that read input would fail through ReadSource.
    EXPECT_NE(m_lib.m_pfnSetConfigure(MPGE_CONFIG_BITRATE, 128, nullptr), 0);
    EXPECT_NE(m_lib.m_pfnDetectConfigure(), 0);
    EXPECT_NE(m_lib.m_pfnProcessFrame(), 0);
    EXPECT_NE(m_lib.m_pfnCloseCoder(), 0);

    ASSERT_EQ(m_lib.m_pfnInitializeWork(), 0);
    EXPECT_NE(m_lib.m_pfnInitializeWork(), 0);
    EXPECT_NE(m_lib.m_pfnProcessFrame(), 0) << "frames before detectConfigure";
    EXPECT_NE(m_lib.m_pfnProcessTrack(), 0);
    EXPECT_NE(m_lib.m_pfnSetConfigure(99, 1, nullptr), 0) << "unknown code";
    EXPECT_NE(m_lib.m_pfnSetConfigure(MPGE_CONFIG_INPUT, 2, nullptr), 0);
    EXPECT_NE(m_lib.m_pfnSetConfigure(MPGE_CONFIG_CPU_COUNT, 0, nullptr), 0);
    // EndCoder is accepted although DetectConfigure never ran: an opened pass can be dropped at
    // this stage.
    EXPECT_EQ(m_lib.m_pfnEndCoder(), 0);
    EXPECT_NE(m_lib.m_pfnEndCoder(), 0) << "second endCoder";
    EXPECT_EQ(m_lib.m_pfnInitializeWork(), 0) << "a new pass after endCoder";
    EXPECT_EQ(m_lib.m_pfnEndCoder(), 0);
}

TEST_F(LumoLibrary, DetectRefusesWhatLameCannotEncode)
{
    struct CCase {
        const char* name;
        bool bCallback;
        std::int32_t nBits, nRate, nChannels, nBitrate;
    };
    // Each case departs from a valid setup, 16-bit stereo at 44.1 kHz and 128 kbps, in the respect
    // its name gives. MPEG-2 bitrates stop at 160 kbps and MPEG-1 ones start at 32, hence the last
    // two.
    const CCase cases[] = {
        { "no input callback", false, 16, 44100, 2, 128 },
        { "8-bit", true, 8, 44100, 2, 128 },
        { "three channels", true, 16, 44100, 3, 128 },
        { "rate LAME would resample", true, 16, 44000, 2, 128 },
        { "bitrate not in the table", true, 16, 44100, 2, 100 },
        { "MPEG-2 rate with an MPEG-1 bitrate", true, 16, 22050, 2, 320 },
        { "MPEG-1 rate with an MPEG-2 bitrate", true, 16, 44100, 2, 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MPGE_InputDescription input { c.bCallback ? &ReadSource : nullptr, -1, c.nBits, c.nRate, c.nChannels };
        ASSERT_EQ(m_lib.m_pfnInitializeWork(), 0);
        m_lib.m_pfnSetConfigure(MPGE_CONFIG_INPUT, 2, &input);
        m_lib.m_pfnSetConfigure(MPGE_CONFIG_OUTPUT, 2, reinterpret_cast<void*>(&CollectOutput));
        m_lib.m_pfnSetConfigure(MPGE_CONFIG_BITRATE, c.nBitrate, nullptr);
        EXPECT_NE(m_lib.m_pfnDetectConfigure(), 0);
        EXPECT_NE(m_lib.m_pfnProcessFrame(), 0);
        // Needed even after a refusal: the pass is still open, and InitializeWork in the next
        // round would be refused.
        EXPECT_EQ(m_lib.m_pfnEndCoder(), 0);
    }
    // The counterpart to the refusals: one channel and a 22,050 Hz rate are accepted with a
    // bitrate that fits, so the cases above fail for their own reasons.
    MPGE_InputDescription mono { &ReadSource, -1, 16, 22050, 1 };
    ASSERT_EQ(m_lib.m_pfnInitializeWork(), 0);
    m_lib.m_pfnSetConfigure(MPGE_CONFIG_INPUT, 2, &mono);
    m_lib.m_pfnSetConfigure(MPGE_CONFIG_OUTPUT, 2, reinterpret_cast<void*>(&CollectOutput));
    m_lib.m_pfnSetConfigure(MPGE_CONFIG_BITRATE, 64, nullptr);
    EXPECT_EQ(m_lib.m_pfnDetectConfigure(), 0) << "mono MPEG-2 at 64 kbps is fine";
    EXPECT_EQ(m_lib.m_pfnEndCoder(), 0);
}

TEST_F(LumoLibrary, EndCoderWhileWorkersAreBusyStopsCleanly)
{
    CSource source;
    // 40 seconds are about 1531 frames, nearly six segments, so three calls leave input unread
    // when the pass is ended.
    source.vSamples = Noise(40 * kRate);
    source.threadId = std::this_thread::get_id();
    std::vector<unsigned char> output;
    s_pSource = &source;
    s_pOutput = &output;
    MPGE_InputDescription input { &ReadSource, -1, 16, kRate, 2 };
    ASSERT_EQ(m_lib.m_pfnInitializeWork(), 0);
    Configure(input, 4, true);
    ASSERT_EQ(m_lib.m_pfnDetectConfigure(), 0);
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(m_lib.m_pfnProcessFrame(), 0);
    // The counter isn't reset here; it is compared only with its own value from just before
    // EndCoder.
    const std::size_t calls = s_nOutputCalls;
    EXPECT_EQ(m_lib.m_pfnEndCoder(), 0);
    EXPECT_EQ(s_nOutputCalls, calls) << "nothing is delivered after endCoder";
    EXPECT_NE(m_lib.m_pfnProcessFrame(), 0);
    s_pSource = nullptr;
}

// Linux lists the files mapped into the process here by absolute path, so the library's path is
// made canonical first; a symbolic link in it would otherwise prevent a match.
bool LibraryIsMapped()
{
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find(std::filesystem::canonical(LUMO_LIBRARY_PATH).string()) != std::string::npos;
}

// The program rebinds the library on "Change": unloading must really unload, also with workers
// still busy in a pass nobody ended, and a pass after loading it again starts afresh.
TEST_F(LumoLibrary, UnloadsWithWorkersBusyAndLoadsAgain)
{
    const auto noise = Noise(20 * kRate / kFrame * kFrame);
    const auto reference = Encode(noise, { 4, false, true, true });

    CSource source;
    source.vSamples = noise;
    source.threadId = std::this_thread::get_id();
    std::vector<unsigned char> output;
    s_pSource = &source;
    s_pOutput = &output;
    MPGE_InputDescription input { &ReadSource, -1, 16, kRate, 2 };
    ASSERT_EQ(m_lib.m_pfnInitializeWork(), 0);
    Configure(input, 4, true);
    ASSERT_EQ(m_lib.m_pfnDetectConfigure(), 0);
    EXPECT_EQ(m_lib.m_pfnProcessFrame(), 0);
    EXPECT_EQ(m_lib.m_pfnProcessFrame(), 0);
    // Shows that the lookup does find a loaded library; without this, the check after Free could
    // pass for the wrong reason.
    ASSERT_TRUE(LibraryIsMapped());
    // Called with the pass still open and s_pSource still set. The function pointers in m_lib must
    // not be used again before the next Load.
    m_lib.Free();
    EXPECT_FALSE(LibraryIsMapped());

    ASSERT_EQ(m_lib.Load(LUMO_LIBRARY_PATH), 0);
    EXPECT_EQ(Encode(noise, { 4, false, true, true }), reference);
}

// The runner starts and ends about ten passes per condition, ending some before the input does.
TEST_F(LumoLibrary, PassesEndedAtAnyPointLeaveNothingBehind)
{
    const auto noise = Noise(12 * kRate / kFrame * kFrame);
    const auto reference = Encode(noise, { 3, false, true, true });
    for (int cycle = 0; cycle < 12; ++cycle) {
        SCOPED_TRACE(cycle);
        CSource source;
        source.vSamples = noise;
        source.threadId = std::this_thread::get_id();
        std::vector<unsigned char> output;
        s_pSource = &source;
        s_pOutput = &output;
        MPGE_InputDescription input { &ReadSource, -1, 16, kRate, 2 };
        ASSERT_EQ(m_lib.m_pfnInitializeWork(), 0);
        // Odd cycles use three workers and even ones a single worker.
        Configure(input, cycle % 2 ? 3 : 1, true);
        // The remainder by 3 picks where the pass stops: 0 ends it right after Configure, 1 after
        // some frames, 2 after some frames and CloseCoder. Cycle 5, for instance, makes five calls
        // with three workers, closes and ends.
        if (cycle % 3 != 0) {
            ASSERT_EQ(m_lib.m_pfnDetectConfigure(), 0);
            // Results are not checked, because later cycles can ask for more than the 459 frames
            // of input hold.
            for (int call = 0; call < cycle; ++call)
                m_lib.m_pfnProcessFrame();
        }
        if (cycle % 3 == 2) {
            EXPECT_EQ(m_lib.m_pfnCloseCoder(), 0);
        }
        EXPECT_EQ(m_lib.m_pfnEndCoder(), 0);
        EXPECT_FALSE(source.bWrongThread);
        // The full pass that follows uses the other worker count and alternates between the two
        // ways of driving it, so state left by the broken-off pass would show as different bytes.
        EXPECT_EQ(Encode(noise, { cycle % 2 ? 1 : 3, false, cycle % 4 < 2, true }), reference);
    }
}

// A unit in the mask becomes a condition of its own, so its switch must change what the library
// runs: output byte-identical with the switch on and off means the same work measured twice.
TEST_F(LumoLibrary, OffersOnlyUnitsWhoseSwitchChangesTheOutput)
{
    std::uint32_t mask = 0;
    ASSERT_EQ(m_lib.m_pfnGetUnitStates(&mask), 0);
    const auto noise = Noise(2 * kRate / kFrame * kFrame);
    for (const bool psycho : { false, true }) {
        SCOPED_TRACE(psycho ? "psycho-acoustics on" : "psycho-acoustics off");
        const auto none = Encode(noise, { 1, true, true, psycho, 0 });
        // 76 frames at 128 kbps come to about 31 kB; the check keeps two empty outputs from being
        // taken for a switch without effect.
        ASSERT_GT(none.size(), 10'000u);
        if (Encode(noise, { 1, true, true, psycho, kAllUnits }) == none) {
            EXPECT_EQ(mask, 0u) << "every switch on gives the bytes of every switch off";
        }
        for (const auto& [code, bit] : kUnitSwitches) {
            // Each switch is tried alone against the pass with none. The rule runs one way: a
            // switch without effect must be missing from the mask, but one with an effect need not
            // be in it. It holds with psycho-acoustics on and off, so an offered unit has to
            // matter in both.
            if (Encode(noise, { 1, true, true, psycho, bit }) == none) {
                EXPECT_EQ(mask & bit, 0u) << "code " << code << " alone changes nothing";
            }
        }
    }
}

} // namespace
