// The dialog program.
#include <QApplication>

#include "app/bench_app.h"
#include "platform/qt/qt_user_interaction.h"
#include "ui/gui_front_end.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ravelin::PrepareGuiApplication();
    ravelin::CQtUserInteraction user;
    ravelin::CBenchApp app(ravelin::BenchAppServices { user });
    ravelin::CGuiFrontEnd frontEnd(user);
    app.InitInstance(frontEnd);
    return 0;
}
