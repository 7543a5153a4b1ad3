#include "cli/cli_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/bench_app.h"
#include "text/strings.h"
#include "cli/cli_front_end.h"
#include "cli/cli_options.h"
#include "cli/compare_command.h"
#include "cli/console_user_interaction.h"
#include "cli/cpuid_dump_report.h"

namespace ravelin {

int CliMain(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::optional<int> compared = RunCompareCommand(arguments))
        return *compared;
    const CliParseResult parsed = ParseCliOptions(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "ravelin-cli: %s\nTry 'ravelin-cli --help'.\n", parsed.error.c_str());
        return 2;
    }
    const CliOptions& options = *parsed.options;
    if (options.bHelp) {
        std::fputs(CliUsage().c_str(), stdout);
        return 0;
    }
    if (options.bVersion) {
        PinThreadLocale();
        std::printf("%s ver. %s\n", LoadString(kStrAppName).c_str(), LoadString(kStrAppVersion).c_str());
        return 0;
    }

    if (options.cpuidDump)
        return PrintCpuidDumpReport(*options.cpuidDump);

    // A document that cannot be written is a bad option: found before anything is measured.
    if (options.json && *options.json != "-" && !std::ofstream(*options.json)) {
        std::fprintf(
            stderr, "ravelin-cli: --json: cannot write '%s' (%s)\n", options.json->c_str(), std::strerror(errno));
        return 2;
    }

    CConsoleUserInteraction user(options.timerMethod.has_value());
    // The library named on the command line decides; its failure is reported on its own.
    if (options.library)
        user.SuppressWarnings();
    CBenchApp app(BenchAppServices { user });
    CCliFrontEnd frontEnd(options, user);
    app.InitInstance(frontEnd);
    return frontEnd.ExitCode();
}

} // namespace ravelin
