#pragma once
#include <QDialog>

#include "platform/qt/dialog_builder.h"

namespace ravelin {

// The timer-method choice shown when Shift is held at start-up.
class CTimerTypeDlg final : public QDialog {
    Q_OBJECT
public:
    enum : int { IDOK = 1, IDCANCEL = 2 };

    explicit CTimerTypeDlg(QWidget* owner);
    // Shows the dialog with m_nTimerType checked; IDOK (m_nTimerType then holds the checked
    // button's index, -1 for none) or IDCANCEL.
    int DoModal();
    // The two halves of the data exchange.
    void WriteMembersToControls();
    void ReadControlsToMembers();
    const CBuiltDialog& Built() const { return m_built; }

    int m_nTimerType = -1;

private:
    CBuiltDialog m_built;
};

} // namespace ravelin
