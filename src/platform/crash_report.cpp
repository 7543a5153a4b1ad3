#include "platform/crash_report.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ravelin {
namespace {

// Room for a path of PATH_MAX bytes and the words around it.
constexpr std::size_t kTextBytes = 4096 + 256;

struct PreparedSignal {
    int nSignal;
    const char* szName;
    char line[kTextBytes]; // the whole line for standard error, line break included
    std::size_t nLineBytes;
    char boxText[kTextBytes]; // the same words for the message box, without program and break
};

// Only the handler reads these while s_bReady is set; they are written with it clear.
PreparedSignal s_signals[] = {
    { SIGSEGV, "SIGSEGV (segmentation fault)", {}, 0, {} },
    { SIGBUS, "SIGBUS (bus error)", {}, 0, {} },
    { SIGILL, "SIGILL (illegal instruction)", {}, 0, {} },
    { SIGFPE, "SIGFPE (arithmetic exception)", {}, 0, {} },
};
std::atomic<bool> s_bReady { false };
char s_programName[64];
bool s_bMessageBox = false;
char s_programFile[4096]; // this program's file, for the message box's process
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

void ShowMessageBox(const char* text)
{
    char* const arguments[]
        = { s_programFile, const_cast<char*>(kCrashMessageArgument), const_cast<char*>(text), nullptr };
    // _Fork, unlike fork, runs no handlers and is async-signal-safe; the child at once becomes
    // a fresh copy of the program, untouched by whatever the library broke in this one.
    const pid_t child = _Fork();
    if (child == 0) {
        execve(s_programFile, arguments, environ);
        _exit(127);
    }
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }
}

void OnFatalSignal(int signalNumber)
{
    if (s_bReady.load()) {
        for (const PreparedSignal& prepared : s_signals) {
            if (prepared.nSignal != signalNumber)
                continue;
            [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, prepared.line, prepared.nLineBytes);
            if (s_bMessageBox && s_programFile[0] != '\0')
                ShowMessageBox(prepared.boxText);
        }
    }
    // The default action: raised again, it is delivered once the handler returns (a fault would
    // also repeat when its instruction restarts).
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    raise(signalNumber);
}

} // namespace

void InstallCrashReport(const std::string& programName, CrashNotice notice)
{
    std::snprintf(s_programName, sizeof s_programName, "%s", programName.c_str());
    s_bMessageBox = notice == CrashNotice::LineAndMessageBox;
    if (s_bMessageBox) {
        const ssize_t length = readlink("/proc/self/exe", s_programFile, sizeof s_programFile - 1);
        s_programFile[length > 0 ? length : 0] = '\0';
    }
    struct sigaction action = {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    for (const PreparedSignal& prepared : s_signals)
        sigaction(prepared.nSignal, &action, nullptr);
}

void SetCrashReportLibrary(const std::string& path)
{
    s_bReady.store(false);
    if (path.empty())
        return;
    for (PreparedSignal& prepared : s_signals) {
        std::snprintf(prepared.boxText, sizeof prepared.boxText, "%s while using the encoder library %s",
            prepared.szName, path.c_str());
        const int length
            = std::snprintf(prepared.line, sizeof prepared.line, "%s: %s\n", s_programName, prepared.boxText);
        if (length <= 0)
            return;
        prepared.nLineBytes = std::min(static_cast<std::size_t>(length), sizeof prepared.line - 1);
        // A cut line still ends its line.
        prepared.line[prepared.nLineBytes - 1] = '\n';
    }
    s_bReady.store(true);
}

} // namespace ravelin
