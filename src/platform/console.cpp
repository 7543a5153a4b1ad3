#include "platform/console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace ravelin {
namespace {

volatile sig_atomic_t s_nInterrupts = 0;

void OnInterrupt(int)
{
    if (s_nInterrupts > 0) {
        static const char kNewLine[] = "\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kNewLine, sizeof kNewLine - 1);
        _exit(130);
    }
    s_nInterrupts = s_nInterrupts + 1;
}

} // namespace

bool IsTerminal(ConsoleStream stream)
{
    return isatty(stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

bool IsOpen(ConsoleStream stream)
{
    return fcntl(stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO, F_GETFD) != -1;
}

void InstallInterruptHandler()
{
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
