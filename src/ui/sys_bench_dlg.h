#pragma once
#include <QDialog>
#include <atomic>

#include "platform/qt/dialog_builder.h"

class QLabel;
class QPushButton;

namespace ravelin {

class CCaptionProgressCtrl;

// The small window that shows the running step of the system check and offers Stop. It shows
// itself when constructed and deletes itself when told to close (code 1), so create it with new.
// Stop, Enter, Escape and the close box only request a stop; the window stays until the
// measuring side, having finished its step, sends code 1.
class CSysBenchDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CSysBenchDlg(QWidget* owner = nullptr);

    // Read by the measuring thread between steps.
    int IsStopRequested() const { return m_bStopRequested.load(); }

    CCaptionProgressCtrl* Progress() const { return m_pProgress; }
    QLabel* StepText() const;
    QPushButton* StopButton() const;
    const CBuiltDialog& Built() const { return m_built; }

public slots:
    // The OK and Cancel actions (Enter and Escape) ask for a stop instead of ending the dialog.
    void accept() override;
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PostClose();

    std::atomic<int> m_bStopRequested { 0 };
    CBuiltDialog m_built;
    CCaptionProgressCtrl* m_pProgress = nullptr;
};

} // namespace ravelin
