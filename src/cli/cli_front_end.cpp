#include "cli/cli_front_end.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "bench/bench_run_controller.h"
#include "bench/benchmark_runner.h"
#include "bench/noise_check.h"
#include "bench/scaling_table.h"
#include "bench/test_conditions.h"
#include "bench/units.h"
#include "cli/console_notify.h"
#include "cli/console_progress.h"
#include "cli/library_search_text.h"
#include "cli/run_progress.h"
#include "cli/run_summary.h"
#include "cli/system_check_console.h"
#include "cpu/cpu_features.h"
#include "encoder/mpge_interface.h"
#include "measure/system_check_probes.h"
#include "platform/console.h"
#include "platform/crash_report.h"
#include "platform/current_directory.h"
#include "platform/replaced_file.h"
#include "platform/settings_store.h"
#include "platform/visible_text.h"
#include "results/result_document.h"
#include "results/run_description.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {

std::string PlainLineBreaks(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        plain += text[i];
    }
    return plain;
}

namespace {

void Fail(const std::string& message)
{
    // Paths and option values may come from anywhere; the line stays one inert line.
    std::fprintf(stderr, "ravelin-cli: %s\n", VisibleText(message).c_str());
}

} // namespace

CCliFrontEnd::CCliFrontEnd(const CliOptions& options, CLogOutput& log)
    : m_options(options)
    , m_log(log)
    , m_bTerminal(IsTerminal(ConsoleStream::Error))
    , m_bShowProgress(options.progress == ProgressDisplay::Always
          || (options.progress == ProgressDisplay::OnTerminal && m_bTerminal))
    , m_bLogOnTerminal(IsTerminal(options.json == "-" ? ConsoleStream::Error : ConsoleStream::Output))
    , m_loadAtStart(SystemEnvironmentFacts().LoadAverage())
{
}

BenchStartupOptions CCliFrontEnd::StartupOptions() const
{
    BenchStartupOptions startup;
    if (m_options.library) {
        // A bare name on the command line means the file in the working directory, not one
        // found through the loader's search path.
        std::string path = *m_options.library;
        if (path.front() != '/')
            path = CurrentDirectoryWithSlash(SystemCurrentDirectory()) + path;
        startup.libraryPath = path;
    }
    startup.timerMethod = m_options.timerMethod;
    return startup;
}

std::optional<int> CCliFrontEnd::AskTimerMethod(int)
{
    // Never asked: the console has no Shift key, and --timer-method is a start-up option.
    return std::nullopt;
}

bool CCliFrontEnd::CheckBeforeMeasuring(CBenchApp& app)
{
    if (m_options.library && !BindRequestedLibrary(app)) {
        m_nExitCode = 1;
        return false;
    }
    // Without a library a test cannot run; the report still comes, without the wait.
    if (!app.m_encoderLib.IsBound())
        return m_options.bReport;
    if (!m_options.bReport && !m_options.bAll) {
        // The library's units and the processor count are known now: a setting out of range is
        // refused before the seconds of measuring.
        const SystemReport report = app.BuildSystemReport();
        RunSettings settings;
        ChooseAllOffered(settings, report);
        if (!ApplySettings(settings, report)) {
            m_nExitCode = 2;
            return false;
        }
    }
    ShowBoundLibrary(app);
    return true;
}

void CCliFrontEnd::RunSystemCheck(CBenchApp& app)
{
    // CPUID costs nothing, and a report printed without the measuring still names the processor
    // truly; what --no-system-check and a run that cannot measure skip is the measuring.
    if (!CheckBeforeMeasuring(app)) {
        m_bEndedBeforeMeasuring = m_nExitCode != 0;
        SystemCheckProbes().IdentifyProcessor(app.m_systemCheck.sysInfo);
        return;
    }
    if (m_options.bNoSystemCheck) {
        SystemCheckProbes().IdentifyProcessor(app.m_systemCheck.sysInfo);
        return;
    }
    std::ostream discard(nullptr);
    m_bStoppedDuringCheck
        = RunSystemCheckOnConsole(app.m_systemCheck, m_bShowProgress ? std::cerr : discard, m_bTerminal);
    if (!app.m_systemCheck.strFailure.empty())
        Fail(app.m_systemCheck.strFailure);
    if (m_bStoppedDuringCheck)
        return;
    // The document gives the core clock both ways; the check measured it with the counter.
    if (m_options.json && (app.m_systemCheck.sysInfo.m_dwFeatures & kFeatureTsc)) {
        if (m_bShowProgress)
            std::fputs((LoadString(kStrCliClockLoop) + "\n").c_str(), stderr);
        m_instructionLoopClockMHz = SystemCheckProbes().MeasureClock(0);
    }
}

