#include "cli/console_user_interaction.h"

#include <cstdio>

namespace ravelin {

void CConsoleUserInteraction::ShowWarning(const std::string& caption, const std::string& text)
{
    if (m_bQuiet)
        return;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

std::optional<std::string> CConsoleUserInteraction::AskOpenFile(const OpenFileRequest&)
{
    std::optional<std::string> answer = std::move(m_nextFile);
    m_nextFile.reset();
    return answer;
}

} // namespace ravelin
