#pragma once
#include <functional>
#include <optional>

namespace ravelin {

// The dialog program's own options, answered before any window or display connection exists:
// the exit status after --help or --version, nothing when the program is to start. Every other
// argument is left to Qt (-platform, -style, ...).
std::optional<int> AnswerGuiCommandLine(int argc, char** argv);

// Runs the construction of the Qt application. When Qt finds no display it can connect to, its
// messages are dropped, one line says so, and the process ends with status 1 (Qt itself would
// abort); otherwise its messages are passed on as they would have been.
void ConstructWithDisplayCheck(const std::function<void()>& construct);

} // namespace ravelin
