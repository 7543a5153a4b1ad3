#include "ui/bench_dlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "app/bench_app.h"
#include "bench/sound_source.h"
#include "bench/test_conditions.h"
#include "bench/units.h"
#include "platform/qt/qt_user_interaction.h"
#include "platform/qt/up_down_control.h"
#include "support/fake_clock_source.h"
#include "support/fake_encoders.h"
#include "support/fake_system_check_probes.h"
#include "support/fake_user_interaction.h"
#include "text/strings.h"
#include "ui/about_dlg.h"
#include "ui/about_dlg_template.h"
#include "ui/bench_dlg_template.h"
#include "ui/caption_progress_ctrl.h"
#include "ui/dialog_layout.h"
#include "ui/gui_front_end.h"
#include "ui/memory_chart_wnd.h"

namespace ravelin {
namespace {

// How long a wait for the window may take before the test fails instead of hanging.
constexpr int kWaitMs = 20000;

using testing::FakeEncoderPath;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The first call hands over what is already queued, the second lets the event loop handle window
// system events and whatever the first call brought about.
void DeliverPosted()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A worker that speaks the runner's protocol but measures nothing: each condition waits for
// the test to open its gate (or, when watching, for a stop request), then sends its line.
class ScriptedWorker {
public:
    // Opens once for each release. Releases add up, so a test may open the gate for 16 conditions
    // before the worker has reached the first.
    CSemaphore m_gate { 0, 100000 };
    // When false, the worker ignores a stop while it waits at the gate, like a library busy inside
    // a call. The check before each condition still applies.
    std::atomic<bool> m_bWatchStop { true };
    std::atomic<int> m_nStarts { 0 };
    // What the stop signal counted when the run was started; -1 until a run has started. It shows
    // whether a stop left from an earlier run was cleared in time.
    std::atomic<int> m_nStopCountAtStart { -1 };
    std::atomic<bool> m_bRunning { false };
    // Needs no lock: the starter fills it on the thread that clicked, before the worker thread
    // exists.
    std::vector<TestCondition> m_lastConditions;

    CBenchDlg::BenchStarter Starter()
    {
        // Runs on the dialog's thread during the click, so m_nStarts and m_lastConditions can be
        // read as soon as the click returns. The thread gets its own copy of the context, since
        // the reference ends with this call, while the worker object itself must outlive the
        // thread.
        return [this](const BenchRunContext& context) {
            ++m_nStarts;
            m_nStopCountAtStart = context.stopSignal.Count();
            m_lastConditions = context.conditions;
            m_bRunning = true;
            return std::thread([this, context] { Run(context); });
        };
    }

    void OpenGate(int conditions = 1)
    {
        for (int i = 0; i < conditions; ++i)
            m_gate.Release();
    }

private:
    static bool StopRequested(CSemaphore& stop)
    {
        // Wait(0) looks without blocking, but it also takes the signal. Releasing it again keeps
        // the stop raised for the next look, both in the waiting loop and before the next
        // condition.
        if (!stop.Wait(0))
            return false;
        stop.Release();
        return true;
    }

    void Run(const BenchRunContext& context)
    {
        const int count = static_cast<int>(context.conditions.size());
        for (int i = 0; i < count; ++i) {
            // A stop seen here ends the run before the condition is announced, so that condition
            // leaves no result line. A test that wants a line waits for the caption first.
            if (StopRequested(context.stopSignal))
                break;
            context.notify.PostValue(kNotifyProgress, 0);
            context.notify.PostText(kNotifyCaption, std::to_string(i + 1) + " / " + std::to_string(count));
            bool bStopped = false;
            // Waits a millisecond at a time so that a stop is noticed while the gate is shut. A
            // condition stopped here still sends its line below, and only then does the run end.
            while (!m_gate.Wait(1)) {
                if (m_bWatchStop && StopRequested(context.stopSignal)) {
                    bStopped = true;
                    break;
                }
            }
            context.notify.PostValue(kNotifyProgress, 500);
            context.notify.SendText(kNotifyResultLine, "\r\n[RESULT] line " + std::to_string(i + 1));
            if (bStopped)
                break;
        }
        // Cleared before the last notice goes out, so a test that has seen the run end can check
        // the flag without a race.
        m_bRunning = false;
        context.notify.PostValue(kNotifyRunFinished, 0);
    }
};

// The visible state of the four buttons that change with a run. "Change" and "Clear" share one
// flag, because Buttons() checks that they agree.
struct ButtonStates {
    bool bTestAllEnabled;
    std::string testAll;
    bool bTestEnabled;
    std::string test;
    bool bChangeClearEnabled;
    bool operator==(const ButtonStates&) const = default;
};

// GoogleTest finds this by its name and uses it in failure messages; without it a mismatch would
// print as raw bytes.
void PrintTo(const ButtonStates& s, std::ostream* os)
{
    *os << "{TestALL " << (s.bTestAllEnabled ? "on" : "off") << " '" << s.testAll << "', Test "
        << (s.bTestEnabled ? "on" : "off") << " '" << s.test << "', Change/Clear "
        << (s.bChangeClearEnabled ? "on" : "off") << "}";
}

class DialogFixture : public ::testing::Test {
protected:
    void Bind(const char* name = "fake_complete.so")
    {
        // Load gives 0 on success. A failure here leaves only this helper, as ASSERT does, and the
        // calling test goes on with its failure recorded.
        ASSERT_EQ(app.m_encoderLib.Load(FakeEncoderPath(name)), 0) << FakeEncoderPath(name);
    }

    // Start-up's order: construct, fill from the system report, settle the two flags, show.
    // cpuCount 0 keeps the machine's processor count.
    std::unique_ptr<CBenchDlg> Open(int cpuCount = 2, std::uint32_t unitStates = kKeepUnits,
        CBenchDlg::BenchStarter starter = {}, CBenchDlg::ProgramEnd endProgram = {})
    {
        // An empty function stands for the default, so most tests get the scripted worker and the
        // ordinary end of the program without naming them.
        auto dialog = std::make_unique<CBenchDlg>(app, nullptr, starter ? starter : worker.Starter(),
            endProgram ? endProgram : CBenchDlg::ProgramEnd(CBenchDlg::EndProgramNow));
        dialog->TakeReport(app.BuildSystemReport());
        // The flags, counts and units are set ahead of InitDialog, which brings the controls in
        // line with them: Open(1) shows a disabled processor field for that reason.
        dialog->m_bUsePsy = 0;
        dialog->m_bLoopMode = 0;
        if (cpuCount > 0) {
            dialog->m_nCpuCount = cpuCount;
            dialog->m_nUseCpu = cpuCount;
        }
        // The marker is a value of its own, so that a mask of 0 can still be passed to mean no
        // units at all.
        if (unitStates != kKeepUnits)
            dialog->m_dwUnitStates = unitStates;
        dialog->InitDialog();
        dialog->show();
        DeliverPosted();
        return dialog;
    }

    static ButtonStates Buttons(const CBenchDlg& dialog)
    {
        auto* testAll = dialog.Built().ControlAs<QPushButton>(IDC_TEST_ALL);
        auto* test = dialog.Built().ControlAs<QPushButton>(IDC_TEST);
        auto* change = dialog.Built().ControlAs<QPushButton>(IDC_CHANGE);
        auto* clear = dialog.Built().ControlAs<QPushButton>(IDC_CLEAR);
        EXPECT_EQ(change->isEnabled(), clear->isEnabled());
        return { testAll->isEnabled(), testAll->text().toStdString(), test->isEnabled(), test->text().toStdString(),
            change->isEnabled() };
    }

    // Goes through the button as a user's click would. Qt ignores click() on a disabled button, so
    // such a click does nothing and reports nothing. The dialog's reaction has run when this
    // returns.
    static void Click(const CBenchDlg& dialog, int id) { dialog.Built().ControlAs<QAbstractButton>(id)->click(); }

    static std::string LogText(const CBenchDlg& dialog)
    {
        // The control hands out its text with plain line feeds, while the dialog's m_strLog keeps
        // CR LF. Expected texts for the control are therefore written with "\n".
        return dialog.Built().ControlAs<QPlainTextEdit>(IDC_LOG)->toPlainText().toStdString();
    }

    static bool Checked(const CBenchDlg& dialog, int id)
    {
        return dialog.Built().ControlAs<QCheckBox>(id)->isChecked();
    }

    // What the worker's result notice does: the line goes into the log control.
    static void AppendResultLine(CBenchDlg& dialog, const std::string& line)
    {
        // sendEvent handles the notice before it returns and does not take ownership, so the event
        // can live on the stack. Nothing is queued and no event loop has to run.
        CBenchNotifyEvent notice(kNotifyResultLine, 0, line, nullptr);
        QCoreApplication::sendEvent(&dialog, &notice);
    }

