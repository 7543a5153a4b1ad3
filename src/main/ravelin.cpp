// The dialog program.
#include <QApplication>

#include <cstring>
#include <memory>

#include "app/bench_app.h"
#include "platform/console_charset.h"
#include "platform/crash_report.h"
#include "platform/qt/qt_user_interaction.h"
#include "text/crash_report_texts.h"
#include "text/strings.h"
#include "ui/gui_command_line.h"
#include "ui/gui_front_end.h"

int main(int argc, char** argv)
{
    ravelin::WriteConsoleInLocaleCharset();
    // A status means the command line has been dealt with in full, so the process ends before any
    // QApplication exists.
    if (const std::optional<int> status = ravelin::AnswerGuiCommandLine(argc, argv))
        return *status;
    ravelin::InstallCrashReport(
        "ravelin", ravelin::CrashNotice::LineAndMessageBox, ravelin::CrashReportTextsInProcessLanguage());
    // Declared outside the lambda so that it outlives the construction check; being declared
    // before user, app and frontEnd, it is also destroyed after them.
    std::unique_ptr<QApplication> application;
    ravelin::ConstructWithDisplayCheck([&] { application = std::make_unique<QApplication>(argc, argv); });
    ravelin::PrepareGuiApplication();
    ravelin::CQtUserInteraction user;
    // Started again by a copy of the program that an encoder library crashed, to say so.
    if (argc == 3 && std::strcmp(argv[1], ravelin::kCrashMessageArgument) == 0) {
        // argv[2] is the message to show. Returning here keeps this copy from building CBenchApp
        // and starting the normal dialog.
        ravelin::PinThreadLocale();
        user.ShowWarning(ravelin::LoadString(ravelin::kStrAppName), argv[2]);
        return 0;
    }
    ravelin::CBenchApp app(ravelin::BenchAppServices { user });
    ravelin::CGuiFrontEnd frontEnd(user);
    app.InitInstance(frontEnd);
    return 0;
}
