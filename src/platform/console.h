#pragma once
#include <string_view>

namespace ravelin {

enum class ConsoleStream { Output, Error };

// Whether the stream is a terminal (progress is then redrawn in place).
bool IsTerminal(ConsoleStream stream);
// Whether the stream's file descriptor is open (a program started with ">&-" has it closed).
bool IsOpen(ConsoleStream stream);

// Ctrl-C for the console front end: from now on the first interrupt is only counted, so that the
// program can stop its work cleanly, and stopNotice is written on standard error right then, while
// the work still runs; a further one ends the process at once with status 130. A second call
// replaces the notice (texts longer than 255 bytes are cut).
void InstallInterruptHandler(std::string_view stopNotice);
// Interrupts received since the handler was installed or the count was last cleared.
int InterruptCount();
// Forgets the interrupts so far: the next one is again a first one.
void ClearInterrupts();

// A closed pipe on standard output or error makes writes fail with EPIPE, a write error the
// program reports, instead of ending it with SIGPIPE.
void IgnoreBrokenPipes();

// Whether the stream's last line on view is unfinished (a progress bar redrawn in place, a log
// line whose break comes later), so that a terminating signal can end it.
void SetLineOpen(ConsoleStream stream, bool bOpen);

// SIGTERM and SIGHUP end the program as they would, status 128 + the signal, but first end the
// open lines and remove an unfinished replacement of a named file.
void InstallTerminationHandler();

} // namespace ravelin
