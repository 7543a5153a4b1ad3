/*
 * Shows the notices of a running system check as text and afterwards names the cache levels that
 * gave no figures. Notices arrive through the four Post and Send methods and meet in Apply, which
 * stores the text or position; Render then writes the line from the stored parts. The stop
 * callback and the probe-size callback feed the same progress object while the check runs. The
 * last function connects this to Ctrl-C, clearing the interrupt count before and after.
 */
#include "cli/system_check_console.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <vector>

#include "cli/console_progress.h"
#include "measure/system_check.h"
#include "platform/console.h"
#include "text/strings.h"

namespace ravelin {
namespace {

// Only a line on the real standard error is one a terminating signal has to end.
void NoteLineOpen(const std::ostream& stream, bool bOpen)
{
    if (&stream == &std::cerr)
        SetLineOpen(ConsoleStream::Error, bOpen);
}

constexpr int kBarWidth = 20;

} // namespace

CConsoleCheckProgress::CConsoleCheckProgress(std::ostream& out, bool bInPlace, StopLine stopLine)
    : m_out(out)
    , m_bInPlace(bInPlace)
    , m_stopLine(stopLine)
{
}

// Posting and sending make no difference here: all four overrides apply the notice at once, on the
// caller's thread.
void CConsoleCheckProgress::PostValue(int code, std::intptr_t value)
{
    Apply(code, value, std::nullopt);
}

void CConsoleCheckProgress::PostText(int code, std::optional<std::string> text)
{
    Apply(code, 0, std::move(text));
}

void CConsoleCheckProgress::SendText(int code, std::optional<std::string> text)
{
    Apply(code, 0, std::move(text));
}

void CConsoleCheckProgress::SendValue(int code, std::intptr_t value)
{
    Apply(code, value, std::nullopt);
}

void CConsoleCheckProgress::ShowStopRequested()
{
    // The stop callback calls this each time it sees the request, so repeated calls must do
    // nothing.
    if (m_bStopShown)
        return;
    m_bStopShown = true;
    // In place, the word becomes part of the line and stays there on later redraws. Off a terminal
    // it is a line of its own, left out when the interrupt handling has already written it.
    if (m_bInPlace)
        Render();
    else if (m_stopLine == StopLine::WrittenWhenSeen)
        m_out << LoadString(kStrWait) << '\n' << std::flush;
}

void CConsoleCheckProgress::SetProbeSize(std::uint64_t probeBytes)
{
    // This only stores the text; it appears with the next Render.
    m_strProbeSize = probeBytes > 0 ? ProbeSizeText(probeBytes) : std::string();
}

void CConsoleCheckProgress::Apply(int code, std::intptr_t value, std::optional<std::string> text)
{
    switch (code) {
    case kSysCheckStepName:
        m_strStep = text.value_or(std::string());
        // Off a terminal the name and the caption are only remembered. Rendering here as well
        // would print several lines for one step.
        if (m_bInPlace)
            Render();
        break;
    case kSysCheckCaption:
        m_strCounter = text.value_or(std::string());
        if (m_bInPlace)
            Render();
        break;
    case kSysCheckPosition:
        m_nPosition = static_cast<int>(value);
        // The position is the last notice of a step's announcement.
        Render();
        break;
    case kSysCheckClose:
        // Redraws in place leave the cursor on the line, so closing has to end it. Lines written
        // off a terminal already have their break and never set the flag.
        if (m_bLineOpen)
            m_out << '\n' << std::flush;
        m_bLineOpen = false;
        NoteLineOpen(m_out, false);
        break;
    default:
        break;
    }
}

void CConsoleCheckProgress::Render()
{
    std::string line;
    line.append(m_strCounter).append(" ").append(m_strStep);
    if (!m_strProbeSize.empty())
        line.append(" (").append(m_strProbeSize).append(")");
    if (m_bInPlace) {
        // Position 350 of 1000 gives 350 * 20 / 1000 = 7 marks and 13 dashes. The limits matter
        // because both counts are cast to an unsigned type, where a negative one would become
        // huge.
        const int filled = std::min(kBarWidth, std::max(0, m_nPosition * kBarWidth / 1000));
        line.append(" [").append(static_cast<std::size_t>(filled), '#');
        line.append(static_cast<std::size_t>(kBarWidth - filled), '-').append("]");
        if (m_bStopShown)
            line.append(" ").append(LoadString(kStrWait));
        // Back to the line's start and clear what was there.
        m_out << '\r' << line << "\x1b[K" << std::flush;
        m_bLineOpen = true;
        // Recorded after the write, so that a signal which ends the program knows there is an open
        // line to finish.
        NoteLineOpen(m_out, true);
    } else {
        m_out << line << '\n' << std::flush;
    }
}

std::string ProbeSizeText(std::uint64_t probeBytes)
{
    constexpr std::uint64_t kMB = 1024 * 1024;
    // Only exact multiples are shown in MB: 268435456 bytes give "256 MB", while one and a half MB
    // gives "1536 KB".
    if (probeBytes >= kMB && probeBytes % kMB == 0)
        return std::to_string(probeBytes / kMB) + " MB";
    return std::to_string(probeBytes / 1024) + " KB";
}

void RunSystemCheckOnConsole(SystemCheckRecord& record, ISystemCheckProbes& probes, std::ostream& out, bool bInPlace,
    const std::function<int()>& isStopRequested, StopLine stopLine, std::ostream* warnings)
{
    CConsoleCheckProgress progress(out, bInPlace, stopLine);
    std::vector<std::uint64_t> probeSizes; // of steps 2 to 5, as they were announced
    bool bStopped = false;
    // The check calls back into both lambdas. The first passes the stop value on unchanged after
    // noting it; the second keeps each announced size for the warnings below and hands it to the
    // progress line.
    RunSystemCheck(
        record, probes, progress,
        [&] {
            const int stop = isStopRequested();
            if (stop) {
                bStopped = true;
                progress.ShowStopRequested();
            }
            return stop;
        },
        [&](std::uint64_t probeBytes) {
            probeSizes.push_back(probeBytes);
            progress.SetProbeSize(probeBytes);
        });
    // After a stop, missing figures are expected and not a failure, so nothing is reported.
    if (!warnings || bStopped)
        return;
    // A level the probes could not measure would otherwise just lose its figures in the report.
    const MeasuredFigures& figures = record.figures;
    // The order must match the order in which the sizes are announced, as the loop below pairs
    // them by index: the first size belongs to L1, the fourth to memory.
    const struct {
        int nName;
        float fLatency;
        float fBandwidth;
    } levels[] = {
        { kStrL1Cache, figures.fL1Latency, figures.fL1Bandwidth },
        { kStrL2Cache, figures.fL2Latency, figures.fL2Bandwidth },
        { kStrL3Cache, figures.fL3Latency, figures.fL3Bandwidth },
        { kStrMemory, figures.fMemLatency, figures.fMemBandwidth },
    };
    // Fewer sizes than levels may have been announced, so both lengths bound the loop.
    for (std::size_t i = 0; i < probeSizes.size() && i < std::size(levels); ++i) {
        // Size 0 means there was nothing to probe, and one figure above 0 is enough to count the
        // level as measured.
        if (probeSizes[i] == 0 || levels[i].fLatency > 0.0f || levels[i].fBandwidth > 0.0f)
            continue;
        *warnings << "ravelin-cli: "
                  << FormatString(kStrCheckLevelNotMeasured, LoadString(levels[i].nName).c_str(),
                         ProbeSizeText(probeSizes[i]).c_str())
                  << '\n'
                  << std::flush;
    }
}

bool RunSystemCheckOnConsole(SystemCheckRecord& record, std::ostream& out, bool bInPlace, ISystemCheckProbes& probes)
{
    // The first Ctrl-C is the Stop button; a second one ends the program at once. The run that
    // follows starts with no interrupt counted.
    InstallInterruptHandler(StopRequestNotice(bInPlace));
    // An interrupt counted earlier would otherwise stop the check at its first query.
    ClearInterrupts();
    RunSystemCheckOnConsole(
        record, probes, out, bInPlace, [] { return InterruptCount() > 0 ? 1 : 0; }, StopLine::WrittenAtRequest,
        &std::cerr);
    // Read before the count is cleared, or the stop would be lost to the caller.
    const bool bStopped = InterruptCount() > 0;
    ClearInterrupts();
    return bStopped;
}

} // namespace ravelin
