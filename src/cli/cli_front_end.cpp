#include "cli/cli_front_end.h"

#include <cstdio>
#include <iostream>
#include <thread>

#include "bench/benchmark_runner.h"
#include "text/format_text.h"
#include "text/strings.h"
#include "bench/test_conditions.h"
#include "cli/console_notify.h"
#include "cli/console_progress.h"
#include "cli/system_check_console.h"
#include "encoder/mpge_interface.h"
#include "platform/console.h"
#include "platform/current_directory.h"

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
    std::fprintf(stderr, "ravelin-cli: %s\n", message.c_str());
}

} // namespace

CCliFrontEnd::CCliFrontEnd(const CliOptions& options, CConsoleUserInteraction& user)
    : m_options(options)
    , m_user(user)
    , m_bTerminal(IsTerminal(ConsoleStream::Error))
{
}

std::optional<int> CCliFrontEnd::AskTimerMethod(int calibratedMethod)
{
    return m_options.timerMethod.value_or(calibratedMethod);
}

void CCliFrontEnd::RunSystemCheck(CBenchApp& app)
{
    if (!m_options.bNoSystemCheck)
        RunSystemCheckOnConsole(app, std::cerr, IsTerminal(ConsoleStream::Error));
}

bool CCliFrontEnd::BindRequestedLibrary(CBenchApp& app)
{
    // The file dialog answers with a full path; a bare name on the command line means the file
    // in the working directory, not one found through the loader's search path.
    std::string path = *m_options.library;
    if (path.front() != '/')
        path = CurrentDirectoryWithSlash(SystemCurrentDirectory()) + path;
    m_user.ChooseFileOnce(path);
    app.ChangeEncoderLibrary();
    if (app.m_encoderLib.IsBound() && app.m_encoderLib.m_strPath == path)
        return true;
    Fail("cannot bind the encoder library " + *m_options.library);
    return false;
}

bool CCliFrontEnd::ApplySettings(CBenchDlgFields& dialog)
{
    if (m_options.units) {
        std::uint32_t units = *m_options.units;
        // As the dialog's check boxes keep them: E3DNow! goes with 3DNow!, SSE2 with SSE.
        if (units & MPGE_UNIT_E3DNOW)
            units |= MPGE_UNIT_3DNOW;
        if (units & MPGE_UNIT_SSE2)
            units |= MPGE_UNIT_SSE;
        const std::uint32_t missing = units & ~dialog.m_dwUnitStates;
        if (missing != 0) {
            Fail("--units: the library does not offer " + UnitOptionNames(missing) + "; it offers "
                + UnitOptionNames(dialog.m_dwUnitStates));
            return false;
        }
        dialog.m_bMMX = (units & MPGE_UNIT_MMX) ? 1 : 0;
        dialog.m_bSSE = (units & MPGE_UNIT_SSE) ? 1 : 0;
        dialog.m_bSSE2 = (units & MPGE_UNIT_SSE2) ? 1 : 0;
        dialog.m_b3DNow = (units & MPGE_UNIT_3DNOW) ? 1 : 0;
        dialog.m_bE3DNow = (units & MPGE_UNIT_E3DNOW) ? 1 : 0;
    }
    if (m_options.cpus) {
        if (*m_options.cpus > dialog.m_nCpuCount) {
            Fail("--cpus: " + FormatText(LoadString(kStrIntegerRange).c_str(), 1, dialog.m_nCpuCount));
            return false;
        }
        dialog.m_nUseCpu = *m_options.cpus;
    }
    dialog.m_bUsePsy = m_options.bPsy ? 1 : 0;
    dialog.m_bLoopMode = m_options.bLoop ? 1 : 0;
    return true;
}

void CCliFrontEnd::RunMainWindow(CBenchApp& app)
{
    if (m_options.library && !BindRequestedLibrary(app)) {
        m_nExitCode = 1;
        return;
    }

    CBenchDlgFields dialog;
    app.BuildSystemReport(dialog);
    dialog.m_bUsePsy = 0;
    dialog.m_bLoopMode = 0;

    if (m_options.bReport || !app.m_encoderLib.IsBound()) {
        WriteLog(dialog.m_strLog + "\n");
        m_nExitCode = m_options.bReport ? 0 : 1;
        return;
    }
    if (!m_options.bAll && !ApplySettings(dialog)) {
        m_nExitCode = 2;
        return;
    }

    WriteLog(dialog.m_strLog);
    const std::vector<TestCondition> conditions = m_options.bAll
        ? AllConditions(dialog.m_dwUnitStates, dialog.m_nCpuCount)
        : std::vector<TestCondition> { CurrentSettingsCondition(dialog) };
    Run(app.m_encoderLib, conditions);
    WriteLog("\n");
    m_nExitCode = 0;
}

void CCliFrontEnd::Run(const CEncoderLib& lib, const std::vector<TestCondition>& conditions)
{
    CSemaphore stopSignal(0, 1);
    CConsoleNotify notify;
    InstallInterruptHandler(StopRequestNotice(m_bTerminal));
    int interruptsSeen = InterruptCount();

    std::thread worker = StartBenchThread({ lib, conditions, stopSignal, notify });
    bool finished = false;
    while (!finished) {
        const std::optional<CConsoleNotify::Notice> notice = notify.WaitNext(std::chrono::milliseconds(100));
        if (InterruptCount() != interruptsSeen) {
            interruptsSeen = InterruptCount();
            // Like the dialog's Stop: a second request while one is pending signals nothing more.
            stopSignal.Release();
            m_bStopPending = true;
            m_strCaption = "stopping after this condition (Ctrl-C again ends at once)";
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
            ShowProgress();
            break;
        case kNotifyResultLine:
            if (notice->text)
                WriteLog(*notice->text);
            break;
        case kNotifyRunFinished:
            finished = true;
            break;
        default:
            break;
        }
        notify.Handled(*notice);
    }
    worker.join();
    ClearProgress();
}

void CCliFrontEnd::ShowProgress()
{
    std::string line = ProgressLine(m_strCaption, m_nPosition);
    // On a terminal the redrawn line keeps the "Wait" that the interrupt put after it.
    if (m_bTerminal && m_bStopPending)
        line += StopRequestNotice(true);
    if (m_bTerminal)
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    m_bProgressShown = true;
}

void CCliFrontEnd::ClearProgress()
{
    if (m_bTerminal && m_bProgressShown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void CCliFrontEnd::WriteLog(const std::string& text)
{
    // On a shared terminal the progress line gives way to the log and comes back after it.
    ClearProgress();
    const std::string plain = PlainLineBreaks(text);
    std::fwrite(plain.data(), 1, plain.size(), stdout);
    std::fflush(stdout);
    if (m_bTerminal && m_bProgressShown)
        ShowProgress();
}

} // namespace ravelin
