/*
 * Prints the broken condition to standard error, flushes it and aborts, which runs no destructors
 * or atexit handlers.
 */
#include "platform/precondition.h"

#include <cstdio>
#include <cstdlib>

namespace ravelin {

void PreconditionFailed(const char* condition, const char* file, unsigned line, const char* function)
{
    std::fprintf(stderr, "ravelin: precondition failed: %s (%s:%u, %s)\n", condition, file, line, function);
    std::fflush(stderr);
    std::abort();
}

} // namespace ravelin
