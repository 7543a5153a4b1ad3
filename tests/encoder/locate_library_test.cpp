/*
 * Checks which encoder library gets bound when several places could supply one, and what is
 * recorded and told to the user about it. A test fills a scratch folder with good or bad
 * libraries, in a working directory, behind an INSTPATH setting or beside a pretended program
 * file. CBenchApp then searches it with the system's module loader and settings store, but with a
 * faked user, current directory and program path. The order expected is working directory,
 * INSTPATH, the program's neighbour, the file dialog, and last the previous or default name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/bench_app.h"
#include "support/fake_encoders.h"
#include "support/fake_user_interaction.h"
#include "support/scratch_folder.h"
#include "text/strings.h"

namespace ravelin {
namespace {

namespace fs = std::filesystem;
using testing::FakeCurrentDirectory;
using testing::FakeEncoderPath;
using testing::FakeUserInteraction;

// A program file that is only a text.
class FakeProgramFile final : public IProgramFile {
public:
    // Left empty, it stands for a system that cannot name the running program's file; the search
    // then has no neighbouring library to try.
    std::string m_strPath;
    std::string Path() override { return m_strPath; }
};

// A working directory, a settings home and a program file of their own for each test.
class LocateLibraryTest : public ::testing::Test {
protected:
    // The members, m_app included, are constructed before this runs, so the folders,
    // XDG_CONFIG_HOME and the two fake paths are filled in while the app already exists.
    void SetUp() override
    {
        SetProcessLanguageForTesting(Language::English);
        fs::create_directories(m_root / "work" / "dll");
        fs::create_directories(m_root / "config" / "Tidewolf");
        // The variable belongs to the whole process. The 1 lets a test overwrite what the previous
        // one set, so that settings come from its own scratch folder and not from the user's home.
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        m_directory.m_strDirectory = (m_root / "work").string();
        // No file is created at this path: the search needs the name as a starting point for the
        // neighbouring library, not the program itself.
        m_programFile.m_strPath = (m_root / "prefix" / "bin" / "ravelin").string();
    }

    void Place(const std::string& variant, const std::string& relativePath)
    {
        // The target's folder has to exist already, which SetUp ensures for work and work/dll. A
        // file of the same name is replaced.
        fs::copy_file(FakeEncoderPath(variant), m_root / "work" / relativePath, fs::copy_options::overwrite_existing);
    }
    void WriteSettings(const std::string& line)
    {
        // Opening the stream truncates the file, so a second call replaces the earlier setting
        // instead of adding to it. The temporary stream closes at the end of the statement, before
        // the app reads the file.
        std::ofstream(m_root / "config" / "Tidewolf" / "LUMO_DLL.conf") << "[General]\n" << line << "\n";
    }
    std::string Work(const std::string& relativePath) const { return (m_root / "work" / relativePath).string(); }

    // Order matters here: m_root refers to this folder's path, and since members are destroyed in
    // reverse, the app and the fakes are gone before the folder is.
    const testing::ScratchFolder m_scratch { "ravelin-locate-" };
    const fs::path& m_root = m_scratch.Path();
    FakeUserInteraction m_user;
    FakeCurrentDirectory m_directory;
    FakeProgramFile m_programFile;
    CBenchApp m_app { BenchAppServices {
        m_user, SystemModuleLoader(), SystemSettingsStore(), m_directory, m_programFile } };

    // Where the library installed with the program is looked for.
    fs::path BesideProgram() const { return (m_root / "prefix" / "bin" / kEncoderBesideProgram).lexically_normal(); }
    void PlaceBesideProgram(const std::string& variant)
    {
        // BesideProgram folds the leading "../", turning prefix/bin/../x into prefix/x, so the bin
        // folder need not exist. The copy below has no overwrite option and throws if the file is
        // already there, so a test can call this once.
        fs::create_directories(BesideProgram().parent_path());
        fs::copy_file(FakeEncoderPath(variant), BesideProgram());
    }
};

TEST_F(LocateLibraryTest, CandidatesAreTriedInOrderBeforeTheInstallPath)
{
    struct Case {
        std::vector<std::string> present;
        std::string expected;
    };
    // Neighbours in the search order meet in at least one case: dll/Lumo2Bench.so with
    // Lumo2Bench.so, that one with Lumo3Bench.so, and so on down to Bench.so with lumo.so.
    // Swapping two adjacent names in the search would therefore fail a case.
    const std::vector<Case> cases = {
        { { "dll/Lumo2Bench.so", "Lumo2Bench.so", "lumo.so" }, "dll/Lumo2Bench.so" },
        { { "Lumo2Bench.so", "Lumo3Bench.so" }, "Lumo2Bench.so" },
        { { "Lumo3Bench.so", "LumoBench.so" }, "Lumo3Bench.so" },
        { { "LumoBench.so", "Bench.so", "lumo.so" }, "LumoBench.so" },
        { { "Bench.so", "lumo.so" }, "Bench.so" },
        { { "lumo.so" }, "lumo.so" },
    };
    // A bindable INSTPATH stays set throughout, so even the last name, lumo.so, is shown to win
    // over it.
    WriteSettings("INSTPATH=" + FakeEncoderPath("fake_complete.so"));
    for (const Case& c : cases) {
        // Removes the files of the case before but keeps the folders, since Place does not create
        // dll.
        for (const auto& entry : fs::recursive_directory_iterator(m_root / "work"))
            if (entry.is_regular_file())
                fs::remove(entry.path());
        for (const std::string& file : c.present)
            Place("fake_complete.so", file);
        EXPECT_NE(m_app.LocateEncoderLibrary(), 0);
        EXPECT_EQ(m_app.m_encoderLib.m_strPath, Work(c.expected));
        m_app.m_encoderLib.Free();
    }
    EXPECT_TRUE(m_user.m_fileRequests.empty());
}

TEST_F(LocateLibraryTest, ARejectedCandidateGivesWayToTheNext)
{
    Place("fake_init_fails.so", "Lumo2Bench.so");
    Place("fake_missing_export.so", "Lumo3Bench.so");
    fs::copy_file(FakeEncoderPath("not_a_library.so"), Work("LumoBench.so"));
    Place("fake_no_track.so", "lumo.so");
    // The three files ahead of lumo.so fail in different ways: initialisation returns an error, a
    // required function is absent, and the loader cannot open the file. None of these ends the
    // search.
    EXPECT_NE(m_app.LocateEncoderLibrary(), 0);
    EXPECT_EQ(m_app.m_encoderLib.m_strPath, Work("lumo.so"));
    // MPGE_processTrack is optional: a library without it still binds, with a null pointer that
    // callers have to test.
    EXPECT_EQ(m_app.m_encoderLib.m_pfnProcessTrack, nullptr);
}

TEST_F(LocateLibraryTest, TheInstallPathIsUsedWhenNoCandidateBinds)
{
    WriteSettings("INSTPATH=" + FakeEncoderPath("fake_v300.so"));
    EXPECT_NE(m_app.LocateEncoderLibrary(), 0);
    EXPECT_EQ(m_app.m_encoderLib.m_strPath, FakeEncoderPath("fake_v300.so"));
    EXPECT_TRUE(m_user.m_fileRequests.empty());
}

TEST_F(LocateLibraryTest, TheLibraryInstalledWithTheProgramComesAfterTheInstallPath)
{
    // rfind with position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(std::string(kEncoderBesideProgram).rfind("../", 0), 0u) << "a sibling of the program's folder";
    PlaceBesideProgram("fake_complete.so");
    WriteSettings("INSTPATH=" + FakeEncoderPath("fake_v300.so"));
    EXPECT_NE(m_app.LocateEncoderLibrary(), 0);
    EXPECT_EQ(m_app.m_encoderLib.m_strPath, FakeEncoderPath("fake_v300.so"));

    // With INSTPATH naming a file that does not exist, the search falls through to the library
    // beside the program without asking the user.
    WriteSettings("INSTPATH=" + FakeEncoderPath("missing.so"));
    EXPECT_NE(m_app.LocateEncoderLibrary(), 0);
    EXPECT_EQ(m_app.m_encoderLib.m_strPath, BesideProgram().string());
    EXPECT_TRUE(m_user.m_fileRequests.empty());

    // A library is still bound from the step before, yet a new call searches from the top again
    // and prefers the working directory.
    Place("fake_v2ff.so", "lumo.so");
    EXPECT_NE(m_app.LocateEncoderLibrary(), 0);
    EXPECT_EQ(m_app.m_encoderLib.m_strPath, Work("lumo.so"));
}

TEST_F(LocateLibraryTest, EveryLoadOfTheSearchIsRecordedWithWhyItFailed)
{
    using Where = EncoderSearchStep::Place;
    using Reason = EncoderBindFailure::Reason;
    Place("fake_init_fails.so", "Lumo2Bench.so");
    Place("fake_missing_export.so", "Lumo3Bench.so");
    fs::copy_file(FakeEncoderPath("not_a_library.so"), Work("LumoBench.so"));
    PlaceBesideProgram("not_a_library.so");
    EXPECT_EQ(m_app.LocateEncoderLibrary(), 0);

    struct Expected {
        Where place;
        std::string path;
        Reason reason;
    };
    // Without a settings file INSTPATH still gets a row, with an empty path. The last row is the
    // default name, tried after the dialog gave no file; it is recorded bare, unlike the full path
    // of the working directory's lumo.so.
    const std::vector<Expected> expected = {
        { Where::WorkingDirectory, Work("dll/Lumo2Bench.so"), Reason::NoSuchFile },
        { Where::WorkingDirectory, Work("Lumo2Bench.so"), Reason::InitialisationRefused },
        { Where::WorkingDirectory, Work("Lumo3Bench.so"), Reason::MissingFunction },
        { Where::WorkingDirectory, Work("LumoBench.so"), Reason::NotALibrary },
        { Where::WorkingDirectory, Work("Bench.so"), Reason::NoSuchFile },
        { Where::WorkingDirectory, Work("lumo.so"), Reason::NoSuchFile },
        { Where::InstallPath, "", Reason::NoSuchFile },
        { Where::BesideProgram, BesideProgram().string(), Reason::NotALibrary },
        { Where::PreviousLibrary, "lumo.so", Reason::NoSuchFile },
    };
    const std::vector<EncoderSearchStep>& steps = m_app.m_librarySearch;
    // A fatal check, because the loop and the fixed indexes below would otherwise read past the
    // end of a shorter record.
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(steps[i].place, expected[i].place) << i;
        EXPECT_EQ(steps[i].strPath, expected[i].path) << i;
        EXPECT_EQ(steps[i].failure.reason, expected[i].reason) << i;
    }
    EXPECT_EQ(steps[2].failure.detail, "MPGE_getUnitStates");
    // The wording comes from the system's loader and may vary, so the test asks for some text and
    // not for a particular one.
    EXPECT_FALSE(steps[3].failure.detail.empty()) << "the loader's text";

    // The user's choice starts a record of its own.
    m_user.m_fileAnswer = FakeEncoderPath("fake_complete.so");
    EXPECT_NE(m_app.ChangeEncoderLibrary(), 0);
    ASSERT_EQ(m_app.m_librarySearch.size(), 1u);
    EXPECT_EQ(m_app.m_librarySearch[0].place, Where::UserChoice);
    // A successful bind is recorded as well, with Reason::None.
    EXPECT_EQ(m_app.m_librarySearch[0].failure.reason, Reason::None);
}

TEST_F(LocateLibraryTest, AProgramFileTheSystemDoesNotNameAddsNoCandidate)
{
    m_programFile.m_strPath.clear();
    EXPECT_EQ(m_app.LocateEncoderLibrary(), 0);
    for (const EncoderSearchStep& step : m_app.m_librarySearch)
        EXPECT_NE(step.place, EncoderSearchStep::Place::BesideProgram);
    // Dropping that candidate does not cut the search short: the file dialog is still reached,
    // once.
    EXPECT_EQ(m_user.m_fileRequests.size(), 1u);
}

TEST_F(LocateLibraryTest, AnInstallPathThatIsNoPlainStringOrTooLongIsIgnored)
{
    // The text and its terminator must fit 268 bytes: 267 characters do, 268 do not.
    const std::string fits = "/" + std::string(266, 'a');
    // One slash and 267 letters make 268 characters, 269 bytes with the terminator, which is one
    // too many; the string above makes 267 and 268.
    const std::string tooLong = "/" + std::string(267, 'a');
    using Setting = EncoderSearchStep::Setting;
    struct Case {
        std::string line;
        std::optional<std::string> expected;
        Setting state;
        // The length without the terminator. It is kept for a value that is too long, so that the
        // size can be reported, and is 0 where no plain string was read.
        std::size_t nBytes;
    };
    // In the settings format a comma makes the value a list and @ByteArray(...) makes it a byte
    // array, so neither counts as a plain string although both contain a path.
    const Case cases[] = {
        { "INSTPATH=" + fits, fits, Setting::Read, 267 },
        { "INSTPATH=" + tooLong, std::nullopt, Setting::TooLong, 268 },
        { "INSTPATH=/a.so, /b.so", std::nullopt, Setting::NotAPlainText, 0 },
        { "INSTPATH=@ByteArray(/a.so)", std::nullopt, Setting::NotAPlainText, 0 },
        { "OTHER=/a.so", std::nullopt, Setting::NotSet, 0 },
    };
    for (const Case& c : cases) {
        WriteSettings(c.line);
        EXPECT_EQ(m_app.ReadInstallPath(), c.expected) << c.line;
        const CBenchApp::InstallPathRead read = m_app.ReadInstallPathSetting();
        EXPECT_EQ(read.state, c.state) << c.line;
        EXPECT_EQ(read.nBytes, c.nBytes) << c.line;
        // The search records why it had no INSTPATH to try.
        m_app.LocateEncoderLibrary();
        const auto step = std::find_if(m_app.m_librarySearch.begin(), m_app.m_librarySearch.end(),
            [](const EncoderSearchStep& s) { return s.place == EncoderSearchStep::Place::InstallPath; });
        // Guards the dereferences below. It also states a rule: the InstallPath step is recorded
        // even when there was no usable setting.
        ASSERT_NE(step, m_app.m_librarySearch.end()) << c.line;
        EXPECT_EQ(step->installPath, c.state) << c.line;
        EXPECT_EQ(step->nInstallPathBytes, c.nBytes) << c.line;
    }
}

TEST_F(LocateLibraryTest, WithNothingToBindTheFileDialogOpensAndCancelTriesTheDefaultName)
{
    EXPECT_EQ(m_app.LocateEncoderLibrary(), 0);
    ASSERT_EQ(m_user.m_fileRequests.size(), 1u);
    const auto& request = m_user.m_fileRequests.front();
    EXPECT_EQ(request.initialName, "lumo.so");
    // Nothing was bound before, so there is no folder to start from; compare ChangeEncoderLibrary,
    // which opens in the previous library's folder.
    EXPECT_EQ(request.initialFolder, "");
    EXPECT_EQ(request.title, "Select DLL");
    EXPECT_EQ(request.filterText, "Library Files (*.so)");
    EXPECT_EQ(request.defaultSuffix, "so");
    EXPECT_FALSE(m_app.m_encoderLib.IsBound());
}

TEST_F(LocateLibraryTest, WithNothingToBindTheUsersChoiceIsBound)
{
    m_user.m_fileAnswer = FakeEncoderPath("fake_complete.so");
    EXPECT_NE(m_app.LocateEncoderLibrary(), 0);
    EXPECT_EQ(m_app.m_encoderLib.m_strPath, FakeEncoderPath("fake_complete.so"));
}

TEST_F(LocateLibraryTest, ChangeCancelledRebindsThePreviousLibraryAndRestoresTheDirectory)
{
    Place("fake_complete.so", "lumo.so");
    ASSERT_NE(m_app.LocateEncoderLibrary(), 0);
    // Forgets directory changes made by the first search, so that the count below covers
    // ChangeEncoderLibrary alone.
    m_directory.m_sets.clear();

    // Cancelling still returns nonzero, because the result tells whether a library is bound
    // afterwards, not whether the user picked one.
    EXPECT_NE(m_app.ChangeEncoderLibrary(), 0);
    ASSERT_EQ(m_user.m_fileRequests.size(), 1u);
    EXPECT_EQ(m_user.m_fileRequests[0].initialFolder, (m_root / "work").string());
    EXPECT_EQ(m_user.m_fileRequests[0].initialName, "lumo.so");
    EXPECT_EQ(m_app.m_encoderLib.m_strPath, Work("lumo.so"));
    EXPECT_TRUE(m_app.m_encoderLib.IsBound());
    ASSERT_EQ(m_directory.m_sets.size(), 1u);
    // Appending an empty name leaves a trailing separator, so the directory is restored as
    // ".../work/", while the dialog was given ".../work".
    EXPECT_EQ(m_directory.m_sets[0], Work(""));
}

TEST_F(LocateLibraryTest, ChangeToAFileThatIsNoLibraryRebindsThePreviousOne)
{
    Place("fake_complete.so", "lumo.so");
    ASSERT_NE(m_app.LocateEncoderLibrary(), 0);
    // The rounds share one app, so each also shows that the failed choice before it left lumo.so
    // properly bound.
    for (const char* bad : { "not_a_library.so", "fake_missing_export.so", "fake_init_fails.so" }) {
        m_user.m_fileAnswer = FakeEncoderPath(bad);
        EXPECT_NE(m_app.ChangeEncoderLibrary(), 0) << bad;
        EXPECT_EQ(m_app.m_encoderLib.m_strPath, Work("lumo.so")) << bad;
        EXPECT_TRUE(m_app.m_encoderLib.IsBound()) << bad;
    }
    // A choice that does bind replaces the previous library, which shows that the loop did not
    // pass merely because answers were ignored.
    m_user.m_fileAnswer = FakeEncoderPath("fake_v2ff.so");
    EXPECT_NE(m_app.ChangeEncoderLibrary(), 0);
    EXPECT_EQ(m_app.m_encoderLib.m_strPath, FakeEncoderPath("fake_v2ff.so"));
}

// The user is told the bound file's full path, and that a library the search found in the working
// folder is not the one that comes with the program, unless it is that very file.
TEST_F(LocateLibraryTest, TheBoundLibraryIsNamedWithItsFullPath)
{
    EXPECT_EQ(m_app.BoundLibraryText(), "") << "nothing bound";

    WriteSettings("INSTPATH=" + FakeEncoderPath("fake_v300.so"));
    ASSERT_NE(m_app.LocateEncoderLibrary(), 0);
    // The text names the resolved file, so the expected path must have its symbolic links resolved
    // too.
    const std::string installed = fs::canonical(FakeEncoderPath("fake_v300.so")).string();
    EXPECT_EQ(m_app.BoundLibraryText(), "encoder library " + installed);

    // INSTPATH is still set, but the working directory comes first, so this file is bound and the
    // note about its origin appears.
    Place("fake_complete.so", "Bench.so");
    ASSERT_NE(m_app.LocateEncoderLibrary(), 0);
    const std::string planted = "encoder library " + fs::canonical(Work("Bench.so")).string()
        + " (found in the working folder; not the lumo.so that comes with Ravelin)";
    EXPECT_EQ(m_app.BoundLibraryText(), planted);
    // Bound again after a refused choice, it is still the one found in the working folder.
    m_user.m_fileAnswer = FakeEncoderPath("not_a_library.so");
    ASSERT_NE(m_app.ChangeEncoderLibrary(), 0);
    EXPECT_EQ(m_app.BoundLibraryText(), planted);
    // Chosen by the user, the same file is only named.
    m_user.m_fileAnswer = Work("Bench.so");
    ASSERT_NE(m_app.ChangeEncoderLibrary(), 0);
    EXPECT_EQ(m_app.BoundLibraryText(), "encoder library " + fs::canonical(Work("Bench.so")).string());
    // Bench.so comes before lumo.so in the search and would be bound instead of the link made
    // below.
    fs::remove(Work("Bench.so"));

    // The program's own library, linked into the working folder, is not named as foreign.
    PlaceBesideProgram("fake_complete.so");
    fs::create_symlink(BesideProgram(), Work("lumo.so"));
    ASSERT_NE(m_app.LocateEncoderLibrary(), 0);
    // Confirms that the link in the working directory was bound and not the file beside the
    // program. The missing note is thus due to both names resolving to the same file.
    EXPECT_EQ(m_app.m_librarySearch.back().place, EncoderSearchStep::Place::WorkingDirectory);
    EXPECT_EQ(m_app.BoundLibraryText(), "encoder library " + fs::canonical(BesideProgram()).string());

    SetProcessLanguageForTesting(Language::Japanese);
    EXPECT_EQ(m_app.BoundLibraryText(), "エンコーダライブラリ " + fs::canonical(BesideProgram()).string());
    // The language is process-wide, so it is put back for whatever runs next; the expectation
    // above is not fatal, so this line is reached even when it fails.
    SetProcessLanguageForTesting(Language::English);
}

} // namespace
} // namespace ravelin
