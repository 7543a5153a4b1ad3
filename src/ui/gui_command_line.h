#pragma once
#include <optional>

namespace ravelin {

// The dialog program's own options, answered before any window or display connection exists:
// the exit status after --help or --version, nothing when the program is to start. Every other
// argument is left to Qt (-platform, -style, ...).
std::optional<int> AnswerGuiCommandLine(int argc, char** argv);

} // namespace ravelin