    static QLineEdit* UseCpuEdit(const CBenchDlg& dialog) { return dialog.Built().ControlAs<QLineEdit>(IDC_USE_CPU); }

    static bool WaitForRunEnd(const CBenchDlg& dialog)
    {
        // qWaitFor keeps handling events while it waits. That is needed here, since the lock is
        // given back by the dialog's own thread when the worker's last notice arrives. Gives false
        // after kWaitMs.
        return QTest::qWaitFor([&] { return dialog.RunLock().Count() == 1; }, kWaitMs);
    }

    static constexpr std::uint32_t kKeepUnits = 0xFFFFFFFFu;
    testing::FakeUserInteraction user;
    testing::FakeCurrentDirectory directory;
    // The app is given user and directory, so both are declared above it: members are built in
    // this order and destroyed in the reverse one.
    CBenchApp app { BenchAppServices { user, SystemModuleLoader(), SystemSettingsStore(), directory } };
    ScriptedWorker worker;
};

// The real runner on a clock that advances 1 ms per reading, so a run takes no real time.
class FakeTimeRunner {
public:
    CBenchDlg::BenchStarter Starter()
    {
        return [this](const BenchRunContext& context) {
            // Passes the dialog's context on unchanged except for the clock. The runner object
            // must outlive the thread, so tests declare it before the dialog.
            return StartBenchThread(BenchRunContext {
                context.encoderLib, context.conditions, context.stopSignal, context.notify, m_clock });
        };
    }

private:
    static testing::FakeClockSource Clock()
    {
        testing::FakeClockSource clock;
        clock.m_dStepSeconds = 1e-3;
        return clock;
    }
    testing::FakeClockSource m_clock = Clock();
    // The input side gets a fake clock of its own. The order of these members matters: the timer
    // takes the clock and the override takes the timer.
    testing::FakeClockSource m_inputClock = Clock();
    CIntervalTimer m_inputTimer { m_inputClock };
    CInputClockOverride m_inputOverride { m_inputTimer };
};

// The lines after the system report's last ("[DLL] ...") line.
std::vector<std::string> ResultLines(const std::string& log)
{
    std::vector<std::string> lines;
    // Starts from the line feed before "[DLL] " and moves to the one that ends that line. For
    // "a\n[DLL] x\nr1\nr2" the result is "r1" and "r2"; without a "[DLL] " line, or with nothing
    // behind it, the list is empty.
    std::size_t start = log.find("\n[DLL] ");
    // A failed search must stay npos. npos + 1 is 0, so a second search from there would begin at
    // the top of the log and return the report's own lines.
    start = start == std::string::npos ? start : log.find('\n', start + 1);
    while (start != std::string::npos) {
        const std::size_t end = log.find('\n', start + 1);
        lines.push_back(log.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
        start = end;
    }
    return lines;
}

class BenchDlgTest : public DialogFixture {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running. The environment is asked here, and
        // not the process language, because the latter can be changed by a test.
        if (LanguageFromEnvironment() != Language::English)
            GTEST_SKIP() << "the English cases run in a process with an English locale";
        SetProcessLanguageForTesting(Language::English);
    }
};

// The state with a library bound, loop mode off and nothing running, to which a finished or
// refused run has to return.
const ButtonStates kIdle { true, "Test ALL", true, "Test", true };

TEST_F(BenchDlgTest, IdleStateFollowsTheLibraryAndLoopMode)
{
    struct Case {
        bool bBound;
        bool bLoopMode;
        ButtonStates expected;
    };
    // The two conditions act separately. "Test" needs a library, "Test ALL" needs a library and
    // loop mode off, and the caption of "Test" follows loop mode alone, even when the button is
    // disabled. "Change" stays enabled without a library, as it is the way to get one.
    const Case cases[] = {
        { true, false, kIdle },
        { true, true, { false, "Test ALL", true, "LoopTest", true } },
        { false, false, { false, "Test ALL", false, "Test", true } },
        { false, true, { false, "Test ALL", false, "LoopTest", true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bound " << c.bBound << ", loop mode " << c.bLoopMode);
        if (c.bBound)
            Bind();
        else
            app.m_encoderLib.Free();
        // Opened after the library is bound or freed, because the report that fills the dialog is
        // built inside Open.
        auto dialog = Open();
        if (c.bLoopMode)
            Click(*dialog, IDC_LOOP_MODE);
        EXPECT_EQ(Buttons(*dialog), c.expected);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ravelin ver. 1.28"));
        // The fake library offers MMX, SSE and SSE2; without a library the mask is 0.
        for (int id : { IDC_MMX, IDC_SSE, IDC_SSE2 })
            EXPECT_EQ(dialog->Built().Control(id)->isEnabled(), c.bBound) << id;
        for (int id : { IDC_3DNOW, IDC_E3DNOW })
            EXPECT_FALSE(dialog->Built().Control(id)->isEnabled()) << id;
        EXPECT_EQ(Checked(*dialog, IDC_MMX), c.bBound);
    }
}

// Follows one run through its three button states. While it runs, "Test" turns into the stop
// button; after the stop it reads "Wait" until the worker has finished.
TEST_F(BenchDlgTest, TestRunGoesThroughRunningStopPendingAndFinished)
{
    Bind();
    auto dialog = Open();
    EXPECT_FALSE(dialog->windowIcon().pixmap(32, 32).isNull());
    EXPECT_EQ(dialog->Progress().maximum(), 1000);

    Click(*dialog, IDC_TEST);
    EXPECT_EQ(Buttons(*dialog), (ButtonStates { false, "Test ALL", true, "Stop", false }));
    EXPECT_EQ(dialog->RunLock().Count(), 0);
    ASSERT_EQ(worker.m_lastConditions.size(), 1u);
    const TestCondition& condition = worker.m_lastConditions[0];
    // Each flag is 0 or 1, so a sum of 3 means that the three offered units are all set, and the
    // sum of 0 on the next line that none of the other four flags is.
    EXPECT_EQ(condition.bMMX + condition.bSSE + condition.bSSE2, 3);
    EXPECT_EQ(condition.b3DNow + condition.bE3DNow + condition.bUsePsy + condition.bLoopMode, 0);
    EXPECT_EQ(condition.nCpuCount, 2u);

    // "Copy" and "Close" stay usable during a run.
    EXPECT_TRUE(dialog->Built().Control(IDC_COPY)->isEnabled());
    EXPECT_TRUE(dialog->Built().Control(IDC_CLOSE)->isEnabled());

    // Stop once the worker measures its condition (a stop seen before it gives no line).
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Progress().Caption() == QStringLiteral("1 / 1"); }, kWaitMs));
    Click(*dialog, IDC_TEST);
    EXPECT_EQ(Buttons(*dialog), (ButtonStates { false, "Test ALL", true, "Wait", false }));
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    DeliverPosted();
    EXPECT_EQ(Buttons(*dialog), kIdle);
    // The worker reports no more than 500, so the full 1000 and the empty caption come from the
    // dialog's own handling of the end of the run.
    EXPECT_EQ(dialog->Progress().value(), 1000);
    EXPECT_EQ(dialog->Progress().Caption(), QString());
    EXPECT_THAT(LogText(*dialog), ::testing::EndsWith("\n[RESULT] line 1"));
    EXPECT_FALSE(worker.m_bRunning);
}

TEST_F(BenchDlgTest, TestAllRunShowsCaptionsAndEndsInTheFinishedState)
{
    Bind();
    auto dialog = Open(2);
    // No stop is asked for in this test. The 16 releases below let the worker pass through its
    // conditions without a pause.
    worker.m_bWatchStop = false;
    Click(*dialog, IDC_TEST_ALL);
    EXPECT_EQ(Buttons(*dialog), (ButtonStates { true, "Stop", false, "Test", false }));
    // MMX, SSE, SSE2 offered: 4 unit combinations, 2 processor counts, psycho-acoustics off and on.
    ASSERT_EQ(dialog->Conditions().size(), 16u);
    // The conditions with psycho-acoustics come after those without, so the last one must have it
    // on.
    EXPECT_EQ(dialog->Conditions().back().bUsePsy, 1);

    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Progress().Caption() == QStringLiteral("1 / 16"); }, kWaitMs));
    worker.OpenGate(16);
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    DeliverPosted();
    EXPECT_EQ(Buttons(*dialog), kIdle);
    const std::string log = LogText(*dialog);
    EXPECT_THAT(log, HasSubstr("\n[RESULT] line 1\n[RESULT] line 2\n"));
    EXPECT_THAT(log, ::testing::EndsWith("\n[RESULT] line 16"));
    // The log scrolls to its end after each line.
    const QScrollBar* bar = dialog->Built().ControlAs<QPlainTextEdit>(IDC_LOG)->verticalScrollBar();
    // Without this check the next one could pass for a log that fits its window, where position
    // and maximum are both 0.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// lumo.so offers no unit: every unit box is disabled and clear, the units field is empty and
