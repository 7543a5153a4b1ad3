#include "cli/cli_main.h"

#include <cstdio>

#include "app/bench_app.h"
#include "text/strings.h"
#include "cli/cli_front_end.h"
#include "cli/cli_options.h"
#include "cli/console_user_interaction.h"
#include "cli/cpuid_dump_report.h"

namespace ravelin {

int CliMain(int argc, char** argv)
{
    const CliParseResult parsed = ParseCliOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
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
