#pragma once
#include <string>

namespace ravelin {

// Where the running program's own file is.
class IProgramFile {
public:
    virtual ~IProgramFile() = default;
    // The full path of the program file, or an empty text when the system does not tell.
    virtual std::string Path() = 0;
};

// /proc/self/exe: the file the kernel started, with every symbolic link resolved.
IProgramFile& SystemProgramFile();

} // namespace ravelin