// Test ALL measures one unit combination, none.
TEST_F(BenchDlgTest, WithLumoNoUnitIsOffered)
{
    ASSERT_EQ(app.m_encoderLib.Load(std::getenv("LUMO_LIBRARY")), 0);
    auto dialog = Open(3);
    for (int id : { IDC_MMX, IDC_SSE, IDC_SSE2, IDC_3DNOW, IDC_E3DNOW }) {
        EXPECT_FALSE(dialog->Built().Control(id)->isEnabled()) << id;
        EXPECT_FALSE(Checked(*dialog, id)) << id;
    }
    EXPECT_EQ(dialog->Built().ControlAs<QLineEdit>(IDC_UNITS)->text(), QString());
    Click(*dialog, IDC_TEST_ALL);
    // One unit combination, three processor counts and psycho-acoustics off and on: 1 * 3 * 2 = 6.
    ASSERT_EQ(dialog->Conditions().size(), 6u);
    for (const TestCondition& condition : dialog->Conditions())
        EXPECT_EQ(ChosenUnits(condition), 0u);
    worker.OpenGate(6);
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    DeliverPosted();
}

// Loop mode rules out "Test ALL" before, during and after the run, while "Test" changes from
// "LoopTest" to "Stop" and back.
TEST_F(BenchDlgTest, LoopModeRunKeepsTestAllDisabledAndRenamesTest)
{
    Bind();
    auto dialog = Open();
    Click(*dialog, IDC_LOOP_MODE);
    Click(*dialog, IDC_TEST);
    ASSERT_EQ(worker.m_lastConditions.size(), 1u);
    EXPECT_EQ(worker.m_lastConditions[0].bLoopMode, 1);
    EXPECT_EQ(Buttons(*dialog), (ButtonStates { false, "Test ALL", true, "Stop", false }));
    // The second click is the stop. The worker watches for it, either before its condition or at
    // the gate, so the gate need not be opened.
    Click(*dialog, IDC_TEST);
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    DeliverPosted();
    EXPECT_EQ(Buttons(*dialog), (ButtonStates { false, "Test ALL", true, "LoopTest", true }));
}

TEST_F(BenchDlgTest, StopPressedTwiceSignalsOnceAndTheNextRunStartsClean)
{
    Bind();
    auto dialog = Open();
    // The worker must stay in its condition while both stop clicks arrive. If it watched the
    // signal, it might be gone before the second one.
    worker.m_bWatchStop = false;
    Click(*dialog, IDC_TEST);
    EXPECT_EQ(worker.m_nStopCountAtStart, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Progress().Caption() == QStringLiteral("1 / 1"); }, kWaitMs));
    Click(*dialog, IDC_TEST);
    Click(*dialog, IDC_TEST);
    // The second click falls on the button that reads "Wait". It must neither raise the signal to
    // 2, which would leave one over after a single wait, nor start another run.
    EXPECT_EQ(dialog->StopSignal().Count(), 1);
    EXPECT_EQ(worker.m_nStarts, 1);

    worker.OpenGate();
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    DeliverPosted();
    // The worker left the stop signalled; the next start clears it before the worker runs.
    EXPECT_EQ(dialog->StopSignal().Count(), 1);
    Click(*dialog, IDC_TEST);
    EXPECT_EQ(worker.m_nStarts, 2);
    // Read in the starter, before the thread exists. A stop left over from the first run would end
    // this one before its first condition.
    EXPECT_EQ(worker.m_nStopCountAtStart, 0);
    worker.OpenGate();
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    EXPECT_THAT(LogText(*dialog), ::testing::EndsWith("\n[RESULT] line 1\n[RESULT] line 1"));
}

TEST_F(BenchDlgTest, ClosingDuringARunClosesAfterTheCurrentLineIsInTheLog)
{
    Bind();
    auto dialog = Open();
    Click(*dialog, IDC_TEST_ALL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Progress().Caption() == QStringLiteral("1 / 16"); }, kWaitMs));
    // Closing during a run asks for a stop and puts the closing off. The dialog hides only when
    // the run has ended, which is why the log can still be read below and ends with the line of
    // the stopped condition.
    Click(*dialog, IDC_CLOSE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isHidden(); }, kWaitMs));
    EXPECT_EQ(dialog->RunLock().Count(), 1);
    EXPECT_FALSE(worker.m_bRunning);
    // The stopped condition still delivered its line; no further condition started.
    EXPECT_THAT(LogText(*dialog), ::testing::EndsWith("\n[RESULT] line 1"));
}

// The dialog destroyed during a run stops the worker and delivers its notices until it has
// finished: the line it sends after the stop, and the line it was already sending.
TEST_F(BenchDlgTest, DestroyedDuringARunTheDialogWaitsForTheWorkersEnd)
{
    for (const bool bSending : { false, true }) {
        SCOPED_TRACE(bSending ? "already sending its line" : "stopped while measuring");
        Bind();
        auto dialog = Open();
        // In the second round the worker is deaf to the stop at its gate, and the opened gate lets
        // it go on to its line while the dialog is being destroyed. The check before the next
        // condition then ends the run.
        worker.m_bWatchStop = !bSending;
        Click(*dialog, IDC_TEST_ALL);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Progress().Caption() == QStringLiteral("1 / 16"); }, kWaitMs));
        if (bSending)
            worker.OpenGate();
        // Must not return before the worker has finished. A worker that outlived the dialog would
        // send notices to an object that is gone.
        dialog.reset();
        EXPECT_FALSE(worker.m_bRunning);
    }
}

// A worker that does not come back after the stop (as from a library call that never returns):
// after five seconds without a notice a message says so, and Close then ends the program.
TEST_F(BenchDlgTest, ALibraryThatDoesNotReturnAfterAStopLetsCloseEndTheProgram)
{
    Bind();
    worker.m_bWatchStop = false;
    int ended = 0;
    // The ending of the program is replaced by a counter, so the test can watch it happen and go
    // on.
    auto dialog = Open(2, kKeepUnits, {}, [&] { ++ended; });
    Click(*dialog, IDC_TEST_ALL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Progress().Caption() == QStringLiteral("1 / 16"); }, kWaitMs));
    Click(*dialog, IDC_CLOSE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !user.m_warnings.empty(); }, kWaitMs));
    EXPECT_EQ(ended, 0) << "Close waited for the run until the message";
    EXPECT_EQ(user.m_warnings[0].text, "The encoder library does not return from its call.\nClose ends the program.");
    // No second click is needed: the Close that was already waiting goes through once the message
    // has been given. The dialog stays visible here because the replaced ending returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, kWaitMs)) << "the Close that was waiting ends the program";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(user.m_warnings.size(), 1u);

    // Should the worker come back after all, the run ends as any other.
    worker.OpenGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->RunLock().Count() == 1; }, kWaitMs));
    Click(*dialog, IDC_CLOSE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isHidden(); }, kWaitMs));
    // The late run ended in the ordinary way, so this Close hides the dialog and the count stays
    // at 1.
    EXPECT_EQ(ended, 1);
}

// The measured part of a loop line reaches the log before its verification; the finished line
// then only adds what follows.
TEST_F(BenchDlgTest, TheMeasuredPartOfALineIsLoggedBeforeItsVerification)
{
    Bind();
    auto dialog = Open();
    const std::string head = "\r\n[RESULT]  30.00x  / PSY No / UNIT MMX";
    CBenchNotifyEvent measured(kNotifyMeasuredLine, 0, head, nullptr);
    QCoreApplication::sendEvent(dialog.get(), &measured);
    EXPECT_THAT(LogText(*dialog), ::testing::EndsWith("\n[RESULT]  30.00x  / PSY No / UNIT MMX"));
    // The finished line repeats the measured part from its start. The dialog has to recognise it
    // and add only the rest, or the log would show the line twice.
    AppendResultLine(*dialog, head + " /  9.00sec / VERIFY No error");
    EXPECT_THAT(
        LogText(*dialog), ::testing::EndsWith("\n[RESULT]  30.00x  / PSY No / UNIT MMX /  9.00sec / VERIFY No error"));
    // A line that does not begin with the text logged last is a new one and is appended whole,
    // although it differs in a single digit at first.
    AppendResultLine(*dialog, "\r\n[RESULT]  31.00x  / PSY No / UNIT MMX");
    EXPECT_THAT(LogText(*dialog), ::testing::EndsWith("VERIFY No error\n[RESULT]  31.00x  / PSY No / UNIT MMX"));
}

