#include "platform/text_file.h"

#include <fstream>
#include <sstream>

namespace ravelin {

std::string ReadTextFile(const char* path)
{
    std::ifstream file(path);
    if (!file)
        return std::string();
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace ravelin
