#include "platform/crash_report.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>

#include "platform/replaced_file.h"

extern char** environ;

namespace ravelin {
namespace {

// Room for a path of PATH_MAX bytes and the words around it.
constexpr std::size_t kTextBytes = 4096 + 256;
// The handler's own stack: the message box's fork and exec need little.
constexpr std::size_t kAlternateStackBytes = 64 * 1024;

struct PreparedText {
    char line[kTextBytes]; // the whole line for standard error, line break included
    std::size_t nLineBytes;
    char boxText[kTextBytes]; // the same words for the message box, without program and break
};

struct PreparedSignal {
    int nSignal;
    char szName[160];
    PreparedText plain; // a crash outside the library's calls
    PreparedText library; // a crash while one of them runs
};

// Only the handlers read these while s_bLibraryReady is set; they are written with it clear.
PreparedSignal s_signals[] = {
    { SIGSEGV, {}, {}, {} },
    { SIGBUS, {}, {}, {} },
    { SIGILL, {}, {}, {} },
    { SIGFPE, {}, {}, {} },
    { SIGABRT, {}, {}, {} },
};
char s_szWhileUsing[256];
char s_szExitInCall[256];
char s_libraryPath[4096];
std::atomic<bool> s_bLibraryReady { false };
std::atomic<int> s_nLibraryCalls { 0 };
std::atomic<bool> s_bExitReported { false };
char s_programName[64];
bool s_bMessageBox = false;
char s_programFile[4096]; // this program's file, for the message box's process
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// The sentence with its first conversion (%s) replaced by first and its second (%s or %d) by
// second; never called from a signal handler.
std::string Fill(const char* sentence, const std::string& first, const std::string& second)
{
    std::string text = sentence;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, first);
    const std::size_t from = at == std::string::npos ? 0 : at + first.size();
    const std::size_t next = std::min(text.find("%s", from), text.find("%d", from));
    if (next != std::string::npos)
        text.replace(next, 2, second);
    return text;
}

void Prepare(PreparedText& text, const char* words)
{
    std::snprintf(text.boxText, sizeof text.boxText, "%s", words);
    const int length = std::snprintf(text.line, sizeof text.line, "%s: %s\n", s_programName, words);
    text.nLineBytes = length > 0 ? std::min(static_cast<std::size_t>(length), sizeof text.line - 1) : 0;
    // A cut line still ends its line.
    if (text.nLineBytes > 0)
        text.line[text.nLineBytes - 1] = '\n';
}

void WriteLine(const PreparedText& text)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.line, text.nLineBytes);
}

void ShowMessageBox(const char* text)
{
    if (!s_bMessageBox || s_programFile[0] == '\0')
        return;
    char* const arguments[]
        = { s_programFile, const_cast<char*>(kCrashMessageArgument), const_cast<char*>(text), nullptr };
    const pid_t parent = getpid();
    // _Fork, unlike fork, runs no handlers and is async-signal-safe; the child at once becomes
    // a fresh copy of the program, untouched by whatever the library broke in this one.
    const pid_t child = _Fork();
    if (child == 0) {
        // The box goes with the program, however the program ends while it waits for the box.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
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
    for (const PreparedSignal& prepared : s_signals) {
        if (prepared.nSignal != signalNumber)
            continue;
        const bool bLibrary = s_bLibraryReady.load() && s_nLibraryCalls.load() > 0;
        const PreparedText& text = bLibrary ? prepared.library : prepared.plain;
        WriteLine(text);
        ShowMessageBox(text.boxText);
    }
    RemoveUnfinishedReplacement();
    // The default action: raised again, it is delivered once the handler returns (a fault would
    // also repeat when its instruction restarts).
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    raise(signalNumber);
}

// exit() from inside a library call: the rest of the program never learns why it ends, so the
// library is named here, before anything else of the exit runs (this handler is registered after
// each library's own).
void OnExit(int status, void*)
{
    if (s_nLibraryCalls.load() == 0 || !s_bLibraryReady.load() || s_bExitReported.exchange(true))
        return;
    PreparedText text {};
    Prepare(text, Fill(s_szExitInCall, s_libraryPath, std::to_string(status)).c_str());
    std::fflush(stdout);
    WriteLine(text);
    ShowMessageBox(text.boxText);
    _exit(kExitLibraryFailed);
}

// The calling thread's alternate signal stack, made on its first library call and given back
// when the thread ends.
struct AlternateStack {
    void* pStack = nullptr;
    AlternateStack()
    {
        pStack = mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pStack == MAP_FAILED) {
            pStack = nullptr;
            return;
        }
        stack_t stack {};
        stack.ss_sp = pStack;
        stack.ss_size = kAlternateStackBytes;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(pStack, kAlternateStackBytes);
            pStack = nullptr;
        }
    }
    ~AlternateStack()
    {
        if (!pStack)
            return;
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(pStack, kAlternateStackBytes);
    }
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;
};