// A library's version text with escape sequences and a line break reaches the library field,
// its tooltip and the log with them replaced; its Japanese stays.
TEST_F(BenchDlgTest, ALibrarysControlCharactersNeverReachTheDialog)
{
    Bind("fake_hostile_version.so");
    auto dialog = Open();
    auto* field = dialog->Built().ControlAs<QLineEdit>(IDC_DLL_VERSION);
    const std::string log = LogText(*dialog);
    for (const std::string& text : { field->text().toStdString(), field->toolTip().toStdString(), log }) {
        // ESC, BEL and the one-character form of the control sequence introducer, which UTF-8
        // writes as C2 9B. The last is above ASCII, so a filter that looks only below 0x20 would
        // let it through.
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
        EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
        EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << text;
    }
    // Only the control character is exchanged, for U+FFFD. The printable rest of the sequence
    // remains as harmless-looking letters, and the other non-ASCII text passes unchanged.
    EXPECT_NE(field->text().toStdString().find("\xEF\xBF\xBD[31mred"), std::string::npos);
    EXPECT_NE(field->text().toStdString().find("\xe6\x97\xa5\xe6\x9c\xac"), std::string::npos);
    // A line break in the version text would otherwise let the library put a line of its own
    // making among the results.
    EXPECT_EQ(log.find("\n[RESULT] 999.00x"), std::string::npos) << "no forged line in the log";
}

TEST_F(BenchDlgTest, CloseEscapeAndTheCloseBoxCloseAnIdleDialog)
{
    Bind();
    enum class How { CloseButton, Escape, CloseBox };
    for (How how : { How::CloseButton, How::Escape, How::CloseBox }) {
        SCOPED_TRACE(static_cast<int>(how));
        auto dialog = Open();
        if (how == How::CloseButton) {
            Click(*dialog, IDC_CLOSE);
        } else if (how == How::Escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog.get(), &press);
        } else {
            dialog->close();
        }
        // The dialog may hide a little later than the action, when the event loop gets to it, so
        // the test waits instead of checking at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isHidden(); }, kWaitMs));
        EXPECT_EQ(worker.m_nStarts, 0);
    }
}

TEST_F(BenchDlgTest, EnterNeverClosesAndInUseCpuChecksTheNumber)
{
    Bind();
    struct Case {
        const char* typed; // nullptr: Enter on the dialog itself
        int key;
        int wantUseCpu;
        bool bWantWarning;
    };
    const Case cases[] = {
        { nullptr, Qt::Key_Return, 4, false }, { nullptr, Qt::Key_Enter, 4, false }, { "2", Qt::Key_Return, 2, false },
        { " 3", Qt::Key_Enter, 3, false }, { "9", Qt::Key_Return, 4, true },
        { "abc", Qt::Key_Return, 4, true }, // nothing typed: an empty edit
    };
    // Enter in the processor field stores the number; on the dialog itself it changes nothing. "
    // 3" becomes 3 because the field drops the space, "9" is above the 4 processors, and "abc"
    // leaves the field empty. The last two give the message and keep the old count of 4. The log
    // line must survive in all cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.typed ? c.typed : "(dialog)") << " key " << c.key);
        user.m_warnings.clear();
        auto dialog = Open(4);
        AppendResultLine(*dialog, "\r\n[RESULT] kept");
        QWidget* target = dialog.get();
        if (c.typed) {
            UseCpuEdit(*dialog)->clear();
            QTest::keyClicks(UseCpuEdit(*dialog), QString::fromUtf8(c.typed));
            target = UseCpuEdit(*dialog);
        }
        // Sent to the widget directly, so the outcome does not depend on which window has the
        // keyboard focus.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        DeliverPosted();
        EXPECT_FALSE(dialog->isHidden());
        EXPECT_EQ(dialog->m_nUseCpu, c.wantUseCpu);
        ASSERT_EQ(user.m_warnings.size(), c.bWantWarning ? 1u : 0u);
        if (c.bWantWarning) {
            EXPECT_EQ(user.m_warnings[0].text, "Please enter an integer between 1 and 4.");
        }
        EXPECT_THAT(LogText(*dialog), ::testing::EndsWith("\n[RESULT] kept"));
        EXPECT_EQ(worker.m_nStarts, 0);
    }
}

TEST_F(BenchDlgTest, UseCpuTakesDigitsOnlyWhenTypedOrPasted)
{
    Bind();
    auto dialog = Open(16);
    QLineEdit* edit = UseCpuEdit(*dialog);
    edit->setFocus();
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = { { "ab", "" }, { "1a2", "12" }, { "-3", "3" }, { "1 6", "16" }, { "x9y", "9" } };
    // Characters are filtered one by one as they are typed, so the digits around a refused one
    // join up: "1a2" gives 12 and "-3" gives 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
    }
    edit->setText(QStringLiteral("4"));
    // With the whole text selected, an accepted paste would replace it. The refused one must leave
    // both the text and its replacement undone, so "4" stays.
    edit->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("ab"));
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("4"));
    // The range is still checked when the number is read.
    edit->setText(QStringLiteral("17"));
    Click(*dialog, IDC_TEST);
    ASSERT_EQ(user.m_warnings.size(), 1u);
    EXPECT_EQ(user.m_warnings[0].text, "Please enter an integer between 1 and 16.");
    EXPECT_EQ(worker.m_nStarts, 0);
}

