// The dialog program.
#include <QApplication>
#include <QIcon>

#include "app/bench_app.h"
#include "platform/qt/dialog_builder.h"
#include "platform/qt/qt_user_interaction.h"
#include "ui/gui_command_line.h"
#include "ui/gui_front_end.h"

int main(int argc, char** argv)
{
    if (const std::optional<int> status = ravelin::AnswerGuiCommandLine(argc, argv))
        return *status;
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ravelin::ProgramIcon());
    ravelin::CQtUserInteraction user;
    ravelin::CBenchApp app(ravelin::BenchAppServices { user });
    ravelin::CGuiFrontEnd frontEnd(user);
    app.InitInstance(frontEnd);
    return 0;
}
