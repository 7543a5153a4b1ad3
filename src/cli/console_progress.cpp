#include "cli/console_progress.h"

#include <algorithm>

#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {

std::string ProgressLine(const std::string& caption, std::intptr_t position)
{
    constexpr int kBarWidth = 30;
    const int shown = static_cast<int>(std::clamp<std::intptr_t>(position, 0, 1000));
    const int filled = shown * kBarWidth / 1000;
    std::string line = caption.empty() ? std::string() : caption + " ";
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal plus a temporary.
    line.append("[")
        .append(static_cast<std::size_t>(filled), '#')
        .append(static_cast<std::size_t>(kBarWidth - filled), '.')
        .append("]");
    line += FormatText(" %3d%%", shown / 10);
    return line;
}

std::string StopRequestNotice(bool bInPlace)
{
    // Not " " + text: GCC 12 warns falsely (-Wrestrict) on a literal plus a temporary.
    return bInPlace ? std::string(" ").append(LoadString(kStrWait)) : LoadString(kStrWait) + "\n";
}

} // namespace ravelin