TEST_F(BenchDlgTest, UnitCheckBoxesKeepTheirDependenciesConsistent)
{
    Bind();
    struct Case {
        const char* name;
        int clicked;
        int b3DNow, bE3DNow, bSSE, bSSE2; // before the click
        int want3DNow, wantE3DNow, wantSSE, wantSSE2; // after it
    };
    // E3DNow! needs 3DNow!, and SSE2 needs SSE. Switching on the dependent unit brings in its
    // base, switching off the base drops the dependent one, and the other two directions leave the
    // partner alone.
    const Case cases[] = {
        { "E3DNow! on sets 3DNow!", IDC_E3DNOW, 0, 0, 0, 0, 1, 1, 0, 0 },
        { "3DNow! off clears E3DNow!", IDC_3DNOW, 1, 1, 0, 0, 0, 0, 0, 0 },
        { "3DNow! on leaves E3DNow!", IDC_3DNOW, 0, 0, 0, 0, 1, 0, 0, 0 },
        { "E3DNow! off leaves 3DNow!", IDC_E3DNOW, 1, 1, 0, 0, 1, 0, 0, 0 },
        { "SSE2 on sets SSE", IDC_SSE2, 0, 0, 0, 0, 0, 0, 1, 1 },
        { "SSE off clears SSE2", IDC_SSE, 0, 0, 1, 1, 0, 0, 0, 0 },
        { "SSE on leaves SSE2", IDC_SSE, 0, 0, 0, 0, 0, 0, 1, 0 },
        { "SSE2 off leaves SSE", IDC_SSE2, 0, 0, 1, 1, 0, 0, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask replaces the one from the library, which does not offer the 3DNow! units. Their
        // boxes would be disabled otherwise, and the clicks below would do nothing.
        auto dialog = Open(2, 0xAE);
        dialog->m_b3DNow = c.b3DNow;
        dialog->m_bE3DNow = c.bE3DNow;
        dialog->m_bSSE = c.bSSE;
        dialog->m_bSSE2 = c.bSSE2;
        // The starting state goes through the members and is then written to the boxes, so that
        // the click finds controls and members in agreement.
        dialog->WriteMembersToControls();
        Click(*dialog, c.clicked);
        EXPECT_EQ(Checked(*dialog, IDC_3DNOW), c.want3DNow != 0);
        EXPECT_EQ(Checked(*dialog, IDC_E3DNOW), c.wantE3DNow != 0);
        EXPECT_EQ(Checked(*dialog, IDC_SSE), c.wantSSE != 0);
        EXPECT_EQ(Checked(*dialog, IDC_SSE2), c.wantSSE2 != 0);
        EXPECT_TRUE(user.m_warnings.empty());
    }
}

// The dialog's own table of unit boxes covers the units of the core's table, each box the one
// its caption names, both ways between the controls and the settings.
TEST_F(BenchDlgTest, EachUnitHasTheCheckBoxItsCaptionNames)
{
    Bind("fake_all_units.so");
    auto dialog = Open(2, 0xAE);
    // The loops below compare by caption. Equal sizes add that neither table has a unit the other
    // lacks.
    ASSERT_EQ(std::size(CBenchDlg::kUnitBoxes), std::size(kUnits));
    for (const UnitInfo& unit : kUnits) {
        SCOPED_TRACE(unit.szOptionName);
        RunSettings settings = dialog->Settings();
        settings.dwUnits = unit.dwMask;
        dialog->TakeSettings(settings);
        dialog->WriteMembersToControls();
        std::string checked;
        for (const CBenchDlg::UnitBox& box : CBenchDlg::kUnitBoxes)
            if (Checked(*dialog, box.nControlId))
                checked += dialog->Built().ControlAs<QCheckBox>(box.nControlId)->text().toStdString() + " ";
        // The report name ends with a space, hence the one added to the caption. Equality also
        // shows that a single box was checked, since a second would have added its caption.
        EXPECT_EQ(checked, unit.szReportName);
        EXPECT_EQ(ChosenUnits(CurrentSettingsCondition(dialog->Settings())), unit.dwMask);

        // The way back from the controls. Boxes are set with setChecked, which sends no clicked
        // signal, because the coupling of dependent units must not act here: the settings are
        // expected to hold one unit alone, even SSE2 without SSE.
        for (const CBenchDlg::UnitBox& box : CBenchDlg::kUnitBoxes)
            dialog->Built().ControlAs<QCheckBox>(box.nControlId)->setChecked(false);
        for (const CBenchDlg::UnitBox& box : CBenchDlg::kUnitBoxes)
            if (dialog->Built().ControlAs<QCheckBox>(box.nControlId)->text().toStdString() + " " == unit.szReportName)
                dialog->Built().ControlAs<QCheckBox>(box.nControlId)->setChecked(true);
        ASSERT_TRUE(dialog->ReadControlsToMembers());
        EXPECT_EQ(dialog->Settings().dwUnits, unit.dwMask);
    }
}

TEST_F(BenchDlgTest, UseCpuIsDisabledWithOneProcessorAndRangedOtherwise)
{
    Bind();
    auto single = Open(1);
    EXPECT_FALSE(UseCpuEdit(*single)->isEnabled());
    EXPECT_FALSE(single->Built().Control(IDC_USE_CPU_SPIN)->isEnabled());
    EXPECT_EQ(UseCpuEdit(*single)->text(), QStringLiteral("1"));

    auto several = Open(4);
    EXPECT_TRUE(UseCpuEdit(*several)->isEnabled());
    auto* upDown = several->Built().ControlAs<CUpDownControl>(IDC_USE_CPU_SPIN);
    EXPECT_TRUE(upDown->isEnabled());
    EXPECT_EQ(upDown->Minimum(), 1);
    EXPECT_EQ(upDown->Maximum(), 4);
    // The arrow stops at the maximum instead of wrapping round to 1.
    upDown->Step(1);
    EXPECT_EQ(UseCpuEdit(*several)->text(), QStringLiteral("4"));
    // Right-aligned inside the edit's template rectangle, not over it.
    EXPECT_FALSE(upDown->geometry().intersects(UseCpuEdit(*several)->geometry()));
}

TEST_F(BenchDlgTest, BadUseCpuValueStopsTheActionWithTheValidationMessage)
{
    Bind();
    // Below the range, above it, no number, nothing at all, digits followed by a letter, and a
    // number too large for an int. The field's filter for typed keys does not apply to setText, so
    // they reach the check as they stand.
    const char* badValues[] = { "0", "5", "abc", "", "2x", "99999999999" };
    for (const char* value : badValues) {
        SCOPED_TRACE(value);
        user.m_warnings.clear();
        auto dialog = Open(4);
        UseCpuEdit(*dialog)->setText(QString::fromUtf8(value));
        Click(*dialog, IDC_TEST);
        ASSERT_EQ(user.m_warnings.size(), 1u);
        EXPECT_EQ(user.m_warnings[0].caption, "Ravelin");
        EXPECT_EQ(user.m_warnings[0].text, "Please enter an integer between 1 and 4.");
        EXPECT_EQ(worker.m_nStarts, 0);
        // The number is checked before a run takes the lock. A refusal that left it at 0 would
        // block the next test.
        EXPECT_EQ(dialog->RunLock().Count(), 1);
        EXPECT_EQ(dialog->m_nUseCpu, 4);
        EXPECT_EQ(Buttons(*dialog), kIdle);
    }

    // The other actions that read the controls stop the same way.
    auto dialog = Open(4);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const std::string logBefore = LogText(*dialog);
    UseCpuEdit(*dialog)->setText(QStringLiteral("7"));
    user.m_warnings.clear();
    // Four clicks, four messages, and no effect: no run is started, the clipboard and the log stay
    // as they were, and "Change" does not get as far as asking for a file.
    for (int id : { IDC_TEST_ALL, IDC_COPY, IDC_CLEAR, IDC_CHANGE })
        Click(*dialog, id);
    EXPECT_EQ(user.m_warnings.size(), 4u);
    EXPECT_TRUE(user.m_fileRequests.empty());
    EXPECT_EQ(worker.m_nStarts, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(LogText(*dialog), logBefore);
}

TEST_F(BenchDlgTest, CheckBoxWithBadUseCpuValueKeepsTheResultLinesOfTheLog)
{
    Bind();
    auto dialog = Open(4);
    worker.m_bWatchStop = false;
    Click(*dialog, IDC_TEST);
    worker.OpenGate();
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    UseCpuEdit(*dialog)->setText(QStringLiteral("abc"));
    // A click on a unit box also reads the controls, and so meets the bad number. The message
    // appears, but the box still changes and SSE2 follows SSE.
    Click(*dialog, IDC_SSE);
    EXPECT_EQ(user.m_warnings.size(), 1u);
    // The coupling still applies, and the line that only the control held is not lost.
    EXPECT_FALSE(Checked(*dialog, IDC_SSE));
    EXPECT_FALSE(Checked(*dialog, IDC_SSE2));
    EXPECT_THAT(LogText(*dialog), ::testing::EndsWith("\n[RESULT] line 1"));
    // The unusable text is replaced by the last valid count.
    EXPECT_EQ(UseCpuEdit(*dialog)->text(), QStringLiteral("4"));
}

TEST_F(BenchDlgTest, ClearRestoresAFreshReportAndTheLibrarysSettings)
{
    Bind();
    // 0 keeps the machine's own processor count, which the fresh report below is compared with.
    auto dialog = Open(0);
    const SystemReport fresh = app.BuildSystemReport();
    worker.m_bWatchStop = false;
    Click(*dialog, IDC_TEST);
    worker.OpenGate();
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    // The settings are moved away from their start first: both units off, psycho-acoustics and
    // loop mode on, one processor. What "Clear" brings back can then be told from what it leaves.
    Click(*dialog, IDC_MMX);
    Click(*dialog, IDC_SSE);
    Click(*dialog, IDC_USE_PSY);
    Click(*dialog, IDC_LOOP_MODE);
    UseCpuEdit(*dialog)->setText(QStringLiteral("1"));
    ASSERT_THAT(LogText(*dialog), HasSubstr("[RESULT]"));

    Click(*dialog, IDC_CLEAR);
    DeliverPosted();
    EXPECT_EQ(dialog->m_strLog, dialog->m_strReport);
    EXPECT_THAT(dialog->m_strLog, StartsWith("--- Ravelin 1.28 ["));
    // The member has CR LF where the control shows a line feed, so the report is converted before
    // the two are compared.
    EXPECT_EQ(LogText(*dialog), QString::fromStdString(dialog->m_strReport).replace("\r\n", "\n").toStdString());
    EXPECT_TRUE(Checked(*dialog, IDC_MMX));
    EXPECT_TRUE(Checked(*dialog, IDC_SSE));
    EXPECT_EQ(UseCpuEdit(*dialog)->text().toInt(), fresh.nCpuCount);
    // The two flags are not the library's. Switched on above, they stay on, and the buttons
    // therefore show the loop mode state.
    EXPECT_TRUE(Checked(*dialog, IDC_USE_PSY));
    EXPECT_TRUE(Checked(*dialog, IDC_LOOP_MODE));
    EXPECT_EQ(Buttons(*dialog), (ButtonStates { false, "Test ALL", true, "LoopTest", true }));
    EXPECT_EQ(dialog->Progress().value(), 0);
}

TEST_F(BenchDlgTest, CopyPutsTheLogWithLinuxLineEndsAndOneExtraLineBreakOnTheClipboard)
{
    Bind();
    auto dialog = Open();
    worker.m_bWatchStop = false;
    Click(*dialog, IDC_TEST);
    worker.OpenGate();
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    ASSERT_THAT(dialog->m_strLog, HasSubstr("\r\n")) << "the log itself keeps CR LF";
    Click(*dialog, IDC_COPY);
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_THAT(copied, StartsWith("--- Ravelin 1.28 ["));
    EXPECT_THAT(copied, ::testing::EndsWith("\n[RESULT] line 1\n"));
    EXPECT_EQ(copied.find('\r'), std::string::npos);
    // The clipboard gets the control's text plus one line feed, so that a further paste begins on
    // a new line.
    EXPECT_EQ(copied, LogText(*dialog) + "\n");
}

TEST_F(BenchDlgTest, ChangeSaysWhyAFileIsRefusedAndAppendsAFreshReport)
{
    const std::string header = "The chosen file cannot be used as the encoder library:\n";
    const std::string kept = "\n\nThe previous library stays bound.";
    // The loader's own words for a file that is not a shared object.
    CEncoderLib probe;
    // The reason is worded by the system's loader and differs between systems. A failed load of
    // the same file supplies the text to expect, and the check below makes sure that it is not
    // empty.
    ASSERT_NE(probe.Load(FakeEncoderPath("not_a_library.so")), 0);
    const std::string loaderText = probe.LastFailure().detail;
    ASSERT_FALSE(loaderText.empty());

    struct Case {
        const char* previous; // bound before Change; nullptr: none
        const char* answer; // nullptr: the user cancels
        const char* boundAfter;
        std::string reason; // empty: no message
        std::string lastLine;
    };
    // Three refusals with a library bound, where the old one stays; one refusal with none bound,
    // where none is bound afterwards; one accepted file; and one cancelled dialog. Only the
    // refusals give a message.
    const Case cases[] = {
        { "fake_complete.so", "not_a_library.so", "fake_complete.so", "It is not a shared library:\n" + loaderText,
            kept },
        { "fake_complete.so", "fake_missing_export.so", "fake_complete.so",
            "It lacks a required function:\nMPGE_getUnitStates", kept },
        { "fake_complete.so", "fake_init_fails.so", "fake_complete.so",
            "Its initialisation (MPGE_initializeWork) failed.", kept },
        { nullptr, "fake_init_fails.so", nullptr, "Its initialisation (MPGE_initializeWork) failed.",
            "\n\nNo library is bound now." },
        { "fake_complete.so", "fake_no_track.so", "fake_no_track.so", "", "" },
        { "fake_complete.so", nullptr, "fake_complete.so", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            ::testing::Message() << (c.previous ? c.previous : "none") << " -> " << (c.answer ? c.answer : "cancel"));
        // The app lives through all rounds, so the library and the remembered path of the round
        // before have to go, or the case without a previous library would still have one.
        app.m_encoderLib.Free();
        app.m_encoderLib.m_strPath.clear();
        if (c.previous)
            Bind(c.previous);
        user.m_fileAnswer = c.answer ? std::optional<std::string>(FakeEncoderPath(c.answer)) : std::nullopt;
        user.m_fileRequests.clear();
        user.m_warnings.clear();
        auto dialog = Open();
        const std::string before = dialog->m_strLog;
        Click(*dialog, IDC_CHANGE);
        ASSERT_EQ(user.m_fileRequests.size(), 1u);
        EXPECT_EQ(user.m_fileRequests[0].title, "Select DLL");
        EXPECT_EQ(app.m_encoderLib.IsBound(), c.boundAfter != nullptr);
        if (c.boundAfter) {
            EXPECT_EQ(app.m_encoderLib.m_strPath, FakeEncoderPath(c.boundAfter));
        }
        if (c.reason.empty()) {
            EXPECT_TRUE(user.m_warnings.empty());
        } else {
            ASSERT_EQ(user.m_warnings.size(), 1u);
            EXPECT_EQ(user.m_warnings[0].caption, "Ravelin");
            EXPECT_EQ(user.m_warnings[0].text, header + FakeEncoderPath(c.answer) + "\n\n" + c.reason + c.lastLine);
        }
        // The log takes the fresh report of whichever library is bound, message or not.
        EXPECT_EQ(dialog->m_strLog, before + "\r\n\r\n" + dialog->m_strReport);
        EXPECT_EQ(Buttons(*dialog).bChangeClearEnabled, true);
        EXPECT_EQ(Buttons(*dialog).bTestEnabled, c.boundAfter != nullptr);
    }
}

TEST_F(BenchDlgTest, ContextMenuF1AndABackgroundHintOpenTheAboutBox)
{
    auto dialog = Open();
    const std::unique_ptr<QMenu> menu = dialog->CreateContextMenu();
    ASSERT_EQ(menu->actions().size(), 2) << "About, and the memory chart beside it";
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("About Ravelin (&A)..."));
    EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(menu->font(), dialog->font());

    // The menu entry, and F1 wherever the focus is.
    const auto aboutShownBy = [&](const std::function<void()>& action) {
        QString shownVersion;
        // The about box runs its own event loop, so the action does not return while it is open.
        // The timer is set beforehand, fires inside that loop, reads the version and closes the
        // box.
        QTimer::singleShot(0, [&] {
            if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
                shownVersion = about->Built().ControlAs<QLabel>(IDC_ABOUT_VERSION)->text();
                about->accept();
            }
        });
        action();
        return shownVersion;
    };
    const QString version = QStringLiteral("Ravelin Version 1.28");
    EXPECT_EQ(aboutShownBy([&] { menu->actions()[0]->trigger(); }), version);
    // 0 stands for the dialog itself. The others are controls that handle keys themselves, such as
    // the log, and must still let F1 through.
    for (int id : { 0, int(IDC_LOG), int(IDC_USE_CPU), int(IDC_TEST) }) {
        SCOPED_TRACE(id);
        QWidget* target = id ? dialog->Built().Control(id) : dialog.get();
        EXPECT_EQ(aboutShownBy([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
        }),
            version);
    }

    // The hint over the background and the group frames, not over a control of its own.
    const QString hint = QStringLiteral("Right-click here or press F1 for the about box.");
    const QWidget* group = nullptr;
    for (QWidget* widget : dialog->Built().Widgets())
        if (qobject_cast<QGroupBox*>(widget))
            group = widget;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(dialog->BackgroundToolTip(QPoint(1, 1)), hint);
    // Three pixels in from the lower left corner of a group box: inside its frame, but beside the
    // controls it surrounds.
    EXPECT_EQ(dialog->BackgroundToolTip(group->geometry().topLeft() + QPoint(3, group->height() - 3)), hint);
    for (int id : { IDC_TEST, IDC_LOG, IDC_OS, IDC_MMX })
        EXPECT_EQ(dialog->BackgroundToolTip(dialog->Built().Control(id)->geometry().center()), QString()) << id;
}

