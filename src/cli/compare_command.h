#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ravelin {

// The exit status of --fail-if-slower when a document is significantly slower than the limit.
inline constexpr int kExitSignificantlySlower = 4;

// "compare A B [C ...]" or "--compare A B ...", with --reference N (default 1), --fail-if-slower
// PCT and --format text|markdown|csv: prints every document against the reference on standard
// output and gives the exit code (0; 2 with one line on standard error for arguments or files
// that are not Ravelin results; kExitSignificantlySlower). Nothing for arguments that ask for
// no comparison.
std::optional<int> RunCompareCommand(const std::vector<std::string>& arguments);

} // namespace ravelin
