#include "platform/exception_guard.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace ravelin {
namespace {

constexpr int kGuardedSignals[] = { SIGILL, SIGSEGV, SIGBUS, SIGFPE };

thread_local sigjmp_buf* t_pJumpTarget = nullptr;

void OnFault(int signalNumber)
{
    if (t_pJumpTarget != nullptr)
        siglongjmp(*t_pJumpTarget, signalNumber);
    // A fault on a thread that is not inside a probe: fall back to the default action, which
    // fires again when the faulting instruction restarts.
    signal(signalNumber, SIG_DFL);
}

// Signal dispositions are per process: two threads probing at once must not restore each
// other's handlers out of order. Recursive, so that a probe may itself run a guarded probe.
std::recursive_mutex& HandlerLock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

bool CExceptionGuard::RunFunction(void (*probe)(void*), void* context)
{
    std::lock_guard<std::recursive_mutex> hold(HandlerLock());

    struct sigaction guard = {};
    guard.sa_handler = OnFault;
    sigemptyset(&guard.sa_mask);
    guard.sa_flags = 0;
    struct sigaction previous[std::size(kGuardedSignals)] = {};
    for (std::size_t i = 0; i < std::size(kGuardedSignals); ++i)
        sigaction(kGuardedSignals[i], &guard, &previous[i]);

    sigjmp_buf jumpTarget;
    sigjmp_buf* pOuterTarget = t_pJumpTarget;
    bool bCompleted = false;
    // Saving the signal mask unblocks the signal again when the handler jumps back here.
    if (sigsetjmp(jumpTarget, 1) == 0) {
        t_pJumpTarget = &jumpTarget;
        probe(context);
        bCompleted = true;
    }
    t_pJumpTarget = pOuterTarget;

    for (std::size_t i = 0; i < std::size(kGuardedSignals); ++i)
        sigaction(kGuardedSignals[i], &previous[i], nullptr);
    return bCompleted;
}

} // namespace ravelin
