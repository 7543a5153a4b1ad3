/*
 * Lets the user pick one timer method in a modal dialog. The constructor builds the controls, and
 * DoModal copies m_nTimerType to the radio buttons, runs the dialog and copies the choice back on
 * OK.
 */
#include "ui/timer_type_dlg.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>

#include "text/strings.h"
#include "ui/timer_type_template.h"

namespace ravelin {

CTimerTypeDlg::CTimerTypeDlg(QWidget* owner)
    : QDialog(owner)
{
    PinThreadLocale();
    m_built.Build(*this, TimerTypeTemplate(ProcessLanguage()));
    // The template's 91 units leave the window manager no room for the title.
    m_built.WidenToFitTitle(*this);
    connect(m_built.ControlAs<QPushButton>(1), &QPushButton::clicked, this, &QDialog::accept);
    connect(m_built.ControlAs<QPushButton>(2), &QPushButton::clicked, this, &QDialog::reject);
}

void CTimerTypeDlg::WriteMembersToControls()
{
    QButtonGroup* group = m_built.ControlAs<QRadioButton>(IDC_TIMER_METHOD_FIRST)->group();
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while the states are set. A value matching no button then clears them all.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(group->id(button) == m_nTimerType);
    group->setExclusive(true);
}

void CTimerTypeDlg::ReadControlsToMembers()
{
    QButtonGroup* group = m_built.ControlAs<QRadioButton>(IDC_TIMER_METHOD_FIRST)->group();
    m_nTimerType = group->checkedId();
}

int CTimerTypeDlg::DoModal()
{
    WriteMembersToControls();
    // A cancelled dialog leaves m_nTimerType at its old value.
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    ReadControlsToMembers();
    return IDOK;
}

} // namespace ravelin
