/*
 * Reads the load averages, the huge-page mode and the frequency governor from small kernel text
 * files. Each query reads its file afresh, cuts out the wanted part with a text-only function and,
 * for the two words, passes the result through VisibleText. Nothing is cached.
 */
#include "platform/environment_facts.h"

#include "platform/text_file.h"
#include "platform/visible_text.h"

#include <sstream>

namespace ravelin {
namespace {

std::string FirstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.pop_back();
    return line;
}

class LinuxEnvironmentFacts final : public IEnvironmentFacts {
public:
    std::optional<LoadAverages> LoadAverage() override { return LoadAveragesFromText(ReadTextFile("/proc/loadavg")); }

    std::string TransparentHugePages() override
    {
        return VisibleText(SelectedMode(ReadTextFile("/sys/kernel/mm/transparent_hugepage/enabled")));
    }

    std::string CpuGovernor() override
    {
        return VisibleText(FirstLine(ReadTextFile("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor")));
    }
};

} // namespace

std::optional<LoadAverages> LoadAveragesFromText(const std::string& text)
{
    std::istringstream fields(text);
    // Keeps '.' as the decimal point whatever global locale the process has set.
    fields.imbue(std::locale::classic());
    LoadAverages averages;
    if (!(fields >> averages.d1Minute >> averages.d5Minutes >> averages.d15Minutes))
        return std::nullopt;
    return averages;
}

// For "always [madvise] never", open is 7 and close is 15, so the seven characters from index 8
// are taken. A missing bracket gives an empty text.
std::string SelectedMode(const std::string& text)
{
    const std::size_t open = text.find('[');
    const std::size_t close = open == std::string::npos ? open : text.find(']', open);
    if (close == std::string::npos)
        return std::string();
    return text.substr(open + 1, close - open - 1);
}

IEnvironmentFacts& SystemEnvironmentFacts()
{
    static LinuxEnvironmentFacts facts;
    return facts;
}

} // namespace ravelin
