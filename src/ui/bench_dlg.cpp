/*
 * Shows the system report and the test settings, starts and stops runs, and turns the notices of a
 * run into log lines, progress and captions. The settings live in members: a handler reads the
 * controls into them, changes them and writes them back. StartTest hands the conditions to m_run,
 * and what the run reports comes back through event to OnBenchNotify. SetUiState sets what can be
 * used at each stage. A run is over only once this thread has handled its finished notice, so
 * closing and destruction must keep notices flowing while they wait.
 */
#include "ui/bench_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolTip>

#include <cstdlib>

#include "app/bench_app.h"
#include "bench/bench_run_controller.h"
#include "bench/test_conditions.h"
#include "bench/units.h"
#include "encoder/mpge_interface.h"
#include "measure/system_check_probes.h"
#include "platform/qt/up_down_control.h"
#include "text/strings.h"
#include "ui/about_dlg.h"
#include "ui/bench_dlg_layout.h"
#include "ui/bench_dlg_template.h"
#include "ui/caption_progress_ctrl.h"
#include "ui/memory_chart_wnd.h"

namespace ravelin {

namespace {

// WM_CLOSE: queued like any message, so that notices already posted are handled first.
class CCloseRequestEvent final : public QEvent {
public:
    static QEvent::Type EventType()
    {
        // The static keeps one registered number for the process; a fresh number on each call
        // would never match in event.
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    CCloseRequestEvent()
        : QEvent(EventType())
    {
    }
};

// The log keeps CR LF line breaks; the edit control holds one paragraph per line.
QString ToControlText(const std::string& text)
{
    QString converted = QString::fromStdString(text);
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return converted;
}

QString ToClipboardText(const std::string& text)
{
    // ToControlText turns CR LF pairs into one LF first, so what is left here are lone CRs:
    // "a\r\nb\rc" becomes three lines, not four.
    QString converted = ToControlText(text);
    converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return converted;
}

std::string FromControlText(const QString& text)
{
    // Expects LF alone, as the edit control returns it; a CR LF in the input would become CR CR
    // LF.
    QString converted = text;
    converted.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return converted.toStdString();
}

void SetFlag(QWidget* control, int flag)
{
    // qobject_cast gives null for a missing control as well as for one of another type, so both
    // are passed over.
    if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(flag != 0);
}

int ReadFlag(QWidget* control)
{
    auto* box = qobject_cast<QCheckBox*>(control);
    return box && box->isChecked() ? 1 : 0;
}

void SetEditText(QWidget* control, const std::string& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(QString::fromStdString(text));
        // Show the start of a long text, as an edit control does.
        edit->setCursorPosition(0);
        // A read-only field may be too narrow for its text and cannot be scrolled by typing.
        if (edit->isReadOnly())
            edit->setToolTip(edit->text());
    }
}

std::string ReadEditText(QWidget* control)
{
    auto* edit = qobject_cast<QLineEdit*>(control);
    return edit ? edit->text().toStdString() : std::string();
}

constexpr unsigned kCloseWaitMilliseconds = 300;

// A window opened from the dialog goes beside it, right or else left, narrowed to the room on
// the screen down to its minimum, so that the dialog's log stays in view.
void PlaceBeside(QWidget& window, const QWidget& owner)
{
    const QScreen* screen = owner.screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect beside = owner.frameGeometry();
    const int frameWidth = window.frameGeometry().width() - window.width();
    // Example: on a screen from 0 to 1919, with the dialog from 600 to 1299 and 10 pixels of
    // frame, there are 610 to the right and 590 to the left. A window 800 wide with a minimum of
    // 400 becomes 610 wide and starts at 1300.
    const int rightRoom = room.right() - beside.right() - frameWidth;
    const int leftRoom = beside.left() - room.left() - frameWidth;
    const int width = std::max(window.minimumWidth(), std::min(window.width(), std::max(rightRoom, leftRoom)));
    // Used when neither side holds even the minimum width: the window then sits at the right edge
    // of the screen and overlaps the dialog.
    int x = room.right() - width - frameWidth;
    if (rightRoom >= width)
        x = beside.right() + 1;
    else if (leftRoom >= width)
        x = beside.left() - width - frameWidth;
    // std::clamp needs its upper limit not below its lower one; the inner max sees to that when
    // the window is taller than the room.
    const int y
        = std::clamp(beside.top(), room.top(), std::max(room.top(), room.bottom() - window.frameGeometry().height()));
    window.resize(width, window.height());
    window.move(std::max(room.left(), x), y);
}

} // namespace

// Ties each unit's mask bit to its check box and its member. Reading, writing, enabling and
// packing the settings all loop over this table, so a unit missing here would be left out of all
// of them.
const CBenchDlg::UnitBox CBenchDlg::kUnitBoxes[5] = {
    { MPGE_UNIT_MMX, IDC_MMX, &CBenchDlg::m_bMMX },
    { MPGE_UNIT_SSE, IDC_SSE, &CBenchDlg::m_bSSE },
    { MPGE_UNIT_SSE2, IDC_SSE2, &CBenchDlg::m_bSSE2 },
    { MPGE_UNIT_3DNOW, IDC_3DNOW, &CBenchDlg::m_b3DNow },
    { MPGE_UNIT_E3DNOW, IDC_E3DNOW, &CBenchDlg::m_bE3DNow },
};

// _Exit runs no destructors, so the destructor's wait for the worker, which might never end here,
// is skipped.
void CBenchDlg::EndProgramNow()
{
    // The worker is inside the library: neither it nor the library can be ended in order.
    std::_Exit(1);
}

CBenchDlg::CBenchDlg(CBenchApp& app, QWidget* owner, BenchStarter starter, ProgramEnd endProgram)
    : QDialog(owner)
    , m_app(app)
    , m_notify(this)
    , m_run(app.m_encoderLib, m_notify, std::move(starter))
    , m_pSweepProbes(&SystemCheckProbes())
    , m_endProgram(std::move(endProgram))
{
    m_returnWatch.setInterval(500);
    connect(&m_returnWatch, &QTimer::timeout, this, &CBenchDlg::CheckLibraryReturns);
    PinThreadLocale();
    // The controls must exist before they are arranged and connected, because both steps look them
    // up in m_built.
    m_built.Build(*this, BenchDlgTemplate(ProcessLanguage()), MakeBenchDlgControl);
    ArrangeBenchDlgControls(m_built);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ConnectControls();
}

CBenchDlg::~CBenchDlg()
{
    // Must happen in this destructor: the members are still alive, and a delivered notice still
    // reaches CBenchDlg::event. Once the base class destructor runs, it would go to QDialog::event
    // instead.
    WaitForWorker();
}

void CBenchDlg::ConnectControls()
{
    // Clicks on boxes not listed below, such as IDC_MMX, start nothing; their state is picked up
    // by the next ReadControlsToMembers.
    const auto onClick = [this](int id, void (CBenchDlg::*handler)()) {
        if (auto* button = m_built.ControlAs<QAbstractButton>(id))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_E3DNOW, &CBenchDlg::OnE3DNow);
    onClick(IDC_3DNOW, &CBenchDlg::On3DNow);
    onClick(IDC_SSE2, &CBenchDlg::OnSSE2);
    onClick(IDC_SSE, &CBenchDlg::OnSSE);
    onClick(IDC_LOOP_MODE, &CBenchDlg::OnLoopMode);
    onClick(IDC_CHANGE, &CBenchDlg::OnChange);
    onClick(IDC_CLEAR, &CBenchDlg::OnClear);
    onClick(IDC_COPY, &CBenchDlg::OnCopy);
    onClick(IDC_CLOSE, &CBenchDlg::PostClose);
    if (auto* button = Button(IDC_TEST))
        connect(button, &QPushButton::clicked, this, [this] { StartTest(0); });
    if (auto* button = Button(IDC_TEST_ALL))
        connect(button, &QPushButton::clicked, this, [this] { StartTest(1); });
    if (auto* useCpu = m_built.ControlAs<QLineEdit>(IDC_USE_CPU))
        connect(useCpu, &QLineEdit::returnPressed, this, &CBenchDlg::OnUseCpuEnter);
}

QPushButton* CBenchDlg::Button(int id) const
{
    return m_built.ControlAs<QPushButton>(id);
}

// WriteMembersToControls comes first because it looks up m_pProgress, whose range SetUiState then
// sets.
void CBenchDlg::InitDialog()
{
    WriteMembersToControls();
    const QIcon icon = ProgramIcon();
    setWindowIcon(icon);
    SetUiState(kIdle);
}

int CBenchDlg::DoModal()
{
    InitDialog();
    return exec();
}

void CBenchDlg::WriteMembersToControls()
{
    m_pProgress = m_built.ControlAs<CCaptionProgressCtrl>(IDC_PROGRESS);
    SetEditText(m_built.Control(IDC_DLL_VERSION), m_strDllVersion);
    if (const std::string bound = m_app.BoundLibraryText(); !bound.empty())
        m_built.Control(IDC_DLL_VERSION)->setToolTip(QString::fromStdString(m_strDllVersion + "\n" + bound));
    for (const UnitBox& box : kUnitBoxes)
        SetFlag(m_built.Control(box.nControlId), this->*box.pMember);
    SetEditText(m_built.Control(IDC_OS), m_strOS);
    SetEditText(m_built.Control(IDC_UNITS), m_strUnits);
    SetFlag(m_built.Control(IDC_USE_PSY), m_bUsePsy);
    SetEditText(m_built.Control(IDC_USE_CPU), std::to_string(m_nUseCpu));
    // Replaces the whole log, so lines added by AppendToLog are lost unless m_strLog was refreshed
    // from the control before.
    if (auto* log = m_built.ControlAs<QPlainTextEdit>(IDC_LOG))
        log->setPlainText(ToControlText(m_strLog));
    SetEditText(m_built.Control(IDC_CPU), m_strCpu);
    SetEditText(m_built.Control(IDC_CLOCK), m_strClock);
    // The log then shows cache lines without figures; the tooltip says why.
    if (m_app.m_systemCheck.bStopped) {
        if (auto* clock = m_built.ControlAs<QLineEdit>(IDC_CLOCK))
            clock->setToolTip(
                clock->text() + QLatin1Char('\n') + QString::fromStdString(LoadString(kStrSystemCheckStopped)));
    }
    SetFlag(m_built.Control(IDC_LOOP_MODE), m_bLoopMode);
    // A system check that a failure ended says so under the report.
    if (!m_app.m_systemCheck.strFailure.empty())
        AppendToLog("\r\n" + m_app.m_systemCheck.strFailure);
    // A result notice without text adds nothing and only scrolls the log to its end, once the
    // event loop gets to it.
    m_notify.PostText(kNotifyResultLine, std::nullopt);
}

// Returns false when the CPU number is refused, with the members partly updated: the unit boxes
// are read by then, but the log, the CPU and clock texts and the loop mode are not. A caller that
// goes on after false must call KeepLogOfControl before it writes the members back.
bool CBenchDlg::ReadControlsToMembers()
{
    m_pProgress = m_built.ControlAs<CCaptionProgressCtrl>(IDC_PROGRESS);
    m_strDllVersion = ReadEditText(m_built.Control(IDC_DLL_VERSION));
    for (const UnitBox& box : kUnitBoxes)
        this->*box.pMember = ReadFlag(m_built.Control(box.nControlId));
    m_strOS = ReadEditText(m_built.Control(IDC_OS));
    m_strUnits = ReadEditText(m_built.Control(IDC_UNITS));
    m_bUsePsy = ReadFlag(m_built.Control(IDC_USE_PSY));

    if (!ReadUseCpu())
        return false;
    if (auto* log = m_built.ControlAs<QPlainTextEdit>(IDC_LOG))
        m_strLog = FromControlText(log->toPlainText());
    m_strCpu = ReadEditText(m_built.Control(IDC_CPU));
    m_strClock = ReadEditText(m_built.Control(IDC_CLOCK));
    m_bLoopMode = ReadFlag(m_built.Control(IDC_LOOP_MODE));
    return true;
}

// With four CPUs, " 3 " is taken as 3, while "5", "0" and "x" bring up the message and select the
// field for retyping. A refused entry leaves m_nUseCpu at its last valid value.
bool CBenchDlg::ReadUseCpu()
{
    auto* useCpu = m_built.ControlAs<QLineEdit>(IDC_USE_CPU);
    bool isNumber = false;
    const int value = useCpu ? useCpu->text().trimmed().toInt(&isNumber) : 0;
    if (!isNumber || value < 1 || value > m_nCpuCount) {
        ShowUseCpuMessage();
        if (useCpu) {
            useCpu->setFocus();
            useCpu->selectAll();
        }
        return false;
    }
    m_nUseCpu = value;
    return true;
}

void CBenchDlg::OnUseCpuEnter()
{
    ReadUseCpu();
}

void CBenchDlg::ShowUseCpuMessage()
{
    const std::string text = FormatString(kStrIntegerRange, 1, m_nCpuCount);
    m_app.m_services.user.ShowWarning(LoadString(kStrAppName), text);
}

void CBenchDlg::KeepLogOfControl()
{
    if (auto* log = m_built.ControlAs<QPlainTextEdit>(IDC_LOG))
        m_strLog = FromControlText(log->toPlainText());
}

// Only kIdle sets up the unit boxes, the CPU field and the progress range again, so it must follow
// a change of library or report. kFinished leaves the settings as they are and shows full
// progress.
void CBenchDlg::SetUiState(int state)
{
    if (state == kIdle) {
        for (const UnitBox& box : kUnitBoxes) {
            if (QWidget* control = m_built.Control(box.nControlId))
                control->setEnabled((m_dwUnitStates & box.dwMask) != 0);
        }
        auto* upDown = m_built.ControlAs<CUpDownControl>(IDC_USE_CPU_SPIN);
        if (upDown)
            upDown->SetRange(1, m_nCpuCount & 0xFFFF);
        const bool bSeveralCpus = m_nCpuCount > 1;
        if (QWidget* edit = m_built.Control(IDC_USE_CPU))
            edit->setEnabled(bSeveralCpus);
        if (upDown)
            upDown->setEnabled(bSeveralCpus);
        setWindowTitle(QString::fromStdString(LoadString(kStrAppName) + " ver. " + LoadString(kStrAppVersion)));
        if (m_pProgress)
            m_pProgress->setRange(0, 1000);
        // The range is set before this notice is handled, because OnBenchNotify clamps the
        // position to it.
        m_notify.PostValue(kNotifyProgress, 0);
        m_notify.PostText(kNotifyCaption, std::nullopt);
    } else if (state == kFinished) {
        m_notify.PostValue(kNotifyProgress, 1000);
        m_notify.PostText(kNotifyCaption, std::nullopt);
    }

    m_nUiState = state;
    SetButtons(state);
    // A sweep beside a test would measure the encoder's memory traffic, and the test the sweep's.
    if (m_pMemoryChart)
        m_pMemoryChart->SetMeasuringAllowed(state == kIdle || state == kFinished);
}

void CBenchDlg::SetButtons(int state)
{
    // Without a bound library no test can be started from the idle state.
    const bool bLibraryBound = m_app.m_encoderLib.m_hModule != nullptr;
    QPushButton* testAll = Button(IDC_TEST_ALL);
    QPushButton* test = Button(IDC_TEST);
    QPushButton* change = Button(IDC_CHANGE);
    QPushButton* clear = Button(IDC_CLEAR);
    if (!testAll || !test || !change || !clear)
        return;
    const QString testCaption = QString::fromStdString(LoadString(m_bLoopMode ? kStrLoopTest : kStrTest));
    const QString testAllCaption = QString::fromStdString(LoadString(kStrTestAll));
    const QString stopCaption = QString::fromStdString(LoadString(kStrStop));
    const QString waitCaption = QString::fromStdString(LoadString(kStrWait));
    switch (state) {
    case kIdle:
    case kFinished:
        // Testing everything is not offered in loop mode.
        testAll->setEnabled((state == kFinished || bLibraryBound) && m_bLoopMode == 0);
        testAll->setText(testAllCaption);
        test->setEnabled(state == kFinished || bLibraryBound);
        test->setText(testCaption);
        change->setEnabled(true);
        clear->setEnabled(true);
        break;
    case kTestRunning:
        testAll->setEnabled(false);
        test->setText(stopCaption);
        change->setEnabled(false);
        clear->setEnabled(false);
        break;
    case kTestAllRunning:
        testAll->setText(stopCaption);
        test->setEnabled(false);
        change->setEnabled(false);
        clear->setEnabled(false);
        break;
    case kStopPending:
        // The running states disable the other start button, so the one still enabled is the one
        // that reads as stop; only that one changes to the waiting text.
        if (testAll->isEnabled())
            testAll->setText(waitCaption);
        if (test->isEnabled())
            test->setText(waitCaption);
        break;
    default:
        break;
    }
    // Comes after the switch so that a running sweep overrides what the state has just enabled.
    if (IsSweepRunning()) {
        testAll->setEnabled(false);
        test->setEnabled(false);
    }
}

bool CBenchDlg::IsSweepRunning() const
{
    return m_pMemoryChart && m_pMemoryChart->IsSweepRunning();
}

void CBenchDlg::OnSweepRunningChanged()
{
    // A sweep only starts and ends while no test runs.
    if (!m_run.IsRunActive())
        SetButtons(m_nUiState);
}

void CBenchDlg::OpenMemoryChart()
{
    if (m_run.IsRunActive())
        return;
    // The window is created and placed once, so opening it again leaves it where the user moved
    // it.
    if (!m_pMemoryChart) {
        m_pMemoryChart = CreateMemoryChart(m_app.m_systemCheck, *m_pSweepProbes, this);
        connect(m_pMemoryChart, &CMemoryChartWnd::SweepRunningChanged, this, &CBenchDlg::OnSweepRunningChanged);
        PlaceBeside(*m_pMemoryChart, *this);
    }
    // Measuring is allowed before the sweep is asked for below.
    m_pMemoryChart->SetMeasuringAllowed(true);
    // Reopened after it was closed: a fresh sweep, as the first opening gives.
    if (!m_pMemoryChart->isVisible()) {
        m_pMemoryChart->show();
        m_pMemoryChart->OnMeasureAgain();
    }
    m_pMemoryChart->raise();
    m_pMemoryChart->activateWindow();
}

// Serves both start buttons, which also stop: while a run is active TryBegin fails, and the click
// counts as a request to stop. The sweep test looks at IsRunActive first so that it holds back
// only a new start, never a stop.
void CBenchDlg::StartTest(int bAll)
{
    if (!m_run.IsRunActive() && IsSweepRunning())
        return;
    if (!m_run.TryBegin()) {
        SetUiState(kStopPending);
        RequestStop();
        return;
    }
    if (!ReadControlsToMembers()) {
        // TryBegin has already claimed the run, so leaving without Cancel would make the next
        // click look like a stop.
        m_run.Cancel();
        return;
    }
    // A full test takes its conditions from the units and CPUs found, not from the boxes; a single
    // test uses the settings just read.
    std::vector<TestCondition> conditions = bAll ? AllConditions(m_dwUnitStates, m_nCpuCount)
                                                 : std::vector<TestCondition> { CurrentSettingsCondition(Settings()) };
    // The buttons change before the run starts, so they already offer the stop when its first
    // notices arrive.
    SetUiState(bAll ? kTestAllRunning : kTestRunning);
    m_run.Start(std::move(conditions));
}

// Packs the 0 or 1 members into one mask, the form in which the coupling rules and the test
// conditions take them; TakeSettings unpacks it again.
RunSettings CBenchDlg::Settings() const
{
    RunSettings settings;
    for (const UnitBox& box : kUnitBoxes)
        if (this->*box.pMember)
            settings.dwUnits |= box.dwMask;
    settings.bUsePsy = m_bUsePsy;
    settings.nUseCpu = m_nUseCpu;
    settings.bLoopMode = m_bLoopMode;
    return settings;
}

void CBenchDlg::TakeSettings(const RunSettings& settings)
{
    for (const UnitBox& box : kUnitBoxes)
        this->*box.pMember = (settings.dwUnits & box.dwMask) ? 1 : 0;
    m_bUsePsy = settings.bUsePsy;
    m_nUseCpu = settings.nUseCpu;
    m_bLoopMode = settings.bLoopMode;
}

// Changes members only, so callers follow with WriteMembersToControls to show the result. The
// report is added to the log and also kept by itself in m_strReport, which OnClear needs.
void CBenchDlg::TakeReport(const SystemReport& report)
{
    m_strReport = report.strText;
    m_strLog += report.strText;
    m_strOS = report.strOS;
    m_strCpu = report.strCpu;
    m_strClock = report.strClock;
    m_nCpuCount = report.nCpuCount;
    m_strUnits = report.strUnits;
    m_strDllVersion = report.strDllVersion;
    m_dwUnitStates = report.library.dwUnitStates;
    // Starts from the current settings, so what ChooseAllOffered leaves alone keeps its value.
    RunSettings settings = Settings();
    ChooseAllOffered(settings, report);
    TakeSettings(settings);
}

// The clicked box has already changed when this runs, so the mask holds its new state and unit
// tells the coupling rules which box the user meant. This works even if the CPU number is refused,
// because the unit boxes are read before it; writing back then restores the last valid number.
void CBenchDlg::OnUnitChanged(std::uint32_t unit)
{
    const bool bRead = ReadControlsToMembers();
    RunSettings settings = Settings();
    settings.dwUnits = ApplyUnitCouplings(settings.dwUnits, unit);
    TakeSettings(settings);
    if (!bRead)
        KeepLogOfControl();
    WriteMembersToControls();
}

void CBenchDlg::OnE3DNow()
{
    OnUnitChanged(MPGE_UNIT_E3DNOW);
}

void CBenchDlg::On3DNow()
{
    OnUnitChanged(MPGE_UNIT_3DNOW);
}

void CBenchDlg::OnSSE2()
{
    OnUnitChanged(MPGE_UNIT_SSE2);
}

void CBenchDlg::OnSSE()
{
    OnUnitChanged(MPGE_UNIT_SSE);
}

void CBenchDlg::OnLoopMode()
{
    const bool bRead = ReadControlsToMembers();
    // Applies the new test caption and the state of the test-all button. During a run they stay as
    // they are, since the buttons then serve to stop it.
    if (m_run.IsIdle())
        SetUiState(kIdle);
    // The loop mode was not read; show the setting the buttons now follow.
    if (!bRead) {
        KeepLogOfControl();
        WriteMembersToControls();
    }
}

void CBenchDlg::OnChange()
{
    // Not during a run, when the worker may be inside the library that is about to be replaced.
    if (!m_run.IsIdle())
        return;
    if (!ReadControlsToMembers())
        return;
    // Separates the old log from the report that TakeReport adds to its end.
    m_strLog += "\r\n\r\n";
    m_app.ChangeEncoderLibrary(RefusalNotice::Show);
    TakeReport(m_app.BuildSystemReport());
    // Follows TakeReport because it enables boxes by the new unit states and CPU count.
    SetUiState(kIdle);
    WriteMembersToControls();
}

void CBenchDlg::OnClear()
{
    if (!m_run.IsIdle())
        return;
    if (!ReadControlsToMembers())
        return;
    TakeReport(m_app.BuildSystemReport());
    SetUiState(kIdle);
    // TakeReport has just added the new report to the old log; this assignment drops everything
    // but the report.
    m_strLog = m_strReport;
    WriteMembersToControls();
}

void CBenchDlg::OnCopy()
{
    // Also brings m_strLog up to date, since lines added during a run are so far only in the
    // control.
    if (!ReadControlsToMembers())
        return;
    // The log keeps the CR LF breaks of its lines; Linux programs expect LF alone.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(ToClipboardText(m_strLog + "\r\n"));
}

void CBenchDlg::PostClose()
{
    // postEvent takes ownership of the event and deletes it after delivery, so it must be on the
    // heap.
    QCoreApplication::postEvent(this, new CCloseRequestEvent());
}

void CBenchDlg::RequestStop()
{
    m_run.RequestStop();
    // The watch runs only while a stop is awaited. Repeated requests do not restart it, and after
    // the warning it stays off, so the user is told once.
    if (m_run.IsRunActive() && !m_returnWatch.isActive() && !m_bLibraryNotReturning)
        m_returnWatch.start();
}

void CBenchDlg::CheckLibraryReturns()
{
    if (!m_run.IsLibraryNotReturning())
        return;
    // Stopped before the warning, because a message box that runs an event loop would let the
    // timer fire again and open a second one.
    m_returnWatch.stop();
    m_app.m_services.user.ShowWarning(LoadString(kStrAppName), LoadString(kStrLibraryNotReturningDialog));
    // From now on Close ends the program, also a Close that is waiting for the run already.
    m_bLibraryNotReturning = true;
}

// An idle dialog ends at once, and one whose library was reported as not returning ends the
// program. Otherwise the run is asked to stop, and the close request goes back into the queue
// after each failed wait, so this method is entered again until the run is over. Each pass blocks
// the window for at most 300 milliseconds.
void CBenchDlg::OnClose()
{
    if (m_run.IsIdle()) {
        EndDialog();
        return;
    }
    if (m_bLibraryNotReturning && m_run.IsRunActive()) {
        m_endProgram();
        return;
    }
    SetUiState(kStopPending);
    RequestStop();
    // The lock comes back only when this thread handles the finished notice, so a failed wait
    // hands the queue back to let the worker's last messages through.
    if (m_run.WaitIdle(kCloseWaitMilliseconds)) {
        EndDialog();
        return;
    }
    PostClose();
}

void CBenchDlg::EndDialog()
{
    done(QDialog::Rejected);
}

void CBenchDlg::OnSysCommand(int command)
{
    // Drops the low four bits, which Windows reserves in system commands: 0x13 compares as 0x10.
    // The about command must therefore have those bits clear to match.
    if ((command & ~0xF) == kSysCommandAbout) {
        CAboutDlg about(this);
        about.DoModal();
    }
}

std::unique_ptr<QMenu> CBenchDlg::CreateContextMenu()
{
    // The menu has both a parent and an owning pointer. That is no double delete: a QObject
    // destroyed before its parent removes itself from the parent's children.
    auto menu = std::make_unique<QMenu>(this);
    // A pop-up menu takes the application's font, not its owner's.
    menu->setFont(font());
    const std::string aboutText = LoadString(kStrAboutMenu);
    if (!aboutText.empty()) {
        QAction* about = menu->addAction(QString::fromStdString(aboutText));
        // Shown beside the entry; the dialog itself handles the key.
        about->setShortcut(QKeySequence(Qt::Key_F1));
        connect(about, &QAction::triggered, this, [this] { OnSysCommand(kSysCommandAbout); });
    }
    // A sweep during a run would measure the encoder's traffic as well.
    QAction* chart = menu->addAction(QString::fromStdString(LoadString(kStrMemoryChartMenu)));
    chart->setEnabled(!m_run.IsRunActive());
    connect(chart, &QAction::triggered, this, &CBenchDlg::OpenMemoryChart);
    return menu;
}

QString CBenchDlg::BackgroundToolTip(QPoint position) const
{
    // Only where a right click reaches the dialog itself: its background, group frames, labels.
    QWidget* under = childAt(position);
    if (under && !qobject_cast<QGroupBox*>(under) && !qobject_cast<QLabel*>(under))
        return QString();
    return QString::fromStdString(LoadString(kStrBackgroundHint));
}

void CBenchDlg::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu = CreateContextMenu();
    if (!menu->isEmpty())
        menu->exec(event->globalPos());
    event->accept();
}

void CBenchDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter would otherwise end the program and lose the log; in "Use CPU" it has
        // already checked the number.
        event->accept();
        return;
    case Qt::Key_Escape:
        // QDialog would reject the dialog on Escape; going through the close request stops a
        // running test first.
        PostClose();
        event->accept();
        return;
    case Qt::Key_F1:
        OnSysCommand(kSysCommandAbout);
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CBenchDlg::closeEvent(QCloseEvent* event)
{
    // The window stays until OnClose decides; it ends the dialog itself.
    event->ignore();
    OnClose();
}

// Qt delivers posted events in the thread of their receiver, so the handlers below may touch
// controls even when the worker posted the notice.
bool CBenchDlg::event(QEvent* event)
{
    if (CBenchNotifyEvent* notice = CBenchNotifyEvent::From(event)) {
        OnBenchNotify(*notice);
        return true;
    }
    if (event->type() == CCloseRequestEvent::EventType()) {
        OnClose();
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = BackgroundToolTip(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QDialog::event(event);
}

void CBenchDlg::OnBenchNotify(CBenchNotifyEvent& notice)
{
    m_run.OnNotice();
    switch (notice.Code()) {
    case kNotifyRunFinished:
        // A run that ended by a failure says so where its lines are.
        if (const std::optional<std::string> failure = notice.TakeText(); failure && !failure->empty()) {
            AppendToLog("\r\n" + *failure);
            ScrollLogToEnd();
        }
        OnRunFinished();
        break;
    case kNotifyMeasuredLine:
        if (std::optional<std::string> text = notice.TakeText()) {
            // A measured line shows part of a result early. The part is remembered so that the
            // result line that follows appends only what RestOfResultLine returns for the two
            // texts.
            m_strShownResultPart = std::move(*text);
            AppendToLog(m_strShownResultPart);
            ScrollLogToEnd();
        }
        break;
    case kNotifyResultLine: {
        const std::optional<std::string> text = notice.TakeText();
        if (text)
            AppendToLog(RestOfResultLine(m_strShownResultPart, *text));
        ScrollLogToEnd();
        break;
    }
    case kNotifyProgress:
        if (m_pProgress) {
            const int position = static_cast<int>(notice.Value());
            // Held to the range that SetUiState gave the control, so 1003 would show as 1000.
            m_pProgress->setValue(std::clamp(position, m_pProgress->minimum(), m_pProgress->maximum()));
        }
        break;
    case kNotifyCaption:
        if (m_pProgress)
            m_pProgress->SetCaption(notice.TakeText().value_or(std::string()));
        break;
    default:
        break;
    }
}

void CBenchDlg::OnRunFinished()
{
    raise();
    activateWindow();
    QApplication::beep();
    SetUiState(kFinished);
    m_returnWatch.stop();
    m_bLibraryNotReturning = false;
    // Comes last: until the controller is told, the run is not over, so no new test can begin
    // while the state is being reset.
    m_run.OnRunFinished();
}

// Changes the control alone; m_strLog catches up at the next ReadControlsToMembers or
// KeepLogOfControl. The cursor is a separate one on the document, so the user's selection in the
// log stays.
void CBenchDlg::AppendToLog(const std::string& text)
{
    auto* log = m_built.ControlAs<QPlainTextEdit>(IDC_LOG);
    if (!log)
        return;
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToControlText(text));
}

void CBenchDlg::ScrollLogToEnd()
{
    if (auto* log = m_built.ControlAs<QPlainTextEdit>(IDC_LOG))
        log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void CBenchDlg::WaitForWorker()
{
    // Destroyed during a run: ask for a stop and deliver the worker's notices here until its
    // finished notice, sleeping while none is posted, so that a worker waiting on a sent line is
    // never left blocked.
    if (!m_run.IsRunActive())
        return;
    m_run.RequestStop();
    for (;;) {
        // Read before delivering, so that no post is missed: if the count is 7 and the worker
        // posts once more after the delivery, waiting for a post after 7 returns at once. Read
        // afterwards, the count would include that notice and the wait could last forever.
        const std::uint64_t posted = m_notify.PostedCount();
        // Delivers only bench notices, so a queued close request is not acted on during
        // destruction. The finished notice ends the loop, as OnRunFinished passes it to m_run.
        QCoreApplication::sendPostedEvents(this, CBenchNotifyEvent::EventType());
        if (!m_run.IsRunActive())
            return;
        m_notify.WaitForPostAfter(posted);
    }
}

} // namespace ravelin
