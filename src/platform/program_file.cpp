#include "platform/program_file.h"

#include <unistd.h>

#include <vector>

namespace ravelin {
namespace {

class ProcProgramFile final : public IProgramFile {
public:
    std::string Path() override
    {
        // readlink does not say whether it cut the name short; a full buffer counts as cut.
        for (std::size_t size = 256; size <= 65536; size *= 4) {
            std::vector<char> buffer(size);
            const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (length < 0)
                return {};
            if (static_cast<std::size_t>(length) < buffer.size())
                return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        return {};
    }
};

} // namespace

IProgramFile& SystemProgramFile()
{
    static ProcProgramFile programFile;
    return programFile;
}

} // namespace ravelin
