#pragma once

namespace ravelin {

// The caller broke a precondition: one line on standard error with the condition and where it was
// checked, then the process stops (a broken invariant is no failure to report and go on from).
[[noreturn]] void PreconditionFailed(const char* condition, const char* file, unsigned line, const char* function);

// Checked in every build: each use is one test on entry, outside anything that is timed. The
// place comes from the compiler's builtins, not std::source_location, which Clang 14 with
// Debian's libstdc++ does not have.
inline void Expects(bool holds, const char* condition, const char* file = __builtin_FILE(),
    unsigned line = __builtin_LINE(), const char* function = __builtin_FUNCTION())
{
    if (!holds) [[unlikely]]
        PreconditionFailed(condition, file, line, function);
}

} // namespace ravelin
