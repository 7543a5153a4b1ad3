#include "platform/precondition.h"

#include <cstdio>
#include <cstdlib>

namespace ravelin {

void PreconditionFailed(const char* condition, const std::source_location& where)
{
    std::fprintf(stderr, "ravelin: precondition failed: %s (%s:%u, %s)\n", condition, where.file_name(),
        static_cast<unsigned>(where.line()), where.function_name());
    std::fflush(stderr);
    std::abort();
}

} // namespace ravelin
