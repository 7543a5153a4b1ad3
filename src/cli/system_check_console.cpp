#include "cli/system_check_console.h"

#include <algorithm>
#include <csignal>
#include <ostream>

#include "app/system_check.h"
#include "app/system_check_probes.h"
#include "app/text/strings.h"

namespace ravelin {
namespace {

constexpr int kBarWidth = 20;

// Written by the SIGINT handler, read between steps: the only state a handler may touch.
volatile std::sig_atomic_t s_bInterrupted = 0;

extern "C" void OnInterrupt(int)
{
    s_bInterrupted = 1;
}

} // namespace

CConsoleCheckProgress::CConsoleCheckProgress(std::ostream& out, bool bInPlace)
    : m_out(out)
    , m_bInPlace(bInPlace)
{
}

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
    if (m_bStopShown)
        return;
    m_bStopShown = true;
    if (m_bInPlace)
        Render();
    else
        m_out << LoadString(109) << '\n' << std::flush;
}

void CConsoleCheckProgress::Apply(int code, std::intptr_t value, std::optional<std::string> text)
{
    switch (code) {
    case kSysCheckStepName:
        m_strStep = text.value_or(std::string());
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
        if (m_bLineOpen)
            m_out << '\n' << std::flush;
        m_bLineOpen = false;
        break;
    default:
        break;
    }
}

void CConsoleCheckProgress::Render()
{
    std::string line;
    line.append(m_strCounter).append(" ").append(m_strStep);
    if (m_bInPlace) {
        const int filled = std::min(kBarWidth, std::max(0, m_nPosition * kBarWidth / 1000));
        line.append(" [").append(static_cast<std::size_t>(filled), '#');
        line.append(static_cast<std::size_t>(kBarWidth - filled), '-').append("]");
        if (m_bStopShown)
            line.append(" ").append(LoadString(109));
        // Back to the line's start and clear what was there.
        m_out << '\r' << line << "\x1b[K" << std::flush;
        m_bLineOpen = true;
    } else {
        m_out << line << '\n' << std::flush;
    }
}

void RunSystemCheckOnConsole(CBenchApp& app, ISystemCheckProbes& probes, std::ostream& out, bool bInPlace,
    const std::function<int()>& isStopRequested)
{
    CConsoleCheckProgress progress(out, bInPlace);
    RunSystemCheck(app, probes, progress, [&] {
        const int stop = isStopRequested();
        if (stop)
            progress.ShowStopRequested();
        return stop;
    });
}

void RunSystemCheckOnConsole(CBenchApp& app, std::ostream& out, bool bInPlace)
{
    RunSystemCheckOnConsole(app, out, bInPlace, SystemCheckProbes());
}

void RunSystemCheckOnConsole(CBenchApp& app, std::ostream& out, bool bInPlace, ISystemCheckProbes& probes)
{
    s_bInterrupted = 0;
    const auto previous = std::signal(SIGINT, OnInterrupt);
    RunSystemCheckOnConsole(app, probes, out, bInPlace, [] { return s_bInterrupted ? 1 : 0; });
    std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);
}

} // namespace ravelin
