/*
 * Wraps getcwd and chdir behind a small interface served by one function-local object, and builds
 * the slash-terminated form of the working directory from it.
 */
#include "platform/current_directory.h"

#include <unistd.h>

#include <vector>

namespace ravelin {
namespace {

class PosixCurrentDirectory final : public ICurrentDirectory {
public:
    std::string Get() override
    {
        // A path that does not fit here with its terminator makes getcwd fail, which yields the
        // empty text.
        std::vector<char> buffer(4096);
        if (!getcwd(buffer.data(), buffer.size()))
            return {};
        return buffer.data();
    }
    bool Set(const std::string& directory) override { return !directory.empty() && chdir(directory.c_str()) == 0; }
};

} // namespace

ICurrentDirectory& SystemCurrentDirectory()
{
    static PosixCurrentDirectory directory;
    return directory;
}

std::string CurrentDirectoryWithSlash(ICurrentDirectory& directory)
{
    std::string text = directory.Get();
    if (text.empty())
        return {};
    return text + "/";
}

} // namespace ravelin
