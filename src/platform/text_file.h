#pragma once
#include <cstddef>
#include <string>

namespace ravelin {

// The whole content of a (small) text file such as one under /proc or /etc; empty when it
// cannot be read.
std::string ReadTextFile(const char* path);

// A file the user named, read only when it is a regular file of at most a given size: a device,
// a pipe or a huge file would otherwise be read until memory runs out.
struct BoundedFileRead {
    enum class Outcome { Read, CannotRead, NotARegularFile, TooLarge };
    Outcome outcome = Outcome::CannotRead;
    std::string strText;
    std::string strReason; // the system's words when it cannot be read
};

BoundedFileRead ReadRegularFile(const std::string& path, std::size_t mostBytes);

} // namespace ravelin
