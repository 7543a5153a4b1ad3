// The library's parts: frame cutting, the Info frame and the install record.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pthread.h>
#include <random>
#include <system_error>

#include "lumo_session.h"
#include "mp3_frame.h"
#include "platform/settings_store.h"
#include "run_process.h"
#include "segment_encoder.h"
#include "support/scratch_folder.h"

// Thread creation that fails on demand. This definition takes the C library's place for the whole
// test process; -1 never fails, n > 0 lets n more threads start and then refuses.
namespace {
// Checks the library's building blocks directly, without loading the shared library: segment
// encoding, the session's worker start-up, settings, MP3 frame lengths, the Info frame and the
// install script. The thread counter below is read by the pthread_create replacement, through
// which one test makes a worker fail to start; it has to go back to -1 afterwards, or later
// threads in the process are refused too. The session test feeds silence and totals the output
// bytes in a global, as its callbacks get no context. The install test runs CMake as a child
// process and reads the result through Ravelin's own settings store.
int s_nThreadsBeforeFailure = -1;
}

extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attr,
    void* (*start)(void*), void* __restrict argument) noexcept
{
    using CreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // RTLD_NEXT finds the next definition after this one in the search order, so the call reaches
    // the real function rather than coming back here. The lookup is done once.
    static const auto real = reinterpret_cast<CreateFn>(dlsym(RTLD_NEXT, "pthread_create"));
    // Zero is tested before counting down. Starting from 2, the first two calls go through and
    // leave 1 and then 0, and the third gets EAGAIN, which std::thread turns into
    // std::system_error. At -1 neither test applies.
    if (s_nThreadsBeforeFailure == 0)
        return EAGAIN;
    if (s_nThreadsBeforeFailure > 0)
        --s_nThreadsBeforeFailure;
    return real(thread, attr, start, argument);
}

namespace {

lumo::CEncoderSettings StereoSettings()
{
    lumo::CEncoderSettings settings;
    settings.nBitsPerSample = 16;
    settings.nSampleRate = 44100;
    settings.nChannels = 2;
    return settings;
}

// Takes stereo pairs and returns twice as many values, the same on each call because of the fixed
// seed.
std::vector<std::int16_t> Noise(std::int64_t frames)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> level(-8192, 8191);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * 2));
    for (auto& sample : samples)
        sample = static_cast<std::int16_t>(level(random));
    return samples;
}

// Segment 0 reads its range and stops one frame's worth into the next segment; its kept frames
// must be exactly the frames an encoder makes that reads on, so the look-ahead suffices.
TEST(LumoSegments, FirstSegmentMatchesOneEncoderOverTheWholeInput)
{
    const auto settings = StereoSettings();
    const lumo::CSegmentPlan plan(1152);
    // Long enough for the longer of the two encoders, which reads to the end of segment 1's input;
    // both start from the same samples.
    const auto input = Noise(plan.EndInputSample(1));

    lumo::CSegmentEncoder segment(settings, plan, 0);
    segment.Feed(input.data(), plan.EndInputSample(0));
    // Both encoders finish at the same kept frame, so the amount of input read is the one
    // difference between them. If the first had stopped reading too early, its last frames would
    // differ.
    segment.Finish(lumo::EFinish::Complete, plan.EndKeptFrame(0));
    ASSERT_TRUE(segment.IsValid());
    const auto kept = segment.TakeOutput();

    // The same frames from an encoder that reads a whole segment further.
    lumo::CSegmentEncoder whole(settings, plan, 0);
    whole.Feed(input.data(), plan.EndInputSample(1));
    whole.Finish(lumo::EFinish::Complete, plan.EndKeptFrame(0));
    const auto all = whole.TakeOutput();

    std::size_t frames = 0;
    // Steps from header to header by each frame's own length to count the frames in the kept
    // bytes.
    for (std::size_t at = 0; at < kept.size(); ++frames)
        at += lumo::FrameLength(std::span(kept).subspan(at));
    EXPECT_EQ(frames, std::size_t(lumo::CSegmentPlan::kSegmentFrames));
    EXPECT_EQ(kept, all);
}

// Input that never ends, so a pass using it stops only when the test closes or ends it.
std::int32_t ReadSilence(void* buffer, std::uint32_t length)
{
    std::memset(buffer, 0, length);
    return 0;
}

std::size_t s_nOutputBytes = 0;
std::int32_t CountOutput(void*, std::uint32_t length)
{
    s_nOutputBytes += length;
    return 0;
}

