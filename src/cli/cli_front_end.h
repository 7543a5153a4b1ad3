#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "app/bench_app.h"
#include "bench/repeated_run.h"
#include "bench/run_settings.h"
#include "bench/test_condition.h"
#include "cli/cli_options.h"
#include "cli/log_output.h"
#include "platform/environment_facts.h"

namespace ravelin {

class CConsoleNotify;
class CRunProgress;

// The log keeps plain line breaks on a terminal or in a file: every CR LF becomes LF.
std::string PlainLineBreaks(const std::string& text);

// The console's side of the start-up sequence: the report and the run on standard output,
// progress on standard error.
class CCliFrontEnd final : public IStartupFrontEnd {
public:
    CCliFrontEnd(const CliOptions& options, CLogOutput& log);

    // --library and --timer-method as the start-up takes them.
    BenchStartupOptions StartupOptions() const;

    std::optional<int> AskTimerMethod(int calibratedMethod) override;
    void RunSystemCheck(CBenchApp& app) override;
    void RunMainWindow(CBenchApp& app) override;
    void ShowLibrarySearch(const CBenchApp& app) override;

    // 0 after a run or a report, 1 when no library could be bound for a test, 2 for a setting
    // the library or the machine does not allow, kExitLogNotWritten when the log was lost,
    // kExitLibraryFailed when the library failed the run.
    int ExitCode() const { return m_nExitCode; }

private:
    // After a --library start-up: true when that file is bound, else the reason on standard error.
    bool BindRequestedLibrary(CBenchApp& app);
    // One line on standard error naming the bound library's file.
    void ShowBoundLibrary(const CBenchApp& app);
    // The library and every setting, before anything is measured; false when the system check
    // is to be left out (after an error the exit code says which).
    bool CheckBeforeMeasuring(CBenchApp& app);
    // Applies --units, --psy, --cpus, --loop to the settings, as far as the report's library and
    // machine allow them; false after an error.
    bool ApplySettings(RunSettings& settings, const SystemReport& report);
    // The conditions of the one-condition settings: one per --cpus count.
    std::vector<TestCondition> SettingsConditions(const RunSettings& settings) const;
    std::vector<ConditionResult> Run(const CEncoderLib& lib, const std::vector<TestCondition>& conditions);
    // After the run: the repeats, the scaling and the noise on standard error, and the result
    // document where --json asked for it.
    void ReportRun(const CBenchApp& app, const SystemReport& report, std::vector<ConditionResult> results);
    void ShowProgress();
    // On a terminal that the log shares, ends the log's open line before another line is drawn;
    // the log's next text then drops its leading line break.
    void BreakOpenLogLine();
    void ClearProgress();
    void WriteLog(const std::string& text);
    // Standard output, or standard error when standard output carries the result document.
    std::FILE* LogStream() const { return m_options.json == "-" ? stderr : stdout; }

    CliOptions m_options;
    CLogOutput& m_log;
    int m_nExitCode = 0;
    bool m_bEndedBeforeMeasuring = false; // an option was refused before the system check
    bool m_bStoppedDuringCheck = false; // Ctrl-C during the system check: nothing is measured
    bool m_bRunFailed = false; // the run ended by a failure (its line is on standard error)
    bool m_bTerminal = false; // standard error is a terminal: progress is redrawn in place
    bool m_bShowProgress = false;
    bool m_bLogOnTerminal = false; // the log's stream is a terminal too
    std::string m_strCaption;
    std::intptr_t m_nPosition = 0;
    bool m_bProgressShown = false;
    bool m_bLogLineOpen = false; // the log's last line on standard output has no line break yet
    bool m_bLogBreakOwed = false; // a break was written early to give the bar a line of its own
    // The measured part of a line is shown, its verification still to come: on a terminal that
    // the log shares, the bar waits so that the line stays one line.
    bool m_bMeasuredPartOpen = false;
    std::string m_strShownLine; // the progress line now on view
    bool m_bLogLost = false; // standard output refused the log
    bool m_bStopPending = false;
    std::optional<LoadAverages> m_loadAtStart;
    std::optional<float> m_instructionLoopClockMHz;
    const CRunProgress* m_pRunProgress = nullptr; // while a run is on: its condition and time left
};

} // namespace ravelin