TEST_F(BenchDlgTest, TheMemoryChartIsNotOfferedWhileARunMeasures)
{
    Bind();
    auto dialog = Open();
    // The menu is made afresh on each call and shows the state of that moment, so a menu made
    // before the click would tell nothing about the run.
    EXPECT_TRUE(dialog->CreateContextMenu()->actions()[1]->isEnabled());
    Click(*dialog, IDC_TEST);
    EXPECT_FALSE(dialog->CreateContextMenu()->actions()[1]->isEnabled());
    worker.OpenGate();
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    EXPECT_TRUE(dialog->CreateContextMenu()->actions()[1]->isEnabled());
}

TEST_F(BenchDlgTest, TestAndTheMemoryChartsSweepExcludeEachOther)
{
    Bind();
    app.m_systemCheck.sysInfo.m_nL1DataKB = 16;
    app.m_systemCheck.sysInfo.m_dwFeatures = kFeatureTsc;
    testing::FakeSystemCheckProbes probes;
    CSemaphore entered { 0, 1 };
    CSemaphore release { 0, 1 };
    // Holds the sweep in the middle of its work. When it measures 5 KB it reports through entered
    // and waits for release, at most 20 seconds so that a failed test cannot hang. The hook runs
    // on the sweep's thread; the test blocks its own thread on entered below.
    probes.m_onLatency = [&](std::uint64_t size) {
        if (size == 5 * 1024) {
            entered.Release();
            release.Wait(20000);
        }
    };
    auto dialog = Open();
    dialog->SetSweepProbes(probes);
    dialog->OpenMemoryChart();
    CMemoryChartWnd* chart = dialog->MemoryChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->IsSweepRunning());
    ASSERT_TRUE(entered.Wait(20000));

    // While it sweeps: no test, whatever sets the buttons again; the rest of the dialog works.
    EXPECT_EQ(Buttons(*dialog), (ButtonStates { false, "Test ALL", false, "Test", true }));
    // Called directly, past the disabled buttons: StartTest has to refuse by itself. The loop mode
    // clicks then make the dialog set its buttons again, and this must not enable "Test" while the
    // sweep goes on.
    dialog->StartTest(0);
    dialog->StartTest(1);
    Click(*dialog, IDC_LOOP_MODE);
    Click(*dialog, IDC_LOOP_MODE);
    EXPECT_EQ(Buttons(*dialog), (ButtonStates { false, "Test ALL", false, "Test", true }));
    EXPECT_EQ(worker.m_nStarts, 0);
    // The sweep does not take the run lock, so the lock alone cannot tell that a test has to wait.
    EXPECT_EQ(dialog->RunLock().Count(), 1);
    release.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chart->IsSweepRunning(); }, kWaitMs));
    EXPECT_EQ(Buttons(*dialog), kIdle);

    // While a test runs: the chart does not measure again until it has finished.
    probes.m_onLatency = nullptr;
    EXPECT_TRUE(chart->MeasureAgainButton()->isEnabled());
    Click(*dialog, IDC_TEST);
    ASSERT_EQ(worker.m_nStarts, 1);
    EXPECT_FALSE(chart->MeasureAgainButton()->isEnabled());
    EXPECT_FALSE(chart->MeasureAgainButton()->toolTip().isEmpty());
    // The same from the other side: the chart's own handler refuses during a test, not just its
    // button.
    chart->OnMeasureAgain();
    EXPECT_FALSE(chart->IsSweepRunning());
    EXPECT_FALSE(dialog->CreateContextMenu()->actions()[1]->isEnabled());
    worker.OpenGate();
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    DeliverPosted();
    EXPECT_TRUE(chart->MeasureAgainButton()->isEnabled());
    chart->MeasureAgainButton()->click();
    EXPECT_TRUE(chart->IsSweepRunning());
    // A sweep started from the chart's button disables "Test" just as the one from opening the
    // chart did.
    EXPECT_FALSE(dialog->Built().Control(IDC_TEST)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chart->IsSweepRunning(); }, kWaitMs));
    EXPECT_EQ(Buttons(*dialog), kIdle);
}

