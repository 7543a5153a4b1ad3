#include "ui/gui_command_line.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/strings.h"

namespace ravelin {

std::optional<int> AnswerGuiCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h") {
            std::fputs(LoadString(kStrGuiHelp).c_str(), stdout);
            return 0;
        }
        if (argument == "--version" || argument == "-V") {
            PinThreadLocale();
            std::printf("%s ver. %s\n", LoadString(kStrAppName).c_str(), LoadString(kStrAppVersion).c_str());
            return 0;
        }
    }
    return std::nullopt;
}

namespace {

// What Qt said while the application was being constructed, held back until it is known
// whether a display could be had.
std::vector<std::pair<QtMsgType, std::string>> s_heldMessages;

void HoldMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Qt's fatal message for a platform plugin that could not be set up: no display to use.
    if (type == QtFatalMsg) {
        PinThreadLocale();
        std::fprintf(stderr, "%s\n", LoadString(kStrNoDisplay).c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    s_heldMessages.emplace_back(type, message.toStdString());
}

} // namespace

void ConstructWithDisplayCheck(const std::function<void()>& construct)
{
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    construct();
    qInstallMessageHandler(previous);
    for (const auto& [type, text] : s_heldMessages) {
        const QMessageLogContext context;
        if (previous)
            previous(type, context, QString::fromStdString(text));
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    }
    s_heldMessages.clear();
}

} // namespace ravelin
