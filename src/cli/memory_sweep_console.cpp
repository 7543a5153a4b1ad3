/*
 * Runs a memory sweep from the command line, with a progress line, a table and optional CSV and
 * JSON results. The longer RunMemorySweepOnConsole checks the request, measures the clock, starts
 * the sweep, handles its notices until the finished one and writes the results last. The shorter
 * one binds it to the real streams and the interrupt count. Table and progress may share a
 * terminal, so the progress line is cleared before table output and redrawn after it.
 */
#include "cli/memory_sweep_console.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "cli/console_notify.h"
#include "cli/console_progress.h"
#include "cpu/cpu_features.h"
#include "measure/memory_sweep_text.h"
#include "measure/system_check_probes.h"
#include "platform/console.h"
#include "platform/replaced_file.h"
#include "results/run_description.h"
#include "results/sweep_csv.h"
#include "results/sweep_document.h"
#include "text/format_text.h"
#include "text/strings.h"
#include "text/text_width.h"
#include "timing/interval_timer.h"

namespace ravelin {
namespace {

// Only a line on the real standard error is one a terminating signal has to end.
void NoteLineOpen(const std::ostream& stream, bool bOpen)
{
    if (&stream == &std::cerr)
        SetLineOpen(ConsoleStream::Error, bOpen);
}

std::string CacheText(const char* name, int kb)
{
    // Zero or less is shown as no cache. The size is widened to 64 bits before the multiplication,
    // since 4194304 KB times 1024 would wrap to 0 in 32 bits.
    return std::string(name) + " "
        + (kb > 0 ? SweepSizeText(std::uint64_t { static_cast<unsigned>(kb) } * 1024) : LoadString(kStrSweepNoCache));
}

// The progress line on standard error; on a terminal one line redrawn in place.
class CSweepProgress {
public:
    CSweepProgress(std::ostream& err, bool bInPlace, StopLine stopLine)
        : m_err(err)
        , m_bInPlace(bInPlace)
        , m_stopLine(stopLine)
    {
    }
    void Show(const std::string& caption, std::intptr_t position)
    {
        m_strCaption = caption;
        m_nPosition = position;
        Draw();
    }
    // From now on the line ends in "Wait"; off a terminal "Wait" is a line of its own.
    void ShowStopRequested()
    {
        // The flag stays set, so every later Draw on a terminal ends in the notice as well. Off a
        // terminal it is written here only if whoever took the request has not already done so.
        m_bStopPending = true;
        if (m_bInPlace)
            Draw();
        else if (m_stopLine == StopLine::WrittenWhenSeen)
            m_err << StopRequestNotice(false) << std::flush;
    }
    // Clears the line before out writes to a terminal that err may share.
    void Clear()
    {
        // m_bShown stays true after the line is erased, which is how Redraw knows that there is a
        // line to bring back.
        if (m_bInPlace && m_bShown) {
            m_err << "\r\x1b[K" << std::flush;
            NoteLineOpen(m_err, false);
        }
    }
    void Redraw()
    {
        // Off a terminal nothing was erased, and drawing again would only add a second copy of the
        // line.
        if (m_bInPlace && m_bShown)
            Draw();
    }
    void End(const std::string& text)
    {
        Clear();
        m_err << text << '\n' << std::flush;
        // Clear and Redraw do nothing from here on, so the closing text is not erased.
        m_bShown = false;
    }

private:
    void Draw()
    {
        std::string line = ProgressLine(m_strCaption, m_nPosition);
        if (m_bInPlace) {
            if (m_bStopPending)
                line += StopRequestNotice(true);
            m_err << "\r\x1b[K" << line << std::flush;
            // The line has no line break yet and counts as open until Clear erases it.
            NoteLineOpen(m_err, true);
        } else {
            m_err << line << '\n' << std::flush;
        }
        m_bShown = true;
    }