TEST_F(BenchDlgTest, TestAllThroughTheRealRunnerLandsEveryLineInOrder)
{
    Bind();
    FakeTimeRunner runner;
    auto dialog = Open(1, kKeepUnits, runner.Starter());
    Click(*dialog, IDC_TEST_ALL);
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    DeliverPosted();
    EXPECT_EQ(Buttons(*dialog), kIdle);

    const std::vector<std::string> lines = ResultLines(LogText(*dialog));
    // One processor, four unit combinations, psycho-acoustics off and on: 8 lines.
    // Psycho-acoustics is the outer loop, and with a single processor no processor count follows
    // the units.
    const char* expected[] = {
        " / PSY No / UNIT",
        " / PSY No / UNIT MMX",
        " / PSY No / UNIT MMX SSE",
        " / PSY No / UNIT MMX SSE SSE2",
        " / PSY Yes / UNIT",
        " / PSY Yes / UNIT MMX",
        " / PSY Yes / UNIT MMX SSE",
        " / PSY Yes / UNIT MMX SSE SSE2",
    };
    // Fatal on purpose, since the loop below uses the same index for both lists.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_THAT(lines[i], StartsWith("[RESULT] "));
        EXPECT_THAT(lines[i], ::testing::EndsWith(expected[i]));
        // A measured speed, not the zero of a failed chunk.
        EXPECT_THAT(lines[i], ::testing::ContainsRegex("^\\[RESULT\\] +[1-9][0-9.]*x  / PSY"));
    }
}

// A library that throws out of MPGE_processFrame ends the run; the log says so, naming it.
TEST_F(BenchDlgTest, ALibraryThatThrowsEndsTheRunWithItsFailureInTheLog)
{
    Bind("fake_throws_in_frame.so");
    FakeTimeRunner runner;
    auto dialog = Open(1, kKeepUnits, runner.Starter());
    Click(*dialog, IDC_TEST);
    ASSERT_TRUE(WaitForRunEnd(*dialog));
    DeliverPosted();
    EXPECT_EQ(Buttons(*dialog), kIdle);
    // The whole list is compared, so the failure text must be the only line: no result is logged
    // for the frame that threw.
    EXPECT_EQ(ResultLines(LogText(*dialog)),
        std::vector<std::string> { "The encoder library " + FakeEncoderPath("fake_throws_in_frame.so")
            + " failed with an exception: fake encoder failure" });
}

// A system check that a thrown failure ended says so under the report.
TEST_F(BenchDlgTest, AFailedSystemCheckIsNamedUnderTheReport)
{
    Bind();
    // Set before Open, which builds the report from the app's system check.
    app.m_systemCheck.strFailure = "The system check failed: probe failure";
    auto dialog = Open();
    EXPECT_EQ(ResultLines(LogText(*dialog)), std::vector<std::string> { "The system check failed: probe failure" });
}

// The counterpart of the English fixture. It does not set the language itself, so these tests also
// show that the environment's choice reaches the dialog, the worker and Qt.
class JapaneseBenchDlgTest : public DialogFixture {
protected:
    void SetUp() override
    {
        if (LanguageFromEnvironment() != Language::Japanese)
            GTEST_SKIP() << "runs in a process started with LC_ALL=ja_JP.UTF-8 (ctest: ui_bench_dlg_test_japanese)";
    }
};

TEST_F(JapaneseBenchDlgTest, EveryCaptionButtonAndResultLineIsJapanese)
{
    ASSERT_EQ(ProcessLanguage(), Language::Japanese);
    Bind();
    auto dialog = Open(4);
    const CBuiltDialog& built = dialog->Built();
    // Template sizes are in dialog units; Units() turns them into pixels for the font in use, so
    // the check holds at other font sizes too.
    EXPECT_EQ(dialog->size(), QSize(built.Units().X(357), built.Units().Y(245)));
    const std::pair<int, const char*> captions[] = {
        { IDC_TEST_ALL, "全条件" },
        { IDC_TEST, "設定条件" },
        { IDC_COPY, "コピー" },
        { IDC_CLEAR, "消去" },
        { IDC_CLOSE, "終了" },
        { IDC_CHANGE, "変更" },
        { IDC_USE_PSY, "音響解析使用(USEPSY)" },
        { IDC_LOOP_MODE, "耐久ﾍﾞﾝﾁﾓｰﾄﾞ(LOOPMODE)" },
    };
    for (const auto& [id, text] : captions)
        EXPECT_EQ(built.ControlAs<QAbstractButton>(id)->text(), QString::fromUtf8(text)) << id;
    QStringList groups;
    QString help;
    for (QWidget* widget : built.Widgets()) {
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            groups << group->title();
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->text().startsWith(QStringLiteral("●")))
            help = label->text();
    }
    EXPECT_EQ(groups, QStringList({ QStringLiteral("環境情報"), QStringLiteral("設定情報") }));
    EXPECT_EQ(help.count(QStringLiteral("●")), 5);
    EXPECT_TRUE(help.endsWith(QStringLiteral("\n\n●終了")));

    Click(*dialog, IDC_LOOP_MODE);
    EXPECT_EQ(built.ControlAs<QPushButton>(IDC_TEST)->text(), QStringLiteral("設定条件(耐久)"));
    Click(*dialog, IDC_LOOP_MODE);
    // Keeps the worker in its condition after the stop, so the caption of the waiting state can be
    // read before the run ends.
    worker.m_bWatchStop = false;
    Click(*dialog, IDC_TEST);
    EXPECT_EQ(built.ControlAs<QPushButton>(IDC_TEST)->text(), QStringLiteral("中止"));
    Click(*dialog, IDC_TEST);
    EXPECT_EQ(built.ControlAs<QPushButton>(IDC_TEST)->text(), QStringLiteral("処理中"));
    worker.OpenGate();
    ASSERT_TRUE(WaitForRunEnd(*dialog));

    UseCpuEdit(*dialog)->setText(QStringLiteral("9"));
    Click(*dialog, IDC_TEST);
    ASSERT_EQ(user.m_warnings.size(), 1u);
    EXPECT_EQ(user.m_warnings[0].text, "1 から 4 までの整数を入力してください。");

    // The worker thread starts later and still writes Japanese.
    FakeTimeRunner runner;
    auto measured = Open(1, kKeepUnits, runner.Starter());
    Click(*measured, IDC_TEST);
    ASSERT_TRUE(WaitForRunEnd(*measured));
    const std::vector<std::string> lines = ResultLines(LogText(*measured));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], StartsWith("[結果] "));
    EXPECT_THAT(lines[0], HasSubstr("倍速"));
    // One processor was opened, so the line ends with the units and names no processor count.
    EXPECT_THAT(lines[0], ::testing::EndsWith(" / 音響解析なし / 使用機能 MMX SSE SSE2"));
}

