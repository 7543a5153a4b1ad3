#pragma once
#include <string>

namespace ravelin {

// The whole content of a (small) text file such as one under /proc or /etc; empty when it
// cannot be read.
std::string ReadTextFile(const char* path);

} // namespace ravelin
