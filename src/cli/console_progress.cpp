#include "cli/console_progress.h"

#include <algorithm>

#include "text/format_text.h"
#include "text/strings.h"
#include "text/text_width.h"

namespace ravelin {

std::string ProgressLine(const std::string& caption, std::intptr_t position)
{
    // A line wider than the terminal would wrap, and redrawing it in place would then leave its
    // first part behind: a long caption takes room from the bar, down to a third of it.
    constexpr int kLineWidth = 79;
    constexpr int kBarParts = 7; // "[", "]" and " 100%"
    const int captionWidth = caption.empty() ? 0 : static_cast<int>(TerminalWidth(caption)) + 1;
    const int barWidth = std::clamp(kLineWidth - captionWidth - kBarParts, 10, 30);
    const int shown = static_cast<int>(std::clamp<std::intptr_t>(position, 0, 1000));
    const int filled = shown * barWidth / 1000;
    std::string line = caption.empty() ? std::string() : caption + " ";
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal plus a temporary.
    line.append("[")
        .append(static_cast<std::size_t>(filled), '#')
        .append(static_cast<std::size_t>(barWidth - filled), '.')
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
