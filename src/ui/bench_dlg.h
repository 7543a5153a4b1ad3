#pragma once
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_run_controller.h"
#include "bench/benchmark_runner.h"
#include "bench/run_settings.h"
#include "bench/test_condition.h"
#include "platform/qt/dialog_builder.h"
#include "platform/qt/qt_bench_notify.h"
#include "platform/semaphore.h"
#include "report/system_report.h"
#include "ui/bench_dlg_layout.h"
#include "ui/memory_chart_wnd.h"

class QMenu;
class QPushButton;

namespace ravelin {

class CBenchApp;
class CCaptionProgressCtrl;
class ISystemCheckProbes;

// The main window: system information, the test settings, the log, and the runs of "Test" and
// "Test ALL" on a worker thread.
class CBenchDlg final : public QDialog {
    Q_OBJECT
public:
    // Starts the worker of one run; the real one is StartBenchThread.
    using BenchStarter = ravelin::BenchStarter;

    enum : int { kSysCommandAbout = 16 };
    enum UiState : int { kIdle = 0, kTestRunning = 1, kTestAllRunning = 2, kStopPending = 3, kFinished = 4 };

    // Ends the process at once, when the worker is inside a library call that does not return
    // and the user closes the dialog; the real one is EndProgramNow.
    using ProgramEnd = std::function<void()>;
    static void EndProgramNow();

    explicit CBenchDlg(CBenchApp& app, QWidget* owner = nullptr, BenchStarter starter = StartBenchThread,
        ProgramEnd endProgram = EndProgramNow);
    ~CBenchDlg() override;

    // The initialisation of the shown dialog (members into controls, icon, first state); DoModal
    // calls it and then runs the dialog until it is closed.
    void InitDialog();
    int DoModal();

    // The two halves of the data exchange. Reading stops at the first control that fails its
    // check (only "Use CPU" can) after showing the validation message.
    void WriteMembersToControls();
    bool ReadControlsToMembers();

    void SetUiState(int state);
    // "Test" (bAll 0) and "Test ALL" (bAll 1); while a run is active, the stop request.
    void StartTest(int bAll);

    // The check box and the member of each unit, in the order of the units' table.
    struct UnitBox {
        std::uint32_t dwMask;
        int nControlId;
        int CBenchDlg::*pMember;
    };
    static const UnitBox kUnitBoxes[5];

    // The settings the members hold, and setting the members to some.
    RunSettings Settings() const;
    void TakeSettings(const RunSettings& settings);
    // A fresh report: its texts into the members and the report onto the end of the log, every
    // unit the library offers checked and every processor used.
    void TakeReport(const SystemReport& report);

    // What the controls show, exchanged by WriteMembersToControls and ReadControlsToMembers.
    std::uint32_t m_dwUnitStates = 0; // the units the library offers
    std::string m_strReport; // the last report
    std::string m_strDllVersion;
    int m_nCpuCount = 0;
    int m_b3DNow = 0;
    int m_bE3DNow = 0;
    int m_bMMX = 0;
    int m_bSSE = 0;
    int m_bSSE2 = 0;
    std::string m_strOS;
    std::string m_strUnits;
    int m_bUsePsy = 0;
    int m_nUseCpu = 0;
    std::string m_strLog;
    std::string m_strCpu;
    std::string m_strClock;
    int m_bLoopMode = 0;

    // A unit's check box was clicked: the couplings of the units are kept.
    void OnUnitChanged(std::uint32_t unit);
    void OnE3DNow();
    void On3DNow();
    void OnSSE2();
    void OnSSE();
    void OnLoopMode();
    void OnChange();
    void OnClear();
    void OnCopy();
    // Close, Escape and the close box: queue a close request (WM_CLOSE). Enter never closes.
    void PostClose();
    // Enter in "Use CPU": checks the number there and keeps it, or shows the validation message.
    void OnUseCpuEnter();
    void OnSysCommand(int command);
    // The context menu that stands in for the system menu's about entry (F1 opens it too); the
    // memory chart beside it.
    std::unique_ptr<QMenu> CreateContextMenu();
    // The hint shown over the dialog's background that the context menu is there; empty over
    // a control of its own.
    QString BackgroundToolTip(QPoint position) const;
    // The probes the memory chart measures with; the machine's own by default.
    void SetSweepProbes(ISystemCheckProbes& probes) { m_pSweepProbes = &probes; }
    // "Memory chart…": shows the chart window beside the dialog and sweeps, or brings an open one
    // to the front. While it sweeps, "Test" and "Test ALL" are disabled; while a test runs, it
    // does not measure.
    void OpenMemoryChart();
    // The chart window once opened (it stays, hidden when closed), else nullptr.
    CMemoryChartWnd* MemoryChart() const { return m_pMemoryChart; }

    const CBuiltDialog& Built() const { return m_built; }
    CCaptionProgressCtrl& Progress() const { return *m_pProgress; }
    const std::vector<TestCondition>& Conditions() const { return m_run.Conditions(); }
    const CSemaphore& StopSignal() const { return m_run.StopSignal(); }
    const CSemaphore& RunLock() const { return m_run.RunLock(); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnBenchNotify(CBenchNotifyEvent& notice);
    void OnRunFinished();
    void OnClose();
    void EndDialog();
    void AppendToLog(const std::string& text);
    void ScrollLogToEnd();
    // Reads "Use CPU" into m_nUseCpu, or shows the validation message and leaves it.
    bool ReadUseCpu();
    void ShowUseCpuMessage();
    // After a failed read the log member is older than the control; keep what the control shows.
    void KeepLogOfControl();
    void ConnectControls();
    // The buttons of a state; none of "Test" and "Test ALL" while the memory chart sweeps.
    void SetButtons(int state);
    void OnSweepRunningChanged();
    bool IsSweepRunning() const;
    QPushButton* Button(int id) const;
    void WaitForWorker();
    // Asks the worker to stop and watches whether it comes back from the library.
    void RequestStop();
    void CheckLibraryReturns();

    CBenchApp& m_app;
    CBuiltDialog m_built;
    // A child widget of the dialog, bound to control 1025; the widget tree owns it.
    CCaptionProgressCtrl* m_pProgress = nullptr;
    CQtBenchNotify m_notify;
    // After the notifier, which it sends the run's notices to.
    CBenchRunController m_run;
    ISystemCheckProbes* m_pSweepProbes;
    // A child window of the dialog; the widget tree owns it.
    QPointer<CMemoryChartWnd> m_pMemoryChart;
    // The last state the buttons were set for.
    int m_nUiState = kIdle;
    ProgramEnd m_endProgram;
    QTimer m_returnWatch;
    bool m_bLibraryNotReturning = false; // told so; Close now ends the program
    std::string m_strShownResultPart; // what the log already shows of the line being finished
};

} // namespace ravelin