    std::ostream& m_err;
    bool m_bInPlace;
    StopLine m_stopLine;
    bool m_bShown = false;
    bool m_bStopPending = false;
    std::string m_strCaption;
    std::intptr_t m_nPosition = 0;
};

} // namespace

std::string SweepConditionsLine(const MemorySweepSetup& setup, const std::vector<std::uint32_t>& sizes, int timerMethod,
    const std::string& buildType)
{
    const MemorySweepCaches caches = SweepCachesOf(setup.sysInfo);
    std::string line = "# " + CacheText("L1D", caches.nL1DataKB) + ", " + CacheText("L2", caches.nL2KB) + ", "
        + CacheText("L3", caches.nL3KB) + "; ";
    // The TSC feature bit decides how the latency timing is described. The bandwidth part names
    // the interval timer in either case.
    line += (setup.sysInfo.m_dwFeatures & kFeatureTsc)
        ? FormatString(kStrSweepLatencyTsc, static_cast<double>(setup.fClockMHz))
        : FormatString(kStrSweepLatencyTimer, timerMethod, static_cast<double>(setup.fClockMHz));
    line += "; " + FormatString(kStrSweepBandwidthTimer, timerMethod, TimerClockSource(timerMethod)) + "; ";
    if (!setup.bandwidthProcessors.empty())
        line += FormatString(kStrSweepThreads, static_cast<int>(setup.bandwidthProcessors.size()),
                    FormatKernelProcessorList(setup.bandwidthProcessors).c_str())
            + "; ";
    // Tested first because front and back need at least one size.
    if (sizes.empty())
        line += LoadString(kStrSweepNoSize);
    else
        line += FormatString(kStrSweepSizes, static_cast<int>(sizes.size()), SweepSizeText(sizes.front()).c_str(),
            SweepSizeText(sizes.back()).c_str());
    line += "; " + FormatString(kStrSweepBuild, buildType.c_str());
    return line;
}

std::string SweepTableHeader()
{
    // The widths 10, 12, 11 and 16 are those of the format in SweepTableRow; change them together.
    return PadLeft(LoadString(kStrSweepColumnSize), 10) + " " + PadLeft(LoadString(kStrSweepColumnClk), 12) + " "
        + PadLeft(LoadString(kStrSweepColumnNs), 11) + " " + PadLeft(LoadString(kStrSweepColumnBandwidth), 16);
}

std::string SweepTableRow(const MemorySweepPoint& point)
{
    // A point that failed keeps its row, so the table shows which size is without figures.
    if (!point.IsMeasured())
        return FormatText("%10s  not measured: its buffer could not be allocated or the probes failed",
            SweepSizeText(point.dwSize).c_str());
    return FormatText("%10s %12.2f %11.2f %16.1f", SweepSizeText(point.dwSize).c_str(),
        static_cast<double>(point.fLatencyClocks), static_cast<double>(point.fLatencyNs),
        static_cast<double>(point.fBandwidth));
}

namespace {

bool CanWrite(const std::optional<std::string>& path, std::ostream& errors)
{
    if (!path || *path == "-")
        return true;
    const std::optional<std::string> problem = ReplaceFileProblem(*path);
    if (!problem)
        return true;
    errors << "ravelin-cli: " << FormatString(kStrCannotWriteFile, path->c_str(), problem->c_str()) << "\n"
           << std::flush;
    return false;
}

bool WriteFile(const std::string& path, const std::string& text, std::ostream& errors)
{
    const std::optional<std::string> problem = ReplaceFile(path, text);
    if (!problem)
        return true;
    errors << "ravelin-cli: " << FormatString(kStrCannotWriteFile, path.c_str(), problem->c_str()) << "\n"
           << std::flush;
    return false;
}

} // namespace

// Gives 2 for a refused request or a result file that could not be written, even if the sweep
// itself went well. isStopRequested is polled on this thread, and any value but 0 asks for a stop.
int RunMemorySweepOnConsole(ISystemCheckProbes& probes, const SweepConsoleRequest& request,
    const SweepConsoleStreams& streams, const std::function<int()>& isStopRequested, StopLine stopLine)
{
    // A file that cannot be written is a bad option, found before the half minute of measuring.
    if (!CanWrite(request.csvPath, streams.errors) || !CanWrite(request.jsonPath, streams.errors))
        return 2;
    // The JSON is written after the CSV and would replace it if both named one file. A "-" for the
    // JSON names no file, so it is not compared.
    if (request.csvPath && request.jsonPath && *request.jsonPath != "-"
        && IsSameFile(*request.csvPath, *request.jsonPath)) {
        streams.errors << "ravelin-cli: " << FormatString(kStrSweepSameFile, request.csvPath->c_str()) << '\n'
                       << std::flush;
        return 2;
    }

    std::optional<std::uint64_t> rangeCap;
    if (request.range) {
        const std::uint64_t memory = probes.PhysicalMemoryBytes();
        // No value means that the range was refused. The message names a quarter of the physical
        // memory as the limit, 4 GB on a machine with 16 GB.
        rangeCap = MemorySweepRangeCapBytes(*request.range, memory);
        if (!rangeCap) {
            streams.errors << "ravelin-cli: "
                           << FormatString(kStrSweepRangeTooLarge, SweepSizeText(request.range->qwMaxBytes).c_str(),
                                  SweepSizeText(memory / 4).c_str())
                           << '\n'
                           << std::flush;
            return 2;
        }
    }

    std::ostream& out = streams.table;
    CSweepProgress progress(streams.progress, streams.bInPlace, stopLine);
    // Shown before the clock is measured, so that the user sees something before the sweep's first
    // notice.
    progress.Show(LoadString(kStrCpuClock), 0);
    MemorySweepSetup setup;
    probes.IdentifyProcessor(setup.sysInfo);
    // Needs the feature bits that IdentifyProcessor has just filled in, so the two calls cannot be
    // swapped.
    setup.fClockMHz = probes.MeasureClock(UseTscFlag(setup.sysInfo.m_dwFeatures));
    setup.qwCapBytes = rangeCap ? *rangeCap : MemorySweepCapBytes(probes);
    setup.range = request.range;
    setup.bandwidthProcessors = request.bandwidthProcessors;

    CMemorySweep sweep(probes, setup);
    const std::vector<std::uint32_t>& sizes = sweep.Sizes();
    progress.Clear();
    out << SweepConditionsLine(setup, sizes, CIntervalTimer().GetMethod(), request.buildType) << '\n'
        << SweepTableHeader() << '\n'
        << std::flush;
    progress.Redraw();

    CConsoleNotify notify;
    sweep.Start(notify);
    bool bStopShown = false;
    for (bool finished = false; !finished;) {
        // The timeout bounds how long a stop request can go unnoticed while no notice arrives.
        const std::optional<CConsoleNotify::Notice> notice = notify.WaitNext(std::chrono::milliseconds(100));
        // Asked every time round, so that the request's source sees each turn after it.
        const bool bStop = isStopRequested() != 0;
        if (bStop && !bStopShown) {
            bStopShown = true;
            sweep.RequestStop();
            progress.ShowStopRequested();
        }
        if (!notice)
            continue;
        // The value is an index only for the started and measured codes; the other branches do not
        // use it.
        const std::size_t index = static_cast<std::size_t>(notice->value);
        switch (notice->code) {
        case kSweepSizeStarted:
            // Progress counts the sizes already done, in thousandths: at index 5 of 20 the
            // position is 250, a bar at 25%.
            progress.Show(SweepMeasuringText(index, sizes.size(), sizes[index]),
                static_cast<std::intptr_t>(1000 * index / sizes.size()));
            break;
        case kSweepPointMeasured:
            progress.Clear();
            out << SweepTableRow(sweep.Points().at(index)) << '\n' << std::flush;
            // A table nobody receives is not worth the rest of the sweep; the files still get it.
            if (!out && !bStopShown) {
                // A later stop request then finds the flag set, so it neither stops the sweep
                // twice nor shows "Wait".
                bStopShown = true;
                sweep.RequestStop();
            }
            progress.Redraw();
            break;
        case kSweepFinished:
            finished = true;
            break;
        default:
            break;
        }
        // Reached for unknown codes too. A worker that sent its notice with waiting sleeps until
        // this call, and would never get to its next one without it.
        notify.Handled(*notice);
    }
    // The worker must have ended before the results are read below, and before notify goes away,
    // which is destroyed ahead of sweep.
    sweep.Wait();

    const std::vector<MemorySweepPoint> points = sweep.Points();
    progress.End(SweepEndText(points.size(), sizes.size()));
    const bool bAnyMeasured
        = std::any_of(points.begin(), points.end(), [](const MemorySweepPoint& point) { return point.IsMeasured(); });
    const std::string failure = sweep.Failure();
    if (!failure.empty())
        streams.errors << "ravelin-cli: " << failure << '\n' << std::flush;
    // No points at all means that the sweep ended before its first size, which is not reported as
    // nothing measured.
    if (!points.empty() && !bAnyMeasured)
        streams.errors << "ravelin-cli: " << LoadString(kStrSweepNothingMeasured) << '\n' << std::flush;
    bool bWritten = true;
    if (request.csvPath)
        bWritten
            = WriteFile(*request.csvPath, MemorySweepCsv({ sweep.Caches(), setup.fClockMHz, points }), streams.errors);
    // WriteFile stands before bWritten in the condition so that the JSON is still written when the
    // CSV has failed.
    if (request.jsonPath) {
        const std::string document = SweepDocumentText(setup, sizes, points, request.loadAtStart);
        if (*request.jsonPath == "-")
            streams.document << document << std::flush;
        else
            bWritten = WriteFile(*request.jsonPath, document, streams.errors) && bWritten;
    }
    if (!bWritten)
        return 2;
    // A sweep stopped before its first point still gives 0. A failure, or points of which none was
    // measured, gives the other status.
    return failure.empty() && (points.empty() || bAnyMeasured) ? 0 : kExitNothingMeasured;
}

int RunMemorySweepOnConsole(const SweepConsoleRequest& request, ProgressDisplay display, CLogOutput& log)
{
    const bool bTerminal = IsTerminal(ConsoleStream::Error);
    const bool bShow = display == ProgressDisplay::Always || (display == ProgressDisplay::OnTerminal && bTerminal);
    // A stream without a buffer drops what is written to it, so the progress code needs no case
    // for a hidden display.
    std::ostream discard(nullptr);
    // The handler gets its text ready-made and writes it at the request. WrittenAtRequest below
    // therefore keeps the progress code from writing it again off a terminal.
    InstallInterruptHandler(StopRequestNotice(bTerminal));
    // An interrupt counted before this run must not stop the new sweep at its first turn.
    ClearInterrupts();
    // With the JSON on standard output the table moves to standard error, so that a reader of the
    // output gets the document alone.
    const bool bDocumentOut = request.jsonPath == "-";
    return RunMemorySweepOnConsole(
        SystemCheckProbes(), request,
        { bDocumentOut ? std::cerr : log.Stream(), log.Stream(), std::cerr, bShow ? std::cerr : discard, bTerminal },
        [] { return InterruptCount() > 0 ? 1 : 0; }, StopLine::WrittenAtRequest);
}

} // namespace ravelin
