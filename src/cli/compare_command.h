#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ravelin {

// "compare A B" or "--compare A B": prints the comparison of two result documents on standard
// output and gives the exit code (0, or 2 with one line on standard error for arguments or files
// that are not two Ravelin results). Nothing for arguments that ask for no comparison.
std::optional<int> RunCompareCommand(const std::vector<std::string>& arguments);

} // namespace ravelin
