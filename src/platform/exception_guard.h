#pragma once

namespace ravelin {

// Runs a probe that may fault (an instruction the processor or the operating system does not
// support) and turns SIGILL, SIGSEGV, SIGBUS or SIGFPE raised on the calling thread into a
// result. The handlers are installed only for the probe's duration and the previous ones are
// restored afterwards.
class CExceptionGuard {
public:
    // True when the probe completed, false when it raised one of the four signals. A fault
    // leaves the probe with a long jump, so it must own nothing that needs destroying: keep it
    // to inline assembly on plain values.
    template <typename Probe> static bool Run(Probe& probe) { return RunFunction(&Invoke<Probe>, &probe); }

    static bool RunFunction(void (*probe)(void*), void* context);

private:
    template <typename Probe> static void Invoke(void* context) { (*static_cast<Probe*>(context))(); }
};

} // namespace ravelin
