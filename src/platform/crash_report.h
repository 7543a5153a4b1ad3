#pragma once
#include <string>

namespace ravelin {

// What a program does when an encoder library crashes it.
enum class CrashNotice {
    Line, // one line on standard error
    LineAndMessageBox, // the line, then the same text in a message box of a fresh process
};

// From now on a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE) while an encoder library is
// loaded writes one line on standard error, e.g.
//   ravelin-cli: SIGSEGV (segmentation fault) while using the encoder library /opt/lumo.so
// and then takes the signal's default action, so the process ends as it would have without the
// line. A signal handler may only make async-signal-safe calls, so the texts are prepared when
// the library is loaded and written with write(2). A message box cannot be shown from the
// handler itself (a toolkit is never async-signal-safe); the handler starts this program again
// with kCrashMessageArgument and the text, and waits for that process to end.
void InstallCrashReport(const std::string& programName, CrashNotice notice);

// The library the line names; empty when none is loaded. The system module loader sets it for
// each library it loads (before the library's own code first runs) and clears it on release.
void SetCrashReportLibrary(const std::string& path);

// The program started with this argument and a text shows the text in a message box and ends.
inline constexpr const char* kCrashMessageArgument = "--crash-message";

} // namespace ravelin