// The host may see its thread limit mid-way through starting the workers: the pass refuses
// instead of taking the process down, and starts once threads are available again.
TEST(LumoSession, WorkersThatCannotAllStartFailThePassCleanly)
{
    // The session is used directly, so the exception from a failed start can be seen by the test
    // itself.
    lumo::CLumoSession session;
    MPGE_InputDescription input { &ReadSilence, -1, 16, 44100, 2 };
    ASSERT_EQ(session.InitializeWork(), 0);
    session.SetConfigure(MPGE_CONFIG_INPUT, 2, &input);
    session.SetConfigure(MPGE_CONFIG_OUTPUT, 2, reinterpret_cast<void*>(&CountOutput));
    session.SetConfigure(MPGE_CONFIG_CPU_COUNT, 4, nullptr);
    // Four workers are asked for, so two start and the third is refused, leaving running threads
    // that the failed start has to deal with.
    s_nThreadsBeforeFailure = 2;
    EXPECT_THROW(session.DetectConfigure(), std::system_error);
    // Restored before the second attempt, which needs all its workers.
    s_nThreadsBeforeFailure = -1;
    EXPECT_NE(session.ProcessFrame(), 0);

    s_nOutputBytes = 0;
    // Neither InitializeWork nor SetConfigure is repeated: the failed start leaves the pass open
    // with its settings intact.
    ASSERT_EQ(session.DetectConfigure(), 0);
    EXPECT_EQ(session.ProcessFrame(), 0);
    EXPECT_EQ(session.CloseCoder(), 0);
    EXPECT_EQ(session.EndCoder(), 0);
    // One call read one segment's input: its frames, the one that ends the stream and the Info
    // frame, with nothing left over from the failed start.
    const std::size_t frames = lumo::CSegmentPlan::kSegmentFrames + 2;
    // With 256 frames per segment this is 258 frames. At 128 kbps and 44.1 kHz a frame averages
    // 417.96 bytes, so it takes 417 or, when padded, 418, and the total must lie between 107,586
    // and 107,844.
    EXPECT_GE(s_nOutputBytes, frames * 417);
    EXPECT_LE(s_nOutputBytes, frames * 418);
}

TEST(LumoSettings, RefusedValuesChangeNothing)
{
    // The settings are filled in first, so that a refused call which still cleared or overwrote
    // one of them would be noticed.
    auto settings = StereoSettings();
    settings.pfnOutput = &CountOutput;
    settings.nWorkers = 3;
    settings.nHeader = lumo::kHeaderInfoTag;
    settings.nChannelMode = lumo::kChannelModeStereo;
    struct CCase {
        std::int32_t code, value;
    };
    // The cases share one settings object and pass a null pointer, which is what makes the input
    // and output codes invalid. The worker count is tried just outside both ends of its range.
    for (const CCase c : { CCase { MPGE_CONFIG_OUTPUT, 2 }, CCase { MPGE_CONFIG_INPUT, 2 },
             CCase { MPGE_CONFIG_CPU_COUNT, 0 }, CCase { MPGE_CONFIG_CPU_COUNT, lumo::kMaxWorkers + 1 },
             CCase { MPGE_CONFIG_24, 1 }, CCase { MPGE_CONFIG_3, 4 }, CCase { 99, 1 } }) {
        SCOPED_TRACE(c.code);
        EXPECT_NE(lumo::ApplyConfigure(settings, c.code, c.value, nullptr), 0);
        EXPECT_EQ(settings.pfnOutput, &CountOutput);
        EXPECT_EQ(settings.nSampleRate, 44100);
        EXPECT_EQ(settings.nWorkers, 3);
        EXPECT_EQ(settings.nHeader, lumo::kHeaderInfoTag);
        EXPECT_EQ(settings.nChannelMode, lumo::kChannelModeStereo);
    }
}

TEST(LumoFrames, LengthsFollowTheHeader)
{
    struct CCase {
        std::uint8_t b1, b2;
        std::size_t length;
    };
    // An MPEG-1 Layer III frame takes 144 * bitrate / sample rate bytes, rounded down, plus one
    // when padded: 144 * 128000 / 44100 gives 417. MPEG-2 uses 72, so 72 * 64000 / 16000 gives
    // 288. A length of 0 means that the header is not one the library accepts.
    const CCase cases[] = {
        { 0xFB, 0x90, 417 }, // MPEG-1, 128 kbps, 44.1 kHz
        { 0xFB, 0x92, 418 }, // the same with padding
        { 0xFB, 0x94, 384 }, // 48 kHz
        { 0xF3, 0x88, 288 }, // MPEG-2, 64 kbps, 16 kHz
        { 0xFD, 0x90, 0 }, // layer II
        { 0xFB, 0xF0, 0 }, // bitrate index 15
        { 0xFB, 0x9C, 0 }, // reserved sample rate
    };
    for (const auto& c : cases) {
        const std::uint8_t header[4] = { 0xFF, c.b1, c.b2, 0x44 };
        EXPECT_EQ(lumo::FrameLength(header), c.length) << std::hex << int(c.b1) << ' ' << int(c.b2);
    }
}

