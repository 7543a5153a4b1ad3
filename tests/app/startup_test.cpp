#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/bench_app.h"
#include "text/strings.h"
#include "support/fake_encoders.h"
#include "support/fake_user_interaction.h"
#include "support/saved_timer_globals.h"
#include "support/scratch_folder.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

namespace fs = std::filesystem;
using testing::FakeCurrentDirectory;
using testing::FakeUserInteraction;

class RecordingFrontEnd final : public IStartupFrontEnd {
public:
    explicit RecordingFrontEnd(std::vector<std::string>& events)
        : m_events(events)
    {
    }
    std::optional<int> AskTimerMethod(int calibratedMethod) override
    {
        m_events.push_back("timer dialog");
        m_nPreset = calibratedMethod;
        return m_answer;
    }
    void RunSystemCheck(CBenchApp& app) override
    {
        m_events.push_back(app.m_encoderLib.IsBound() ? "system check (bound)" : "system check");
    }
    void RunMainWindow(CBenchApp& app) override
    {
        m_events.push_back(app.m_encoderLib.IsBound() ? "main window (bound)" : "main window");
    }

    std::vector<std::string>& m_events;
    std::optional<int> m_answer;
    int m_nPreset = -1;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProcessLanguageForTesting(Language::English);
        fs::create_directories(m_folder / "config");
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        m_directory.m_strDirectory = m_folder.string();
        m_user.m_pEvents = &m_events;
    }

    testing::SavedTimerGlobals m_savedTimer;
    const testing::ScratchFolder m_scratch { "ravelin-startup-" };
    const fs::path& m_folder = m_scratch.Path();
    std::vector<std::string> m_events;
    FakeUserInteraction m_user;
    FakeCurrentDirectory m_directory;
    RecordingFrontEnd m_frontEnd { m_events };
};

TEST_F(StartupTest, WithoutALibraryTheMessageComesFirstAndTheProgramGoesOn)
{
    CBenchApp app(BenchAppServices { m_user, SystemModuleLoader(), SystemSettingsStore(), m_directory });
    EXPECT_FALSE(app.InitInstance(m_frontEnd));
    const std::vector<std::string> expected = { "file dialog", "warning", "system check", "main window" };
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
    EXPECT_EQ(m_events[2], "timer dialog");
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

} // namespace
} // namespace ravelin
