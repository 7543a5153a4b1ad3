#pragma once
#include <string>

namespace ravelin {

// What a program does when it crashes or an encoder library ends it.
enum class CrashNotice {
    Line, // one line on standard error
    LineAndMessageBox, // the line, then the same text in a message box of a child process
};

// From now on a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) writes one line on
// standard error and then takes the signal's default action, so the process ends as it would
// have without the line. While a call into the encoder library runs (CLibraryCall), the line
// names the library, e.g.
//   ravelin-cli: SIGSEGV (segmentation fault) while using the encoder library /opt/lumo.so
// and otherwise it names the signal only. The handler runs on an alternate stack, so a stack
// overflow is reported too. A call of exit() from inside a library call ends the program with
// one line naming the library and status kExitLibraryFailed. A signal handler may only make
// async-signal-safe calls, so the texts are prepared when the library is loaded and written
// with write(2). A message box cannot be shown from the handler itself (a toolkit is never
// async-signal-safe); the handler starts this program again as a child with
// kCrashMessageArgument and the text, and waits for it; that child never outlives the program.
// The words of the lines, in the program's language: each signal's name with what it means, and
// two sentences: whileUsing takes %s the signal's words, then %s the library; exitInCall takes %s
// the library, then %d the status.
struct CrashReportTexts {
    std::string segv = "SIGSEGV (segmentation fault)";
    std::string bus = "SIGBUS (bus error)";
    std::string ill = "SIGILL (illegal instruction)";
    std::string fpe = "SIGFPE (arithmetic exception)";
    std::string abrt = "SIGABRT (abort)";
    std::string whileUsing = "%s while using the encoder library %s";
    std::string exitInCall = "the encoder library %s ended the program with exit(%d) during one of its calls";
};
void InstallCrashReport(const std::string& programName, CrashNotice notice, const CrashReportTexts& texts = {});

// The library the lines name; empty when none is loaded. The system module loader sets it for
// each library it loads (before the library's own code first runs) and clears it on release.
void SetCrashReportLibrary(const std::string& path);
// The library named last is loaded now (the module loader calls it after its initialisers ran).
void CrashReportLibraryLoaded();

// The status of a program that an encoder library ended by calling exit() during one of its
// calls, or that a library's failure ended otherwise.
inline constexpr int kExitLibraryFailed = 5;

// Marks a call into the encoder library for the lifetime of the object (calls may nest and run
// on several threads at once). The calling thread gets an alternate signal stack on its first
// call, so that a library that overflows the stack is still named.
class CLibraryCall {
public:
    CLibraryCall();
    ~CLibraryCall();
    CLibraryCall(const CLibraryCall&) = delete;
    CLibraryCall& operator=(const CLibraryCall&) = delete;

private:
    int m_nUncaughtAtStart;
};

// Whether an exception has left a library call on this thread since the last time this was
// asked; asked where the exception is caught, it says whose failure it is.
bool TakeExceptionFromLibrary();

// The program started with this argument and a text shows the text in a message box and ends.
inline constexpr const char* kCrashMessageArgument = "--crash-message";

} // namespace ravelin