TEST(LumoFrames, InfoFrameCarriesDelayAndOnlyAKnownFrameCount)
{
    // This header has the padding bit set and would itself describe a 418-byte frame.
    const std::uint8_t header[4] = { 0xFF, 0xFB, 0x92, 0x44 };
    lumo::CInfoTagFacts facts { "LAME3.100", 128, 576, std::nullopt, 0 };
    const auto streaming = lumo::BuildInfoFrame(header, facts);
    ASSERT_EQ(streaming.size(), 417u) << "the padding bit is not copied";
    // In a stereo MPEG-1 frame the tag follows the 4-byte header and 32 bytes of side information,
    // hence offset 36.
    EXPECT_EQ(std::string(streaming.begin() + 36, streaming.begin() + 40), "Info");
    EXPECT_EQ(streaming[43], 0) << "no Xing fields while the length is unknown";
    EXPECT_EQ(std::string(streaming.begin() + 44, streaming.begin() + 53), "LAME3.100");
    // The delay takes 12 bits: one whole byte and the upper half of the next. It sits 21 bytes
    // after the start of the encoder name, at 44 + 21 = 65.
    EXPECT_EQ((streaming[65] << 4) | (streaming[66] >> 4), 576);

    facts.nFrames = 1000;
    facts.nPadding = 700;
    const auto known = lumo::BuildInfoFrame(header, facts);
    EXPECT_EQ(known[43], 1);
    EXPECT_EQ((known[44] << 24) | (known[45] << 16) | (known[46] << 8) | known[47], 1000);
    // The frame count now takes four bytes after the flags, which moves the encoder name to 48 and
    // the delay to 69.
    const std::size_t delays = 44 + 4 + 21;
    EXPECT_EQ((known[delays] << 4) | (known[delays + 1] >> 4), 576);
    // 576 is 0x240 and 700 is 0x2BC, so the three bytes are 24, 02 and BC in hex; the middle one
    // holds the end of the delay and the start of the padding.
    EXPECT_EQ(((known[delays + 1] & 15) << 8) | known[delays + 2], 700);
    // The checksum is at offset 82, high byte first, and covers the 82 bytes before it. A field
    // changed after it was computed would break the match.
    const std::size_t crcAt = delays + 3 + 4 + 6;
    EXPECT_EQ(lumo::TagCrc(std::span(known.data(), crcAt)), (known[crcAt] << 8) | known[crcAt + 1]);
}

// The install step's record, read back the way Ravelin reads it.
TEST(LumoInstall, RecordsInstpathAndKeepsOtherSettings)
{
    const ravelin::testing::ScratchFolder scratch("lumo_install_");
    const std::filesystem::path& home = scratch.Path();
    std::filesystem::create_directories(home / "Tidewolf");
    const auto file = home / "Tidewolf" / "LUMO_DLL.conf";
    struct CCase {
        const char* name;
        std::string before;
        std::string path;
        std::string otherKey;
    };
    // The paths hold characters with a meaning in CMake lists or settings files: semicolon, comma,
    // equals sign, quote and backslash. In the last one a backslash is followed by n, which must
    // come back as two characters, not as a line break.
    const CCase cases[] = {
        { "no file", "", "/opt/lumo/lib/lumo.so", "" },
        { "replaces the old value", "[General]\nINSTPATH=/old/lumo.so\nLANG=ja\n\n[Other]\nINSTPATH=keep\n",
            "/usr/local/lib/ravelin/lumo.so", "LANG" },
        { "adds to an existing section", "[General]\nLANG=ja\n", "/srv/a,b;c=d/lumo.so", "LANG" },
        { "quoting and escapes", "[Other]\nx=1\n", "/srv/with \"quote\" and \\ back/lumo.so", "" },
        { "replaces with escapes", "[General]\nINSTPATH=/old/lumo.so\nLANG=ja\n",
            "/srv/with \"quote\" and \\back\\n/lumo.so", "LANG" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote; removing a file that doesn't exist is no error,
        // which the first case needs.
        std::filesystem::remove(file);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // CMake starts.
        if (!c.before.empty())
            std::ofstream(file) << c.before;
        const auto run = lumo_test::RunProcess(
            { "cmake", "-DLUMO_INSTALLED_FILE=" + c.path, "-P", LUMO_SOURCE_DIR "/record_install_path.cmake" },
            { "XDG_CONFIG_HOME=" + home.string() });
        ASSERT_EQ(run.nExitCode, 0) << run.strErr;
        // The child process got this variable through its own environment; the store runs in this
        // process and needs it here as well.
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        auto& store = ravelin::SystemSettingsStore();
        const auto value = store.Read("Tidewolf", "LUMO_DLL", "INSTPATH");
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->kind, ravelin::SettingValue::Kind::String);
        EXPECT_EQ(value->text, c.path);
        // The other key has to survive next to the new value, though its content is not compared.
        if (!c.otherKey.empty()) {
            EXPECT_TRUE(store.Read("Tidewolf", "LUMO_DLL", c.otherKey).has_value());
        }
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.before.find("[Other]") != std::string::npos) {
            EXPECT_NE(text.find("[Other]"), std::string::npos);
        }
        // The same key in another section belongs to someone else: replacing INSTPATH must be
        // confined to [General].
        if (c.before.find("INSTPATH=keep") != std::string::npos) {
            EXPECT_NE(text.find("INSTPATH=keep"), std::string::npos);
        }
        unsetenv("XDG_CONFIG_HOME");
    }
}

} // namespace