TEST_F(JapaneseBenchDlgTest, QtsOwnDialogsTheMenuAndTheRefusalSpeakJapanese)
{
    ASSERT_EQ(ProcessLanguage(), Language::Japanese);
    PrepareGuiApplication();

    // The file dialog of "Change", as the program shows it.
    CQtUserInteraction qtUser;
    QStringList buttons;
    QStringList labels;
    QStringList filters;
    // AskOpenFile does not return while its dialog is open, so the look at its buttons, labels and
    // filters is queued before the call. The reject() there ends the dialog, and the answer is
    // then the nullopt of a cancelled choice.
    QTimer::singleShot(0, [&] {
        auto* fileDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!fileDialog)
            return;
        for (QAbstractButton* button : fileDialog->findChildren<QPushButton*>())
            buttons << button->text();
        for (QLabel* label : fileDialog->findChildren<QLabel*>())
            labels << label->text();
        filters = fileDialog->nameFilters();
        fileDialog->reject();
    });
    IUserInteraction::OpenFileRequest request;
    request.title = LoadString(103);
    request.filterText = LoadString(kStrLibraryFilter);
    request.defaultSuffix = "so";
    EXPECT_EQ(qtUser.AskOpenFile(request), std::nullopt);
    EXPECT_TRUE(buttons.contains(QStringLiteral("開く(&O)"))) << buttons.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("キャンセル"))) << buttons.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("ファイル名(&N):"))) << labels.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(filters, QStringList { QStringLiteral("ライブラリファイル (*.so)") });

    Bind();
    auto dialog = Open(4);
    EXPECT_EQ(dialog->CreateContextMenu()->font().family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(dialog->BackgroundToolTip(QPoint(1, 1)),
        QStringLiteral("右クリックまたは F1 キーでバージョン情報を表示します。"));

    user.m_fileAnswer = FakeEncoderPath("fake_missing_export.so");
    Click(*dialog, IDC_CHANGE);
    ASSERT_EQ(user.m_fileRequests.size(), 1u);
    EXPECT_EQ(user.m_fileRequests[0].filterText, "ライブラリファイル (*.so)");
    ASSERT_EQ(user.m_warnings.size(), 1u);
    EXPECT_EQ(user.m_warnings[0].text,
        "選択したファイルはエンコーダライブラリとして使用できません:\n" + FakeEncoderPath("fake_missing_export.so")
            + "\n\n必要な関数がありません:\nMPGE_getUnitStates\n\n以前のライブラリを引き続き使用します。");
}

// The longest line a run writes: loop mode with every unit, sixteen processors and a verification.
const char kLongestResultLine[]
    = "\r\n[RESULT]  3462.63x  / PSY Yes / UNIT MMX SSE SSE2 3DNow! E3DNow! CPU[16] /  12.03sec / VERIFY No error";

// The part of each line of a block that shows whole in the edit's viewport, joined. The block's
// place in the viewport comes from the cursor at its start.
QString VisibleText(const QPlainTextEdit& log, const QTextBlock& block)
{
    QTextLayout* layout = block.layout();
    // A block that is not laid out has no first line to measure from, and nothing of it is
    // visible.
    if (layout->lineCount() == 0)
        return QString();
    const QTextLine first = layout->lineAt(0);
    QTextCursor start(block);
    // The cursor's place in the viewport minus its place inside the block's layout gives the
    // layout's origin. With the cursor at (4, 50) and the first line starting at x 4, y 0, the
    // origin is (0, 50).
    const QPointF origin
        = QPointF(log.cursorRect(start).topLeft()) - QPointF(first.cursorToX(first.textStart()), first.y());
    const QRectF viewport(QPointF(0, 0), QSizeF(log.viewport()->size()));
    QString visible;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF place(origin + QPointF(line.x(), line.y()), QSizeF(line.naturalTextWidth(), line.height()));
        // A line that is cut by an edge, even by a pixel, is left out. The joined text is then
        // shorter than the block's, which is how the caller notices.
        if (viewport.contains(place))
            visible += block.text().mid(line.textStart(), line.textLength());
    }
    return visible;
}

TEST_F(BenchDlgTest, BothTemplatesShowEveryTextWithoutOverlapsAtTheirFixedSize)
{
    Bind();
    for (Language language : { Language::English, Language::Japanese }) {
        SetProcessLanguageForTesting(language);
        auto dialog = Open(16);
        const CBuiltDialog& built = dialog->Built();
        const bool bJapanese = language == Language::Japanese;
        SCOPED_TRACE(bJapanese ? "Japanese" : "English");
        const QSize templateSize = bJapanese ? QSize(built.Units().X(357), built.Units().Y(245))
                                             : QSize(built.Units().X(191), built.Units().Y(287));
        EXPECT_EQ(dialog->size(), templateSize);
        EXPECT_EQ(dialog->minimumSize(), templateSize);
        EXPECT_EQ(dialog->maximumSize(), templateSize);
        EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // Minimum and maximum are equal, so a request for a larger size must leave the dialog as
        // it is.
        dialog->resize(templateSize + QSize(200, 100));
        DeliverPosted();
        EXPECT_EQ(dialog->size(), templateSize);
        EXPECT_EQ(
            dialog->font().family(), bJapanese ? QStringLiteral("IPAPGothic") : QStringLiteral("Liberation Sans"));
        // The faults are joined into one string, so a failure prints what overlaps or is cut off
        // and not just how many there are.
        EXPECT_EQ(testing::LayoutFaults(*dialog, built).join(QStringLiteral("; ")).toStdString(), "");

        // The log in the dialog's font, wrapping its lines, with a vertical scroll bar only: a
        // result line shows whole, its units and processor count included.
        auto* log = built.ControlAs<QPlainTextEdit>(IDC_LOG);
        EXPECT_EQ(log->font(), dialog->font());
        EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        AppendResultLine(*dialog, kLongestResultLine);
        DeliverPosted();
        const QTextBlock last = log->document()->lastBlock();
        // The + 2 skips the leading CR LF, which starts the new line in the log and is not part of
        // its text.
        ASSERT_EQ(last.text(), QString::fromLatin1(kLongestResultLine + 2));
        EXPECT_GT(last.layout()->lineCount(), 1) << "too long for one line at this width";
        EXPECT_EQ(VisibleText(*log, last), last.text());
    }
    SetProcessLanguageForTesting(Language::English);
}

TEST_F(BenchDlgTest, AStoppedSystemCheckIsNamedInTheClockFieldsToolTip)
{
    Bind();
    const std::pair<Language, const char*> notes[] = {
        { Language::English, "The system check was stopped; its figures are missing." },
        { Language::Japanese, "システムチェックが中止されたため、計測値がありません。" },
    };
    for (const auto& [language, note] : notes) {
        SetProcessLanguageForTesting(language);
        SCOPED_TRACE(note);
        // The app is shared by both rounds, and the first one leaves the flag set.
        app.m_systemCheck.bStopped = false;
        auto whole = Open(4);
        auto* clock = whole->Built().ControlAs<QLineEdit>(IDC_CLOCK);
        EXPECT_EQ(clock->toolTip(), clock->text());

        app.m_systemCheck.bStopped = true;
        // A second dialog is needed, because the first was filled from a report built while the
        // flag was still off.
        auto stopped = Open(4);
        clock = stopped->Built().ControlAs<QLineEdit>(IDC_CLOCK);
        ASSERT_FALSE(clock->text().isEmpty());
        EXPECT_EQ(clock->toolTip(), clock->text() + QLatin1Char('\n') + QString::fromUtf8(note));
        // Still so after the fields are written again, as Clear does.
        Click(*stopped, IDC_CLEAR);
        EXPECT_EQ(clock->toolTip(), clock->text() + QLatin1Char('\n') + QString::fromUtf8(note));
    }
    app.m_systemCheck.bStopped = false;
    SetProcessLanguageForTesting(Language::English);
}

TEST_F(BenchDlgTest, ReadOnlyFieldsShowTheirWholeTextAsToolTip)
{
    Bind();
    auto dialog = Open(16);
    // Fixed texts take the place of this machine's, so the expected tooltips do not depend on
    // where the test runs.
    dialog->m_strOS = "Debian GNU/Linux 12 (bookworm)";
    dialog->m_strCpu = "Intel(R) Xeon(R) Processor * 16";
    dialog->WriteMembersToControls();
    for (int id : { IDC_OS, IDC_CPU, IDC_CLOCK, IDC_UNITS, IDC_DLL_VERSION }) {
        auto* field = dialog->Built().ControlAs<QLineEdit>(id);
        EXPECT_FALSE(field->text().isEmpty()) << id;
        // The library field names the bound file below its version text.
        const QString expected = id == IDC_DLL_VERSION ? field->text() + "\nencoder library "
                + QString::fromStdString(std::filesystem::canonical(FakeEncoderPath("fake_complete.so")).string())
                                                       : field->text();
        EXPECT_EQ(field->toolTip(), expected) << id;
    }
    EXPECT_EQ(
        dialog->Built().ControlAs<QLineEdit>(IDC_OS)->toolTip(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    // The processor count can be edited and is short, so it carries no tooltip.
    EXPECT_EQ(UseCpuEdit(*dialog)->toolTip(), QString());
}

} // namespace
} // namespace ravelin
