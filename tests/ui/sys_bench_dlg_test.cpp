/*
 * Drives the system check window on a live QApplication, first by itself and then with a complete
 * check running behind it. The fixture tests feed it notices through CQtBenchNotify or press its
 * controls, then read back its texts, bar and stop flag. Sent notices take effect before the call
 * returns, while posted ones and deferred deletes need DeliverPosted. The last test holds the
 * check inside a probe with two semaphores, so that Stop is pressed at a known step.
 */
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "measure/system_check.h"
#include "platform/qt/qt_bench_notify.h"
#include "platform/semaphore.h"
#include "support/fake_system_check_probes.h"
#include "text/strings.h"
#include "ui/caption_progress_ctrl.h"
#include "ui/sys_bench_dlg.h"
#include "ui/sys_bench_run.h"

namespace ravelin {
namespace {

void DeliverPosted()
{
    // A plain processEvents can leave deferred deletes queued, so they are sent explicitly between
    // two passes. The first pass runs handlers that may request a delete, and the last handles
    // whatever the destruction queued.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

class SysBenchDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is set before the dialog is built, the same order the Japanese test uses
        // when it rebuilds the window.
        SetProcessLanguageForTesting(Language::English);
        m_pDialog = new CSysBenchDlg(nullptr);
    }
    void TearDown() override
    {
        // The QPointer turns null when the window destroys itself, as in the close code test, and
        // deleting null does nothing.
        delete m_pDialog.data();
        // The language is process-wide, so a test that switched it must not leak it into the next
        // one.
        SetProcessLanguageForTesting(Language::English);
    }
    QPointer<CSysBenchDlg> m_pDialog;
};

TEST_F(SysBenchDlgTest, OpensShownWithEmptyTextsAndAThousandStepBar)
{
    EXPECT_TRUE(m_pDialog->isVisible());
    EXPECT_EQ(m_pDialog->windowTitle(), QStringLiteral("System Check"));
    EXPECT_EQ(m_pDialog->StepText()->text(), QString());
    EXPECT_EQ(m_pDialog->StopButton()->text(), QStringLiteral("Stop"));
    ASSERT_NE(m_pDialog->Progress(), nullptr);
    EXPECT_EQ(m_pDialog->Progress()->minimum(), 0);
    EXPECT_EQ(m_pDialog->Progress()->maximum(), 1000);
    EXPECT_EQ(m_pDialog->Progress()->value(), 0);
    EXPECT_TRUE(m_pDialog->Progress()->Caption().isEmpty());
    EXPECT_EQ(m_pDialog->IsStopRequested(), 0);
}

TEST_F(SysBenchDlgTest, NoticesSetStepNameCounterAndPosition)
{
    CQtBenchNotify notify(m_pDialog);
    notify.SendText(kSysCheckStepName, std::string("L2 Cache"));
    notify.SendText(kSysCheckCaption, std::string("3 / 5"));
    // Step 3 of 5 on the 1000-step bar is 600.
    notify.SendValue(kSysCheckPosition, 600);
    EXPECT_EQ(m_pDialog->StepText()->text(), QStringLiteral("L2 Cache"));
    EXPECT_EQ(m_pDialog->Progress()->Caption(), QStringLiteral("3 / 5"));
    EXPECT_EQ(m_pDialog->Progress()->value(), 600);

    // No text stands for an empty one; unknown codes change nothing.
    notify.SendText(kSysCheckStepName, std::nullopt);
    notify.SendText(kSysCheckCaption, std::nullopt);
    notify.SendText(1036, std::string("ignored"));
    notify.SendValue(1033, 5);
    EXPECT_EQ(m_pDialog->StepText()->text(), QString());
    EXPECT_TRUE(m_pDialog->Progress()->Caption().isEmpty());
    EXPECT_EQ(m_pDialog->Progress()->value(), 600);
    EXPECT_EQ(m_pDialog->StopButton()->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(m_pDialog->isVisible());
}

TEST_F(SysBenchDlgTest, EveryStopPathShowsWaitAndKeepsTheWindow)
{
    const std::vector<std::pair<const char*, std::function<void(CSysBenchDlg&)>>> paths = {
        { "Stop button", [](CSysBenchDlg& d) { QTest::mouseClick(d.StopButton(), Qt::LeftButton); } },
        { "Enter", [](CSysBenchDlg& d) { QTest::keyClick(&d, Qt::Key_Return); } },
        { "Escape", [](CSysBenchDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); } },
        { "close box", [](CSysBenchDlg& d) { d.close(); } },
    };
    for (const auto& [name, press] : paths) {
        SCOPED_TRACE(name);
        // A stop request stays set on its dialog, so each path needs a fresh one; otherwise the
        // first path's request would satisfy the checks of the others.
        delete m_pDialog.data();
        m_pDialog = new CSysBenchDlg(nullptr);
        press(*m_pDialog);
        DeliverPosted();
        // Stops the test here if the window was destroyed, because the checks below dereference
        // it.
        ASSERT_TRUE(m_pDialog);
        EXPECT_TRUE(m_pDialog->isVisible());
        EXPECT_EQ(m_pDialog->StopButton()->text(), QStringLiteral("Wait"));
        EXPECT_EQ(m_pDialog->IsStopRequested(), 1);
    }
    // A second request changes nothing.
    QTest::mouseClick(m_pDialog->StopButton(), Qt::LeftButton);
    DeliverPosted();
    EXPECT_EQ(m_pDialog->IsStopRequested(), 1);
    EXPECT_TRUE(m_pDialog->isVisible());
}

TEST_F(SysBenchDlgTest, CloseCodeDestroysTheWindow)
{
    CQtBenchNotify notify(m_pDialog);
    // Posted, not sent: the window goes away while DeliverPosted runs, and the QPointer shows it.
    notify.PostValue(kSysCheckClose, 0);
    DeliverPosted();
    EXPECT_TRUE(m_pDialog.isNull());
}

TEST_F(SysBenchDlgTest, JapaneseTitleButtonAndWait)
{
    delete m_pDialog.data();
    SetProcessLanguageForTesting(Language::Japanese);
    m_pDialog = new CSysBenchDlg(nullptr);
    EXPECT_EQ(m_pDialog->windowTitle(), QStringLiteral("ｼｽﾃﾑﾍﾞﾝﾁﾏｰｸ"));
    EXPECT_EQ(m_pDialog->StopButton()->text(), QStringLiteral("中止"));
    // The text is read with no event delivery in between, so close() itself has to change the
    // button.
    m_pDialog->close();
    EXPECT_EQ(m_pDialog->StopButton()->text(), QStringLiteral("処理中"));
}

// Probes whose L2 latency waits until the test has pressed Stop in the window.
TEST(SysBenchRun, StopDuringStepThreeWaitsForTheStepThenCloses)
{
    SetProcessLanguageForTesting(Language::English);
    SystemCheckRecord check;
    CSemaphore inStepThree(0, 1);
    CSemaphore stopPressed(0, 1);
    testing::FakeSystemCheckProbes probes;
    probes.m_nL1KB = 32;
    probes.m_nL2KB = 1024;
    probes.m_nL3KB = 32768;
    probes.m_dwFeatures = 0;
    probes.m_nSse = 0;
    probes.m_fClockMHz = 1000.0f;
    probes.m_qwMemoryBytes = 8ull << 30;
    probes.m_latency = [](std::uint64_t) { return 3.0f; };
    probes.m_bandwidth = [](std::uint64_t, int) { return 100.0f; };
    probes.m_onLatency = [&](std::uint64_t size) {
        // With L1 at 32 KB and L2 at 1024 KB, the 128 KB latency probe belongs to the L2 step; the
        // earlier 16 KB probe passes straight through.
        if (size == 128 * 1024) {
            inStepThree.Release();
            // Wait can time out, so it is repeated until Stop really has been pressed.
            while (!stopPressed.Wait(1000)) { }
        }
    };
    QString stepShownAtStop;
    QString buttonAtStop;
    bool visibleAfterStop = false;

    // Runs inside the window's event loop while the worker is held in step 3.
    std::function<void()> pressStop = [&] {
        // Polls instead of blocking, since a blocked event loop could not handle the worker's
        // notices. Until the step is reached, it tries again every 5 ms.
        if (!inStepThree.Wait(0)) {
            QTimer::singleShot(5, pressStop);
            return;
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<CSysBenchDlg*>(widget)) {
                QTest::mouseClick(dialog->StopButton(), Qt::LeftButton);
                // Runs whatever the click queued, so a window that closed too early would show up
                // in visibleAfterStop.
                QApplication::processEvents();
                stepShownAtStop = dialog->StepText()->text();
                buttonAtStop = dialog->StopButton()->text();
                visibleAfterStop = dialog->isVisible();
            }
        }
        // Released even if no dialog was found, or the worker would wait forever and the run would
        // not end.
        stopPressed.Release();
    };
    // Queued before the run starts, because the next call returns after the check is over.
    QTimer::singleShot(0, pressStop);
    RunSystemCheckWithWindow(check, probes);

    EXPECT_EQ(stepShownAtStop, QStringLiteral("L2 Cache"));
    EXPECT_EQ(buttonAtStop, QStringLiteral("Wait"));
    EXPECT_TRUE(visibleAfterStop);
    // Stop came during the L2 latency probe, yet the L2 bandwidth is still measured: the step
    // finishes whole, and the L3 and memory figures stay 0.
    EXPECT_EQ(probes.LatencySizes(), (std::vector<std::uint64_t> { 16 * 1024, 128 * 1024 }));
    EXPECT_EQ(check.figures.fL2Latency, 3.0f);
    EXPECT_EQ(check.figures.fL2Bandwidth, 100.0f);
    EXPECT_EQ(check.figures.fL3Latency, 0.0f);
    EXPECT_EQ(check.figures.fMemBandwidth, 0.0f);
    // The window must be gone by the time the run returns.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CSysBenchDlg*>(widget), nullptr);
}

} // namespace
} // namespace ravelin
