#include "encoder/encoder_lib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "encoder/library_identity.h"
#include "support/fake_encoders.h"

namespace ravelin {
namespace {

using testing::FakeEncoderPath;

int CallCount(CEncoderLib& lib, const char* function)
{
    auto calls
        = reinterpret_cast<int (*)(const char*)>(SystemModuleLoader().Resolve(lib.m_hModule, "FakeEncoder_Calls"));
    return calls ? calls(function) : -1;
}

TEST(EncoderLib, LoadAcceptsOnlyCompleteLibrariesThatInitialise)
{
    using Reason = EncoderBindFailure::Reason;
    struct Case {
        const char* file;
        int result;
        bool processTrack;
        Reason reason;
        const char* detail; // what the failure's detail holds, or nullptr for empty
    };
    const Case cases[] = {
        { "fake_complete.so", 0, true, Reason::None, nullptr },
        { "fake_no_track.so", 0, false, Reason::None, nullptr },
        { "fake_v2ff.so", 0, false, Reason::None, nullptr },
        { "fake_v300.so", 0, true, Reason::None, nullptr },
        { "fake_init_fails.so", 1, false, Reason::InitialisationRefused, nullptr },
        { "fake_missing_export.so", 1, false, Reason::MissingFunction, "MPGE_getUnitStates" },
        { "not_a_library.so", 1, false, Reason::NotALibrary, "not_a_library.so" },
        { "no_such_file.so", 1, false, Reason::NoSuchFile, nullptr },
    };
    for (const Case& c : cases) {
        CEncoderLib lib;
        EXPECT_EQ(lib.Load(FakeEncoderPath(c.file)), c.result) << c.file;
        EXPECT_EQ(lib.IsBound(), c.result == 0) << c.file;
        EXPECT_EQ(lib.LastFailure().reason, c.reason) << c.file;
        if (c.detail)
            EXPECT_NE(lib.LastFailure().detail.find(c.detail), std::string::npos) << lib.LastFailure().detail;
        else
            EXPECT_EQ(lib.LastFailure().detail, "") << c.file;
        if (c.result == 0) {
            EXPECT_EQ(lib.m_strPath, FakeEncoderPath(c.file));
            EXPECT_EQ(lib.m_pfnProcessTrack != nullptr, c.processTrack) << c.file;
            EXPECT_NE(lib.m_pfnGetUnitStates, nullptr);
        } else {
            EXPECT_EQ(lib.m_strPath, "") << c.file;
        }
        lib.Free();
    }
}

TEST(EncoderLib, BindingInitialisesReadsTheVersionAndEndsThePass)
{
    CEncoderLib lib;
    ASSERT_EQ(lib.Load(FakeEncoderPath("fake_complete.so")), 0);
    EXPECT_EQ(CallCount(lib, "MPGE_initializeWork"), 1);
    EXPECT_EQ(CallCount(lib, "MPGE_getVersion"), 1);
    EXPECT_EQ(CallCount(lib, "MPGE_endCoder"), 1);
    EXPECT_EQ(CallCount(lib, "MPGE_detectConfigure"), 0);
    lib.Free();
}

TEST(EncoderLib, AFailedLoadReleasesThePreviousLibraryAndKeepsItsPath)
{
    CEncoderLib lib;
    ASSERT_EQ(lib.Load(FakeEncoderPath("fake_complete.so")), 0);
    EXPECT_EQ(lib.Load(FakeEncoderPath("fake_init_fails.so")), 1);
    EXPECT_FALSE(lib.IsBound());
    EXPECT_EQ(lib.m_strPath, FakeEncoderPath("fake_complete.so"));
    EXPECT_EQ(lib.Free(), 0);
    EXPECT_EQ(lib.Free(), 0);
}

// The text is the first 260 bytes, however much the library writes: one that fills the buffer
// without a terminator, one that writes 300 bytes (past the buffer it was promised). The
// sanitizer build reports a write outside the buffer handed over.
TEST(EncoderLib, VersionTextIsTheFirst260BytesOfWhatTheLibraryWrote)
{
    struct Case {
        const char* file;
        char fill;
    };
    for (const Case& c : { Case { "fake_long_version.so", 'v' }, Case { "fake_version_300_bytes.so", 'B' } }) {
        CEncoderLib lib;
        ASSERT_EQ(lib.Load(FakeEncoderPath(c.file)), 0) << c.file;
        std::uint32_t version = 0;
        const std::string text = ReadVersionText(lib.m_pfnGetVersion, &version);
        EXPECT_EQ(text, std::string(MPGE_VERSION_TEXT_SIZE, c.fill)) << c.file;
        EXPECT_EQ(version, 0x300u);
        lib.Free();
    }
}

// The identity is read from a bound library only: an unbound one's entries are never called.
TEST(EncoderLib, TheIdentityOfABoundLibraryAndOfNone)
{
    CEncoderLib lib;
    EXPECT_EQ(ReadLibraryIdentity(lib), LibraryIdentity {});
    // Bound by a path that is not the file's own, the identity names the file the system bound.
    const std::string path = FakeEncoderPath("./fake_all_units.so");
    ASSERT_EQ(lib.Load(path), 0);
    const std::string file = std::filesystem::canonical(path).string();
    ASSERT_NE(file, path);
    EXPECT_EQ(ReadLibraryIdentity(lib), (LibraryIdentity { true, file, "fake encoder 1.0", 0xAEu }));
    EXPECT_NE(lib.m_strFile, "");
    lib.Free();
    EXPECT_EQ(ReadLibraryIdentity(lib), LibraryIdentity {});
}

} // namespace
} // namespace ravelin
