#include "cli/cli_system_check.h"

#include "app/bench_app.h"

namespace ravelin {

void RunConsoleSystemCheck(CBenchApp&) { }

} // namespace ravelin
