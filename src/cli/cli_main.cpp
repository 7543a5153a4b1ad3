#include "cli/cli_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/bench_app.h"
#include "cli/cli_front_end.h"
#include "cli/cli_options.h"
#include "cli/compare_command.h"
#include "cli/console_user_interaction.h"
#include "cli/cpuid_dump_report.h"
#include "cli/memory_sweep_console.h"
#include "platform/console.h"
#include "platform/crash_report.h"
#include "platform/environment_facts.h"
#include "platform/replaced_file.h"
#include "text/strings.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

// The log is what the program exists to produce: losing it is a failure of its own.
int Ended(int exitCode)
{
    return FlushLogOutput() ? exitCode : kExitLogNotWritten;
}

} // namespace

int CliMain(int argc, char** argv)
{
    InstallCrashReport("ravelin-cli", CrashNotice::Line);
    IgnoreBrokenPipes();
    InstallTerminationHandler();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::optional<int> compared = RunCompareCommand(arguments))
        return Ended(*compared);
    const CliParseResult parsed = ParseCliOptions(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "ravelin-cli: %s\nTry 'ravelin-cli --help'.\n", parsed.error.c_str());
        return 2;
    }
    // A file opened later could take the closed descriptor's number, and the log with it.
    if (!IsOpen(ConsoleStream::Output)) {
        ReportLogNotWritten(EBADF);
        return kExitLogNotWritten;
    }
    const CliOptions& options = *parsed.options;
    if (options.bHelp) {
        std::fputs(CliUsage().c_str(), stdout);
        return Ended(0);
    }
    if (options.bVersion) {
        PinThreadLocale();
        std::printf("%s ver. %s\n", LoadString(kStrAppName).c_str(), LoadString(kStrAppVersion).c_str());
        return Ended(0);
    }

    if (options.cpuidDump)
        return Ended(PrintCpuidDumpReport(*options.cpuidDump));
    if (options.bSweep) {
        PinThreadLocale();
        if (options.timerMethod)
            CIntervalTimer().SetMethod(*options.timerMethod);
        return Ended(RunMemorySweepOnConsole(
            { options.csv, options.json, RAVELIN_BUILD_TYPE, SystemEnvironmentFacts().LoadAverage() },
            options.progress));
    }

    // A document that cannot be written is a bad option: found before anything is measured.
    if (options.json && *options.json != "-") {
        if (const std::optional<std::string> problem = ReplaceFileProblem(*options.json)) {
            std::fprintf(
                stderr, "ravelin-cli: --json: cannot write '%s' (%s)\n", options.json->c_str(), problem->c_str());
            return 2;
        }
    }

    CConsoleUserInteraction user;
    CBenchApp app(BenchAppServices { user });
    CCliFrontEnd frontEnd(options);
    app.InitInstance(frontEnd, frontEnd.StartupOptions());
    return Ended(frontEnd.ExitCode());
}

} // namespace ravelin
