#include "cli/cli_main.h"

#include <algorithm>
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
#include "platform/console_charset.h"
#include "platform/crash_report.h"
#include "platform/environment_facts.h"
#include "platform/processor_affinity.h"
#include "platform/replaced_file.h"
#include "platform/visible_text.h"
#include "text/crash_report_texts.h"
#include "text/format_text.h"
#include "text/strings.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

// The log is what the program exists to produce: losing it is a failure of its own.
int Ended(CLogOutput& log, int exitCode)
{
    return log.Flush() ? exitCode : kExitLogNotWritten;
}

// --pin: the whole run, and every thread it starts, on those processors only. The error line
// and false when the process may not run there.
bool ApplyPin(const CliOptions& options)
{
    if (!options.pin)
        return true;
    const std::vector<int> allowed = AllowedProcessors();
    std::vector<int> refused;
    for (const int processor : *options.pin)
        if (std::find(allowed.begin(), allowed.end(), processor) == allowed.end())
            refused.push_back(processor);
    std::string error;
    if (!refused.empty())
        error = FormatString(
            kStrPinNotAllowed, FormatKernelProcessorList(refused).c_str(), FormatKernelProcessorList(allowed).c_str());
    else if (!RestrictToProcessors(*options.pin, error))
        error = FormatString(kStrPinFailed, FormatKernelProcessorList(*options.pin).c_str(), error.c_str());
    if (error.empty())
        return true;
    std::fprintf(stderr, "ravelin-cli: %s\n", VisibleText(error).c_str());
    return false;
}

// One line when the run may not use every processor online, whether --pin or the caller
// (taskset, a cgroup) narrowed it.
void ReportAllowedProcessors(const CliOptions& options)
{
    if (options.progress == ProgressDisplay::Never)
        return;
    const std::vector<int> allowed = AllowedProcessors();
    const std::vector<int> online = OnlineProcessors();
    if (allowed.empty() || online.empty() || allowed == online)
        return;
    std::fprintf(stderr, "ravelin-cli: %s\n",
        FormatString(kStrRunningOnProcessors, FormatKernelProcessorList(allowed).c_str(),
            static_cast<int>(allowed.size()), static_cast<int>(online.size()))
            .c_str());
}

} // namespace

int CliMain(int argc, char** argv)
{
    WriteConsoleInLocaleCharset();
    InstallCrashReport("ravelin-cli", CrashNotice::Line, CrashReportTextsInProcessLanguage());
    IgnoreBrokenPipes();
    InstallTerminationHandler();
    CLogOutput log;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const std::optional<int> compared = RunCompareCommand(arguments))
        return Ended(log, *compared);
    const CliParseResult parsed = ParseCliOptions(arguments);
    if (!parsed.options) {
        std::fprintf(
            stderr, "ravelin-cli: %s\n%s\n", VisibleText(parsed.error).c_str(), LoadString(kStrOptTryHelp).c_str());
        return 2;
    }
    // A file opened later could take the closed descriptor's number, and the log with it.
    if (!IsOpen(ConsoleStream::Output)) {
        log.ReportNotWritten(EBADF);
        return kExitLogNotWritten;
    }
    const CliOptions& options = *parsed.options;
    if (options.bHelp) {
        // A text longer than the stream's buffer fails while it is written; the reason is known
        // only then.
        errno = 0;
        if (std::fputs(CliUsage().c_str(), stdout) == EOF) {
            log.ReportNotWritten(errno != 0 ? errno : EIO);
            return kExitLogNotWritten;
        }
        return Ended(log, 0);
    }
    if (options.bVersion) {
        PinThreadLocale();
        std::printf("%s ver. %s\n", LoadString(kStrAppName).c_str(), LoadString(kStrAppVersion).c_str());
        return Ended(log, 0);
    }

    if (options.cpuidDump)
        return Ended(log, PrintCpuidDumpReport(*options.cpuidDump));
    PinThreadLocale();
    if (!ApplyPin(options))
        return 2;
    ReportAllowedProcessors(options);
    if (options.bSweep) {
        PinThreadLocale();
        if (options.timerMethod)
            CIntervalTimer().SetMethod(*options.timerMethod);
        SweepConsoleRequest request { options.csv, options.json, RAVELIN_BUILD_TYPE,
            SystemEnvironmentFacts().LoadAverage() };
        if (options.sweepRange)
            request.range = MemorySweepRange { options.sweepRange->first, options.sweepRange->second };
        if (options.threads) {
            const std::vector<int> allowed = AllowedProcessors();
            const std::optional<std::vector<int>> processors
                = SweepThreadProcessors(*options.threads, ReadProcessorPlaces(kSystemCpuFolder, allowed));
            if (!processors) {
                std::fprintf(stderr, "ravelin-cli: %s\n",
                    FormatString(kStrThreadsTooMany, *options.threads, static_cast<int>(allowed.size())).c_str());
                return 2;
            }
            request.bandwidthProcessors = *processors;
        }
        return Ended(log, RunMemorySweepOnConsole(request, options.progress, log));
    }

    // A document that cannot be written is a bad option: found before anything is measured.
    if (options.json && *options.json != "-") {
        if (const std::optional<std::string> problem = ReplaceFileProblem(*options.json)) {
            std::fprintf(stderr, "ravelin-cli: %s\n",
                FormatString(kStrOptJsonCannotWrite, options.json->c_str(), problem->c_str()).c_str());
            return 2;
        }
    }

    CConsoleUserInteraction user;
    CBenchApp app(BenchAppServices { user });
    CCliFrontEnd frontEnd(options, log);
    app.InitInstance(frontEnd, frontEnd.StartupOptions());
    return Ended(log, frontEnd.ExitCode());
}

} // namespace ravelin
