#include "platform/console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>

#include "platform/console_charset.h"
#include "platform/replaced_file.h"

namespace ravelin {
namespace {

volatile sig_atomic_t s_nInterrupts = 0;
volatile sig_atomic_t s_bOutputLineOpen = 0;
volatile sig_atomic_t s_bErrorLineOpen = 0;

// The handler may only call write(2), so its text is formatted beforehand. A length of 0 while
// the text is being replaced makes an interrupt in between write nothing.
char s_szStopNotice[256];
std::atomic<std::size_t> s_nStopNoticeLength { 0 };
static_assert(std::atomic<std::size_t>::is_always_lock_free);

void WriteAll(const char* text, std::size_t length, int descriptor = STDERR_FILENO)
{
    while (length > 0) {
        const ssize_t written = write(descriptor, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void OnInterrupt(int)
{
    if (s_nInterrupts > 0) {
        static const char kNewLine[] = "\n";
        WriteAll(kNewLine, sizeof kNewLine - 1);
        RemoveUnfinishedReplacement();
        _exit(130);
    }
    // The notice goes out before the count changes, so that what the program prints once it sees
    // the request comes after it. errno is kept for the interrupted code.
    const int savedErrno = errno;
    WriteAll(s_szStopNotice, s_nStopNoticeLength.load(std::memory_order_acquire));
    errno = savedErrno;
    s_nInterrupts = s_nInterrupts + 1;
}

void OnTermination(int signalNumber)
{
    static const char kNewLine[] = "\n";
    if (s_bErrorLineOpen)
        WriteAll(kNewLine, sizeof kNewLine - 1, STDERR_FILENO);
    if (s_bOutputLineOpen)
        WriteAll(kNewLine, sizeof kNewLine - 1, STDOUT_FILENO);
    RemoveUnfinishedReplacement();
    // The default action, once this handler returns: the parent sees the signal as the cause.
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    raise(signalNumber);
}

} // namespace

void IgnoreBrokenPipes()
{
    signal(SIGPIPE, SIG_IGN);
}

void SetLineOpen(ConsoleStream stream, bool bOpen)
{
    (stream == ConsoleStream::Output ? s_bOutputLineOpen : s_bErrorLineOpen) = bOpen ? 1 : 0;
}

void InstallTerminationHandler()
{
    struct sigaction action { };
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    // One terminating signal at a time: a second one waits until the first has ended the program.
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool IsTerminal(ConsoleStream stream)
{
    return isatty(stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

bool IsOpen(ConsoleStream stream)
{
    return fcntl(stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO, F_GETFD) != -1;
}

void InstallInterruptHandler(std::string_view text)
{
    // The handler writes to the descriptor itself, so the notice is in the console's set already.
    const std::string stopNotice = ToConsoleCharset(std::string(text));
    s_nStopNoticeLength.store(0, std::memory_order_release);
    const std::size_t length = std::min(stopNotice.size(), sizeof s_szStopNotice - 1);
    std::copy_n(stopNotice.data(), length, s_szStopNotice);
    s_nStopNoticeLength.store(length, std::memory_order_release);

    struct sigaction action { };
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

int InterruptCount()
{
    return s_nInterrupts;
}

void ClearInterrupts()
{
    s_nInterrupts = 0;
}

} // namespace ravelin