void CCliFrontEnd::ShowLibrarySearch(const CBenchApp& app)
{
    // A library named on the command line makes the start-up search's outcome irrelevant.
    if (m_options.library)
        return;
    const std::string text
        = LibrarySearchText(app.m_librarySearch, SettingsFilePath(kRegistryOrganisation, kRegistryApplication));
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

void CCliFrontEnd::ShowBoundLibrary(const CBenchApp& app)
{
    // The search takes the working folder first; the user is told which file it bound.
    if (!app.m_encoderLib.IsBound())
        return;
    std::fputs(("ravelin-cli: " + app.BoundLibraryText() + "\n").c_str(), stderr);
    std::fflush(stderr);
}

bool CCliFrontEnd::BindRequestedLibrary(CBenchApp& app)
{
    if (app.m_encoderLib.IsBound())
        return true;
    std::string reason;
    for (const EncoderSearchStep& step : app.m_librarySearch)
        if (step.place == EncoderSearchStep::Place::GivenAtStart)
            reason = ": " + BindFailureText(step.strPath, step.failure);
    Fail(FormatString(kStrCliCannotBind, m_options.library->c_str()) + reason);
    return false;
}

bool CCliFrontEnd::ApplySettings(RunSettings& settings, const SystemReport& report)
{
    if (m_options.units) {
        // As the dialog's check boxes keep them: an extension brings its base.
        const std::uint32_t units = WithBaseUnits(*m_options.units);
        const std::uint32_t offered = report.library.dwUnitStates;
        const std::uint32_t missing = units & ~offered;
        if (missing != 0) {
            Fail(FormatString(
                kStrCliUnitsNotOffered, UnitOptionNames(missing).c_str(), UnitOptionNames(offered).c_str()));
            return false;
        }
        settings.dwUnits = units;
    }
    if (m_options.cpus) {
        for (const int count : *m_options.cpus) {
            if (count > report.nCpuCount) {
                Fail(FormatString(kStrCliCpusBeyond, count, report.nCpuCount));
                return false;
            }
        }
        settings.nUseCpu = m_options.cpus->front();
    }
    settings.bUsePsy = m_options.bPsy ? 1 : 0;
    settings.bLoopMode = m_options.bLoop ? 1 : 0;
    return true;
}

void CCliFrontEnd::RunMainWindow(CBenchApp& app)
{
    if (m_bEndedBeforeMeasuring)
        return;

    const SystemReport report = app.BuildSystemReport();
    RunSettings settings;
    ChooseAllOffered(settings, report);

    if (m_bStoppedDuringCheck && !m_options.bReport) {
        // The stop was for the whole run, as the Stop button's: the report, and nothing measured.
        WriteLog(report.strText + "\n");
        Fail(LoadString(kStrCliStoppedInCheck));
        m_nExitCode = m_bLogLost ? kExitLogNotWritten : 0;
        ReportRun(app, report, {});
        return;
    }
    if (m_options.bReport || !app.m_encoderLib.IsBound()) {
        WriteLog(report.strText + "\n");
        m_nExitCode = m_bLogLost ? kExitLogNotWritten : m_options.bReport ? 0 : 1;
        // A test that could not run leaves a document of an earlier run as it was.
        if (m_options.bReport)
            ReportRun(app, report, {});
        return;
    }
    if (!m_options.bAll && !ApplySettings(settings, report)) {
        m_nExitCode = 2;
        return;
    }

    WriteLog(report.strText);
    if (m_bLogLost) {
        // Nothing is measured for a log that nobody gets, but the document still says what ran.
        m_nExitCode = kExitLogNotWritten;
        ReportRun(app, report, {});
        return;
    }
    const std::vector<TestCondition> conditions
        = m_options.bAll ? AllConditions(report.library.dwUnitStates, report.nCpuCount) : SettingsConditions(settings);
    std::vector<ConditionResult> results = Run(app.m_encoderLib, conditions);
    WriteLog("\n");
    m_nExitCode = m_bLogLost ? kExitLogNotWritten : m_bRunFailed ? kExitLibraryFailed : 0;
    ReportRun(app, report, std::move(results));
}

std::vector<TestCondition> CCliFrontEnd::SettingsConditions(const RunSettings& settings) const
{
    std::vector<TestCondition> conditions { CurrentSettingsCondition(settings) };
    if (m_options.cpus) {
        conditions.clear();
        for (const int count : *m_options.cpus) {
            TestCondition condition = CurrentSettingsCondition(settings);
            condition.nCpuCount = static_cast<std::uint32_t>(count);
            conditions.push_back(condition);
        }
    }
    return conditions;
}

void CCliFrontEnd::ReportRun(const CBenchApp& app, const SystemReport& report, std::vector<ConditionResult> results)
{
    const int repeat = m_options.repeat.value_or(1);
    std::vector<double> spreads;
    for (const ConditionResult& result : results) {
        if (result.CompleteSamples() > 0)
            spreads.push_back(result.speed.dRelativeSpread);
        // The library failed the run: its line says "Initialize Failed", or ends early.
        if (result.SamplesWith(SampleStatus::Refused) > 0 && m_nExitCode == 0)
            m_nExitCode = kExitLibraryFailed;
    }
    const NoiseAssessment noise
        = AssessNoise(spreads, m_loadAtStart ? std::optional(m_loadAtStart->d1Minute) : std::nullopt, report.nCpuCount);
    std::vector<ScalingRow> scaling;
    if (m_options.cpus && m_options.cpus->size() > 1) {
        std::vector<ProcessorSpeed> speeds;
        for (const ConditionResult& result : results)
            if (result.CompleteSamples() > 0)
                speeds.push_back({ static_cast<int>(result.condition.nCpuCount), result.speed.dMedian });
        scaling = ScalingTable(std::move(speeds));
    }
    // Only a run that asked for figures beyond the log, and measured something, gets them; the
    // standard error of a plain run stays as it was.
    const bool bStatistics = m_options.repeat || m_options.json || (m_options.cpus && m_options.cpus->size() > 1);
    const bool bMeasured = std::any_of(
        results.begin(), results.end(), [](const ConditionResult& result) { return !result.samples.empty(); });
    if (bStatistics && bMeasured) {
        const std::string summary = RepeatTableText(results, repeat) + UncertaintyTableText(results, repeat)
            + ScalingTableText(scaling) + NoiseWarningText(noise);
        std::fputs(summary.c_str(), stderr);
        std::fflush(stderr);
    }

    if (!m_options.json)
        return;
    RunRecord record = DescribeRun({ app.m_systemCheck, report, m_instructionLoopClockMHz });
    record.environment.loadBefore = m_loadAtStart;
    record.environment.loadAfter = SystemEnvironmentFacts().LoadAverage();
    record.nRepeat = repeat;
    record.nPauseMilliseconds = RepeatSettings {}.nPauseMilliseconds;
    record.conditions = std::move(results);
    record.scaling = std::move(scaling);
    record.noise = noise;
    const std::string document = ResultDocumentText(record);
    if (*m_options.json == "-") {
        m_log.Write(document);
        if (!m_log.Flush())
            m_nExitCode = kExitLogNotWritten;
        return;
    }
    if (const std::optional<std::string> problem = ReplaceFile(*m_options.json, document)) {
        Fail("--json: cannot write " + *m_options.json + " (" + *problem + ")");
        m_nExitCode = 2;
    }
}

std::vector<ConditionResult> CCliFrontEnd::Run(const CEncoderLib& lib, const std::vector<TestCondition>& conditions)
{
    RepeatSettings settings;
    settings.nRepeat = m_options.repeat.value_or(1);
    std::vector<ConditionResult> results;
    CConsoleNotify notify;
    // The results are complete once the finished notice has been handled (the worker joined).
    CBenchRunController run(lib, notify,
        [&](const BenchRunContext& context) { return StartRepeatedBenchThread(context, settings, results); });
    InstallInterruptHandler(StopRequestNotice(m_bTerminal));
    int interruptsSeen = InterruptCount();
    CRunProgress progress(conditions, settings.nRepeat);
    std::optional<std::chrono::steady_clock::time_point> firstSample;
    m_pRunProgress = &progress;

    run.TryBegin();
    run.Start(conditions);
    bool finished = false;
    bool toldNotReturning = false;
    std::string shownResultPart;
    while (!finished) {
        const std::optional<CConsoleNotify::Notice> notice = notify.WaitNext(std::chrono::milliseconds(100));
        if (notice)
            run.OnNotice();
        if (!toldNotReturning && run.IsLibraryNotReturning()) {
            // The stop waits for a call that does not come back; only a second Ctrl-C ends it.
            toldNotReturning = true;
            ClearProgress();
            BreakOpenLogLine();
            std::fprintf(stderr, "ravelin-cli: %s\n", LoadString(kStrLibraryNotReturning).c_str());
            std::fflush(stderr);
            SetLineOpen(ConsoleStream::Error, false);
            ShowProgress();
        }
        if (InterruptCount() != interruptsSeen) {
            interruptsSeen = InterruptCount();
            // Like the dialog's Stop: a second request while one is pending signals nothing more.
            run.RequestStop();
            m_bStopPending = true;
            m_strCaption = LoadString(kStrCliStopping);
            ShowProgress();
        }
        if (!notice)
            continue;
        switch (notice->code) {
        case kNotifyProgress:
            m_nPosition = notice->value;
            // Off a terminal every line stays: a condition's 0 is shown with its own caption next.
            if (m_bTerminal || m_nPosition != 0)
                ShowProgress();
            break;
        case kNotifyCaption:
            m_strCaption = notice->text.value_or(std::string());
            // Loop mode redraws its caption with the time measured; every other caption starts a sample.
            if (conditions.empty() || !conditions.front().bLoopMode || !firstSample) {
                const auto now = std::chrono::steady_clock::now();
                if (!firstSample)
                    firstSample = now;
                progress.SetElapsedSeconds(std::chrono::duration<double>(now - *firstSample).count());
                progress.OnSampleStarted();
            }
            ShowProgress();
            break;
        case kNotifyMeasuredLine:
            // Shown before the verification, so that ending the program then keeps it.
            if (notice->text) {
                shownResultPart = *notice->text;
                m_bMeasuredPartOpen = true;
                WriteLog(shownResultPart);
            }
            break;
        case kNotifyResultLine:
            // The rest ends the measured part's line; when that line was broken meanwhile (by
            // a notice on a shared terminal) the whole line comes again.
            if (notice->text && m_bMeasuredPartOpen && !m_bLogLineOpen)
                shownResultPart.clear();
            m_bMeasuredPartOpen = false;
            if (notice->text)
                WriteLog(RestOfResultLine(shownResultPart, *notice->text));
            // Measuring on would only produce more lines that nobody gets.
            if (m_bLogLost)
                run.RequestStop();
            break;
        case kNotifyRunFinished:
            run.OnRunFinished();
            finished = true;
            if (notice->text && !notice->text->empty()) {
                ClearProgress();
                m_bProgressShown = false;
                Fail(*notice->text);
                m_bRunFailed = true;
            }
            break;
        default:
            break;
        }
        notify.Handled(*notice);
    }
    m_pRunProgress = nullptr;
    // The bar goes with the run, so that nothing follows the log on the terminal.
    ClearProgress();
    m_bProgressShown = false;
    return results;
}

void CCliFrontEnd::ShowProgress()
{
    if (!m_bShowProgress)
        return;
    if (m_bMeasuredPartOpen && m_bTerminal && m_bLogOnTerminal) {
        // The log cleared the bar for its open line; it is drawn again after the line's end.
        m_bProgressShown = false;
        return;
    }
    // A line only when what it shows has changed, however often the worker reports.
    const bool bStopCaption = m_bStopPending || !m_pRunProgress;
    std::string line
        = ProgressLine(bStopCaption ? m_strCaption : m_pRunProgress->Caption(m_strCaption, m_nPosition), m_nPosition);
    // On a terminal the redrawn line keeps the "Wait" that the interrupt put after it.
    if (m_bTerminal && m_bStopPending)
        line += StopRequestNotice(true);
    if (m_bProgressShown && line == m_strShownLine)
        return;
    m_strShownLine = line;
    // Drawn over the log's open line, the bar would erase it from the screen.
    BreakOpenLogLine();
    if (m_bTerminal)
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    SetLineOpen(ConsoleStream::Error, m_bTerminal);
    std::fflush(stderr);
    m_bProgressShown = true;
}

void CCliFrontEnd::BreakOpenLogLine()
{
    if (m_bTerminal && m_bLogOnTerminal && m_bLogLineOpen) {
        std::fputs("\n", LogStream());
        std::fflush(LogStream());
        m_bLogLineOpen = false;
        SetLineOpen(LogStream() == stdout ? ConsoleStream::Output : ConsoleStream::Error, false);
        m_bLogBreakOwed = true;
    }
}

void CCliFrontEnd::ClearProgress()
{
    if (m_bTerminal && m_bProgressShown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        SetLineOpen(ConsoleStream::Error, false);
        m_strShownLine.clear();
    }
}

void CCliFrontEnd::WriteLog(const std::string& text)
{
    // On a shared terminal the progress line gives way to the log and comes back after it.
    ClearProgress();
    std::string plain = PlainLineBreaks(text);
    if (m_bLogBreakOwed && !plain.empty()) {
        m_bLogBreakOwed = false;
        if (plain.front() == '\n')
            plain.erase(0, 1);
    }
    if (!plain.empty())
        m_bLogLineOpen = plain.back() != '\n';
    SetLineOpen(LogStream() == stdout ? ConsoleStream::Output : ConsoleStream::Error, m_bLogLineOpen);
    std::fwrite(plain.data(), 1, plain.size(), LogStream());
    if (LogStream() == stderr)
        std::fflush(stderr);
    else if (!m_log.Flush())
        m_bLogLost = true;
    if (m_bTerminal && m_bProgressShown)
        ShowProgress();
}

} // namespace ravelin
