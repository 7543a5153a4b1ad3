#include "ui/gui_command_line.h"

#include <cstdio>
#include <string_view>

#include "text/strings.h"

namespace ravelin {

std::optional<int> AnswerGuiCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h") {
            std::fputs("Usage: ravelin [OPTIONS]\n"
                       "Describes this machine, then measures how many times faster than real time\n"
                       "an MP3 encoder library encodes, in a dialog window. Hold Shift while it\n"
                       "starts to choose the timer method. ravelin-cli does the same on a terminal.\n"
                       "\n"
                       "  -h, --help     show this text\n"
                       "  -V, --version  show the version\n"
                       "\n"
                       "Qt's own options, such as -platform or -style, are accepted as well.\n",
                stdout);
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

} // namespace ravelin
