/*
 * Runs CBenchApp::InitInstance from start to end with a scripted user and front end, and checks
 * which dialogs, checks and windows come up and in which order. The fake user and
 * RecordingFrontEnd append to one event list, so a test can compare the whole sequence at once.
 * Libraries go through the system loader, from fake encoder files copied into a scratch folder
 * that serves as working directory. A test sets answers, timer method and files first, since
 * InitInstance uses them before it returns.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/bench_app.h"
#include "support/fake_encoders.h"
#include "support/fake_user_interaction.h"
#include "support/saved_timer_globals.h"
#include "support/scratch_folder.h"
#include "text/strings.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

namespace fs = std::filesystem;
using testing::FakeCurrentDirectory;
using testing::FakeUserInteraction;

// Keeps a reference to the fixture's list, not a list of its own, so its entries fall between
// those of the fake user in true order.
class RecordingFrontEnd final : public IStartupFrontEnd {
public:
    explicit RecordingFrontEnd(std::vector<std::string>& events)
        : m_events(events)
    {
    }
    // An empty m_answer plays Cancel. The offered preset is kept because tests compare it with the
    // method in force afterwards.
    std::optional<int> AskTimerMethod(int calibratedMethod) override
    {
        m_events.push_back("timer dialog");
        m_nPreset = calibratedMethod;
        return m_answer;
    }
    void RunSystemCheck(CBenchApp& app) override
    {
        // The bound state goes into the entry because the library is released before InitInstance
        // returns; afterwards a test could no longer see that it was loaded here.
        m_events.push_back(app.m_encoderLib.IsBound() ? "system check (bound)" : "system check");
    }
    void RunMainWindow(CBenchApp& app) override
    {
        m_events.push_back(app.m_encoderLib.IsBound() ? "main window (bound)" : "main window");
    }
    void ShowLibrarySearch(const CBenchApp& app) override
    {
        m_events.push_back("library search of " + std::to_string(app.m_librarySearch.size()));
    }

    std::vector<std::string>& m_events;
    std::optional<int> m_answer;
    // Stays -1 until the dialog is shown, which tells a skipped dialog from an offered method 0.
    int m_nPreset = -1;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProcessLanguageForTesting(Language::English);
        fs::create_directories(m_folder / "config");
        // XDG_CONFIG_HOME, the base folder for per-user settings, points into the scratch folder
        // to keep the real user's settings out. The last argument replaces the value set by the
        // test before.
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        m_directory.m_strDirectory = m_folder.string();
        m_user.m_pEvents = &m_events;
    }

    testing::SavedTimerGlobals m_savedTimer;
    const testing::ScratchFolder m_scratch { "ravelin-startup-" };
    // Bound to m_scratch, so it has to be declared after it; m_frontEnd depends on m_events in the
    // same way.
    const fs::path& m_folder = m_scratch.Path();
    std::vector<std::string> m_events;
    FakeUserInteraction m_user;
    FakeCurrentDirectory m_directory;
    RecordingFrontEnd m_frontEnd { m_events };
};

TEST_F(StartupTest, WithoutALibraryTheMessageComesFirstAndTheProgramGoesOn)
{
    CBenchApp app(BenchAppServices { m_user, SystemModuleLoader(), SystemSettingsStore(), m_directory });
    // False comes back with and without a library: the main window has already run and ended
    // inside the call.
    EXPECT_FALSE(app.InitInstance(m_frontEnd));
    // The six candidates, INSTPATH, the library installed with the program, and "lumo.so" after the
    // dialog was cancelled.
    const std::vector<std::string> expected
        = { "file dialog", "warning", "library search of 9", "system check", "main window" };
    EXPECT_EQ(m_events, expected);
    ASSERT_EQ(m_user.m_warnings.size(), 1u);
    EXPECT_EQ(m_user.m_warnings[0].caption, "Ravelin");
    EXPECT_EQ(m_user.m_warnings[0].text, "Can't read LUMO-DLL.\nInstall LumoCoder for Windows again.");
}

TEST_F(StartupTest, ABoundLibraryIsReleasedWhenTheMainWindowHasEnded)
{
    fs::copy_file(testing::FakeEncoderPath("fake_complete.so"), m_folder / "lumo.so");
    CBenchApp app(BenchAppServices { m_user, SystemModuleLoader(), SystemSettingsStore(), m_directory });
    EXPECT_FALSE(app.InitInstance(m_frontEnd));
    const std::vector<std::string> expected = { "system check (bound)", "main window (bound)" };
    EXPECT_EQ(m_events, expected);
    // Only the binding goes; the path of the library that was used stays readable.
    EXPECT_FALSE(app.m_encoderLib.IsBound());
    EXPECT_EQ(app.m_encoderLib.m_strPath, (m_folder / "lumo.so").string());
}

TEST_F(StartupTest, ShiftOffersTheFreshlyCalibratedMethodAndOkSetsTheChoice)
{
    m_user.m_bShiftDown = true;
    m_user.m_fileAnswer.reset();
    m_frontEnd.m_answer = TickCount;
    g_nTimerMethod = ProcessClock; // calibration starts again from method 0
    CBenchApp app(BenchAppServices { m_user, SystemModuleLoader(), SystemSettingsStore(), m_directory });
    app.InitInstance(m_frontEnd);
    EXPECT_EQ(m_events[3], "timer dialog"); // after the file dialog, the warning and the search
    EXPECT_GE(m_frontEnd.m_nPreset, PerformanceCounter);
    EXPECT_LT(m_frontEnd.m_nPreset, ProcessClock); // this machine's clocks pass one of the first three
    EXPECT_EQ(g_nTimerMethod, TickCount);
}

TEST_F(StartupTest, ShiftAndCancelKeepTheCalibratedMethod)
{
    m_user.m_bShiftDown = true;
    g_nTimerMethod = ProcessClock;
    CBenchApp app(BenchAppServices { m_user, SystemModuleLoader(), SystemSettingsStore(), m_directory });
    app.InitInstance(m_frontEnd);
    // No fixed method can be expected, as the outcome of the calibration depends on the machine's
    // clocks.
    EXPECT_EQ(g_nTimerMethod, m_frontEnd.m_nPreset);
}

TEST_F(StartupTest, WithoutShiftNoTimerDialogAndTheMethodStays)
{
    g_nTimerMethod = TickCount;
    CBenchApp app(BenchAppServices { m_user, SystemModuleLoader(), SystemSettingsStore(), m_directory });
    app.InitInstance(m_frontEnd);
    EXPECT_EQ(std::count(m_events.begin(), m_events.end(), "timer dialog"), 0);
    EXPECT_EQ(g_nTimerMethod, TickCount);
}

TEST_F(StartupTest, StartupOptionsBindTheGivenFileAndSetTheMethodWithoutAsking)
{
    // A library in the working directory that the search would take first.
    fs::copy_file(testing::FakeEncoderPath("fake_complete.so"), m_folder / "lumo.so");
    m_user.m_bShiftDown = true;
    g_nTimerMethod = PerformanceCounter;
    struct Case {
        const char* file;
        bool bound;
    };
    // The second library cannot be bound. Startup then goes on without one instead of turning to
    // lumo.so or asking the user.
    for (const Case& c : { Case { "fake_v300.so", true }, Case { "fake_init_fails.so", false } }) {
        // The fixture's lists are shared by both cases, while the app is new for each.
        m_events.clear();
        m_user.m_warnings.clear();
        BenchStartupOptions options;
        options.libraryPath = testing::FakeEncoderPath(c.file);
        options.timerMethod = TickCount;
        CBenchApp app(BenchAppServices { m_user, SystemModuleLoader(), SystemSettingsStore(), m_directory });
        app.InitInstance(m_frontEnd, options);
        const std::vector<std::string> expected = c.bound
            ? std::vector<std::string> { "system check (bound)", "main window (bound)" }
            : std::vector<std::string> { "system check", "main window" };
        EXPECT_EQ(m_events, expected) << c.file; // no file dialog, warning, search list or timer dialog
        EXPECT_TRUE(m_user.m_warnings.empty()) << c.file;
        ASSERT_EQ(app.m_librarySearch.size(), 1u) << c.file;
        EXPECT_EQ(app.m_librarySearch[0].place, EncoderSearchStep::Place::GivenAtStart);
        EXPECT_EQ(app.m_librarySearch[0].strPath, *options.libraryPath);
        EXPECT_EQ(g_nTimerMethod, TickCount) << c.file;
    }
}

} // namespace
} // namespace ravelin
