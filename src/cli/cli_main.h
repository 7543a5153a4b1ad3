#pragma once

namespace ravelin {

// The console front end: options, start-up, report and benchmark on a terminal.
int CliMain(int argc, char** argv);

} // namespace ravelin
