/*
 * Hands the application to the console system check, telling it whether standard error is a
 * terminal.
 */
#include "cli/cli_system_check.h"

#include "app/bench_app.h"
#include "cli/system_check_console.h"
#include "platform/console.h"

#include <iostream>

namespace ravelin {

void RunConsoleSystemCheck(CBenchApp& app)
{
    RunSystemCheckOnConsole(app, std::cerr, IsTerminal(ConsoleStream::Error));
}

} // namespace ravelin
