#include "ui/gui_front_end.h"

#include <QApplication>

#include "platform/qt/dialog_builder.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/qt_user_interaction.h"
#include "text/strings.h"
#include "ui/bench_dlg.h"
#include "ui/sys_bench_run.h"
#include "ui/timer_type_dlg.h"

namespace ravelin {

void PrepareGuiApplication()
{
    QApplication::setWindowIcon(ProgramIcon());
    // Without a catalogue Qt speaks English, the program's other language.
    if (ProcessLanguage() == Language::Japanese)
        InstallQtTranslations(QStringLiteral("ja"));
}

std::optional<int> CGuiFrontEnd::AskTimerMethod(int calibratedMethod)
{
    CTimerTypeDlg dialog(nullptr);
    dialog.m_nTimerType = calibratedMethod;
    if (dialog.DoModal() != CTimerTypeDlg::IDOK)
        return std::nullopt;
    return dialog.m_nTimerType;
}

void CGuiFrontEnd::RunSystemCheck(CBenchApp& app)
{
    RunSystemCheckWithWindow(app.m_systemCheck);
}

void CGuiFrontEnd::RunMainWindow(CBenchApp& app)
{
    CBenchDlg dialog(app, nullptr);
    dialog.TakeReport(app.BuildSystemReport());
    // The file dialog of "Change" is owned by the main window from now on.
    m_user.SetOwner(&dialog);
    dialog.m_bUsePsy = 0;
    dialog.m_bLoopMode = 0;
    dialog.DoModal();
    m_user.SetOwner(nullptr);
}

} // namespace ravelin
