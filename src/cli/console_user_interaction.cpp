/*
 * Writes a warning as "caption: text" to standard error and flushes it straight away.
 */
#include "cli/console_user_interaction.h"

#include <cstdio>

namespace ravelin {

void CConsoleUserInteraction::ShowWarning(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

} // namespace ravelin
