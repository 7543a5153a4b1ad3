#include "cli/console_progress.h"

#include <algorithm>

#include "app/text/strings.h"
#include "bench/format_text.h"

namespace ravelin {

std::string ProgressLine(const std::string& caption, std::intptr_t position)
{
    constexpr int kBarWidth = 30;
    const int shown = static_cast<int>(std::clamp<std::intptr_t>(position, 0, 1000));
    const int filled = shown * kBarWidth / 1000;
    std::string line = caption.empty() ? std::string() : caption + " ";
    line += "[" + std::string(static_cast<std::size_t>(filled), '#')
        + std::string(static_cast<std::size_t>(kBarWidth - filled), '.') + "]";
    line += FormatText(" %3d%%", shown / 10);
    return line;
}

std::string StopRequestNotice(bool bInPlace)
{
    return bInPlace ? " " + LoadString(109) : LoadString(109) + "\n";
}

} // namespace ravelin