void EnsureAlternateStack()
{
    thread_local const AlternateStack t_stack;
}

} // namespace

void InstallCrashReport(const std::string& programName, CrashNotice notice, const CrashReportTexts& texts)
{
    std::snprintf(s_programName, sizeof s_programName, "%s", programName.c_str());
    const std::string* const names[] = { &texts.segv, &texts.bus, &texts.ill, &texts.fpe, &texts.abrt };
    for (std::size_t i = 0; i < std::size(s_signals); ++i)
        std::snprintf(s_signals[i].szName, sizeof s_signals[i].szName, "%s", names[i]->c_str());
    std::snprintf(s_szWhileUsing, sizeof s_szWhileUsing, "%s", texts.whileUsing.c_str());
    std::snprintf(s_szExitInCall, sizeof s_szExitInCall, "%s", texts.exitInCall.c_str());
    s_bMessageBox = notice == CrashNotice::LineAndMessageBox;
    if (s_bMessageBox) {
        const ssize_t length = readlink("/proc/self/exe", s_programFile, sizeof s_programFile - 1);
        s_programFile[length > 0 ? length : 0] = '\0';
    }
    for (PreparedSignal& prepared : s_signals)
        Prepare(prepared.plain, prepared.szName);
    EnsureAlternateStack();
    struct sigaction action = {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const PreparedSignal& prepared : s_signals)
        sigaction(prepared.nSignal, &action, nullptr);
}

void SetCrashReportLibrary(const std::string& path)
{
    s_bLibraryReady.store(false);
    if (path.empty())
        return;
    std::snprintf(s_libraryPath, sizeof s_libraryPath, "%s", path.c_str());
    for (PreparedSignal& prepared : s_signals) {
        Prepare(prepared.library, Fill(s_szWhileUsing, prepared.szName, path).c_str());
    }
    // For an exit from the library's initialisers; CrashReportLibraryLoaded registers it again.
    on_exit(OnExit, nullptr);
    s_bLibraryReady.store(true);
}

void CrashReportLibraryLoaded()
{
    // Exit handlers run last registered first: registered after whatever the library's loading
    // registered, this one runs before the library's own.
    on_exit(OnExit, nullptr);
}

namespace {

thread_local bool t_bExceptionFromLibrary = false;

} // namespace

CLibraryCall::CLibraryCall()
    : m_nUncaughtAtStart(std::uncaught_exceptions())
{
    EnsureAlternateStack();
    s_nLibraryCalls.fetch_add(1);
}

CLibraryCall::~CLibraryCall()
{
    s_nLibraryCalls.fetch_sub(1);
    // Unwinding through the call: what is being thrown came out of the library.
    if (std::uncaught_exceptions() > m_nUncaughtAtStart)
        t_bExceptionFromLibrary = true;
}

bool TakeExceptionFromLibrary()
{
    const bool bFromLibrary = t_bExceptionFromLibrary;
    t_bExceptionFromLibrary = false;
    return bFromLibrary;
}

} // namespace ravelin
