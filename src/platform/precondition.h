#pragma once

namespace ravelin {

// The caller broke a precondition: one line on standard error with the condition and where it was
// checked, then the process stops (a broken invariant is no failure to report and go on from).
[[noreturn]] void PreconditionFailed(const char* condition, const char* file, unsigned line, const char* function);

// Checked in every build: each use is one test on entry, outside anything that is timed. The
// place comes from the compilers' builtins: Clang 14 has no std::source_location with GCC's library.
inline void Expects(bool holds, const char* condition, const char* file = __builtin_FILE(),
    unsigned line = __builtin_LINE(), const char* function = __builtin_FUNCTION())
{
    if (!holds) [[unlikely]]
        PreconditionFailed(condition, file, line, function);
}

} // namespace ravelin
