#pragma once
#include <QDialog>

#include "platform/qt/dialog_builder.h"

namespace ravelin {

// The about box: program name and version, and the author line.
class CAboutDlg final : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* owner);
    // Fills the two labels; DoModal calls it before showing the box.
    void InitDialog();
    int DoModal();
    const CBuiltDialog& Built() const { return m_built; }

private:
    CBuiltDialog m_built;
};

} // namespace ravelin
