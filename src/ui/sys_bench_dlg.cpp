/*
 * Shows the progress of a running check and turns a user's wish to leave into a stop request.
 * Stop, Enter and Escape queue a close that ends in closeEvent, which sets m_bStopRequested and
 * refuses to close. The window goes away only when event() receives the kSysCheckClose notice;
 * other notices update the bar, caption and step text.
 */
#include "ui/sys_bench_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "measure/system_check.h"
#include "platform/qt/qt_bench_notify.h"
#include "text/strings.h"
#include "ui/caption_progress_ctrl.h"
#include "ui/sys_bench_template.h"

namespace ravelin {

CSysBenchDlg::CSysBenchDlg(QWidget* owner)
    : QDialog(owner)
{
    PinThreadLocale();
    m_built.Build(
        *this, SysBenchTemplate(ProcessLanguage()), [](const ControlTemplate& control, QWidget* parent) -> QWidget* {
            if (control.kind == ControlKind::ProgressBar)
                return new CCaptionProgressCtrl(parent);
            return nullptr;
        });
    m_pProgress = m_built.ControlAs<CCaptionProgressCtrl>(IDC_SYS_BENCH_PROGRESS);
    connect(StopButton(), &QPushButton::clicked, this, &CSysBenchDlg::PostClose);

    m_pProgress->setRange(0, 1000);
    m_pProgress->setValue(0);
    m_pProgress->SetCaption(QString());
    if (QLabel* step = StepText())
        step->clear();
    show();
}

QLabel* CSysBenchDlg::StepText() const
{
    return m_built.ControlAs<QLabel>(IDC_SYS_BENCH_STEP);
}

QPushButton* CSysBenchDlg::StopButton() const
{
    return m_built.ControlAs<QPushButton>(IDC_SYS_BENCH_STOP);
}

void CSysBenchDlg::accept()
{
    // QDialog::accept is not called, since it would hide the window at once.
    PostClose();
}

void CSysBenchDlg::reject()
{
    PostClose();
}

void CSysBenchDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter is the OK action even though the template has no default button.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // Keypad Enter carries KeypadModifier, hence the two modifier states; Ctrl+Enter falls
        // through to QDialog.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void CSysBenchDlg::PostClose()
{
    // Queued, so the close runs from the event loop after the current click or key handler has
    // returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CSysBenchDlg::closeEvent(QCloseEvent* event)
{
    StopButton()->setText(QString::fromStdString(LoadString(kStrWait)));
    m_bStopRequested.store(1);
    event->ignore();
}

bool CSysBenchDlg::event(QEvent* event)
{
    CBenchNotifyEvent* notice = CBenchNotifyEvent::From(event);
    if (!notice)
        return QDialog::event(event);
    switch (notice->Code()) {
    case kSysCheckClose:
        // Hides directly because closeEvent would refuse close(). Deletion is deferred as this
        // object is still handling the event, so it must live on the heap.
        hide();
        deleteLater();
        break;
    case kSysCheckPosition:
        // The range is 0 to 1000, so 250 fills a quarter of the bar.
        m_pProgress->setValue(static_cast<int>(notice->Value()));
        break;
    case kSysCheckCaption:
        m_pProgress->SetCaption(notice->TakeText().value_or(std::string()));
        break;
    case kSysCheckStepName:
        if (QLabel* step = StepText())
            step->setText(QString::fromStdString(notice->TakeText().value_or(std::string())));
        break;
    default:
        break;
    }
    return true;
}

} // namespace ravelin
