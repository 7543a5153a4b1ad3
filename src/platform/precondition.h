#pragma once
#include <source_location>

namespace ravelin {

// The caller broke a precondition: one line on standard error with the condition and where it was
// checked, then the process stops (a broken invariant is no failure to report and go on from).
[[noreturn]] void PreconditionFailed(const char* condition, const std::source_location& where);

// Checked in every build: each use is one test on entry, outside anything that is timed.
inline void Expects(
    bool holds, const char* condition, const std::source_location& where = std::source_location::current())
{
    if (!holds) [[unlikely]]
        PreconditionFailed(condition, where);
}

} // namespace ravelin
