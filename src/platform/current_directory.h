#pragma once
#include <string>

namespace ravelin {

// The process's working directory.
class ICurrentDirectory {
public:
    virtual ~ICurrentDirectory() = default;
    // The directory, or an empty text on failure.
    virtual std::string Get() = 0;
    virtual bool Set(const std::string& directory) = 0;
};

ICurrentDirectory& SystemCurrentDirectory();

// The working directory with one "/" appended (even after a root "/"), empty on failure.
std::string CurrentDirectoryWithSlash(ICurrentDirectory& directory);

} // namespace ravelin
