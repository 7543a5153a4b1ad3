#include "ui/gui_front_end.h"

#include "platform/qt/qt_user_interaction.h"
#include "ui/timer_type_dlg.h"

namespace ravelin {

std::optional<int> CGuiFrontEnd::AskTimerMethod(int calibratedMethod)
{
    CTimerTypeDlg dialog(nullptr);
    dialog.m_nTimerType = calibratedMethod;
    if (dialog.DoModal() != CTimerTypeDlg::IDOK)
        return std::nullopt;
    return dialog.m_nTimerType;
}

void CGuiFrontEnd::RunSystemCheck(CBenchApp&)
{
}

void CGuiFrontEnd::RunMainWindow(CBenchApp&)
{
}

}  // namespace ravelin
