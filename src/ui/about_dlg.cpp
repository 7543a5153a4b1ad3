/*
 * Builds the about box from the template for the process language and connects its OK button in
 * the constructor. The texts come from the string table and replace the template's label texts
 * only when the box is run.
 */
#include "ui/about_dlg.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "text/strings.h"
#include "ui/about_dlg_template.h"

namespace ravelin {

CAboutDlg::CAboutDlg(QWidget* owner)
    : QDialog(owner)
{
    PinThreadLocale();
    m_built.Build(*this, AboutDlgTemplate(ProcessLanguage()));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIcon());
    // Control 1 is the OK button in both templates; the connection is skipped if the lookup gives
    // null.
    if (auto* ok = m_built.ControlAs<QPushButton>(1))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CAboutDlg::InitDialog()
{
    if (auto* version = m_built.ControlAs<QLabel>(IDC_ABOUT_VERSION))
        version->setText(QString::fromStdString(LoadString(kStrAppName) + " Version " + LoadString(kStrAppVersion)));
    if (auto* author = m_built.ControlAs<QLabel>(IDC_ABOUT_AUTHOR))
        author->setText(QString::fromStdString(LoadString(kStrAuthor) + " " + LoadString(kStrCopyright)));
}

int CAboutDlg::DoModal()
{
    InitDialog();
    return exec();
}

} // namespace ravelin
