#pragma once
#include <optional>
#include <string>

namespace ravelin {

// The shell completion of ravelin-cli for "bash", "zsh" or "fish", written from the option
// table: every option with its short form, the values of those that take a known set, file
// names where a file is asked for, and the compare subcommand with its .json documents.
std::optional<std::string> CompletionScript(const std::string& shell);

} // namespace ravelin
