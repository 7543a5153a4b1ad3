#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "cli/processor_list.h"
#include "encoder/mpge_interface.h"

namespace ravelin {
namespace {

// More samples than anyone waits for; the bound keeps a mistyped count from growing a huge list.
constexpr int kMostRepeats = 1000;

struct UnitName {
    const char* szName;
    std::uint32_t dwBit;
};
constexpr UnitName kUnitNames[] = {
    { "mmx", MPGE_UNIT_MMX },
    { "sse", MPGE_UNIT_SSE },
    { "sse2", MPGE_UNIT_SSE2 },
    { "3dnow", MPGE_UNIT_3DNOW },
    { "e3dnow", MPGE_UNIT_E3DNOW },
};

std::optional<int> ParseInteger(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::optional<std::uint32_t> ParseUnits(const std::string& list)
{
    if (Lower(list) == "none")
        return 0u;
    std::uint32_t mask = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string name
            = Lower(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        const auto found = std::find_if(
            std::begin(kUnitNames), std::end(kUnitNames), [&](const UnitName& unit) { return name == unit.szName; });
        if (found == std::end(kUnitNames))
            return std::nullopt;
        mask |= found->dwBit;
        if (comma == std::string::npos)
            return mask;
        start = comma + 1;
    }
}

CliParseResult Error(std::string message)
{
    return { std::nullopt, std::move(message) };
}

} // namespace

std::string UnitOptionNames(std::uint32_t mask)
{
    std::string list;
    for (const UnitName& unit : kUnitNames)
        if (mask & unit.dwBit)
            list += (list.empty() ? "" : ", ") + std::string(unit.szName);
    return list.empty() ? std::string("none") : list;
}

CliParseResult ParseCliOptions(const std::vector<std::string>& arguments)
{
    CliOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (value)
                return value;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        const bool needsValue = name == "--units" || name == "--cpus" || name == "--library" || name == "--timer-method"
            || name == "--cpuid-dump" || name == "--repeat" || name == "--json";
        if (!needsValue && value)
            return Error(name + " takes no value");

        if (name == "--all") {
            options.bAll = true;
        } else if (name == "--psy") {
            options.bPsy = true;
        } else if (name == "--loop") {
            options.bLoop = true;
        } else if (name == "--report") {
            options.bReport = true;
        } else if (name == "--no-system-check") {
            options.bNoSystemCheck = true;
        } else if (name == "--help" || name == "-h") {
            options.bHelp = true;
        } else if (name == "--version") {
            options.bVersion = true;
        } else if (needsValue) {
            const std::optional<std::string> text = takeValue();
            if (!text)
                return Error(name + " needs a value");
            if (name == "--units") {
                options.units = ParseUnits(*text);
                if (!options.units)
                    return Error("--units: '" + *text
                        + "' is not a list of units; valid units are mmx, sse, sse2, 3dnow, e3dnow "
                          "(comma-separated), or none");
            } else if (name == "--cpus") {
                options.cpus = ParseProcessorList(*text);
                if (!options.cpus)
                    return Error("--cpus: '" + *text
                        + "' is not a processor count; give an integer from 1, a list such as 1,2,4,8 or a "
                          "range such as 1-16, each count once");
            } else if (name == "--repeat") {
                options.repeat = ParseInteger(*text);
                if (!options.repeat || *options.repeat < 1 || *options.repeat > kMostRepeats)
                    return Error("--repeat: '" + *text + "' is not a number of runs; give an integer from 1 to "
                        + std::to_string(kMostRepeats));
            } else if (name == "--json") {
                if (text->empty())
                    return Error("--json needs a file path, or - for standard output");
                options.json = *text;
            } else if (name == "--cpuid-dump") {
                if (text->empty())
                    return Error("--cpuid-dump needs a file path");
                options.cpuidDump = *text;
            } else if (name == "--library") {
                if (text->empty())
                    return Error("--library needs a file path");
                options.library = *text;
            } else {
                options.timerMethod = ParseInteger(*text);
                if (!options.timerMethod || *options.timerMethod < 0 || *options.timerMethod > 3)
                    return Error("--timer-method: '" + *text + "' is not a method; valid methods are 0 to 3");
            }
        } else {
            return Error("unknown option '" + arguments[i] + "'");
        }
    }

    if (options.bHelp || options.bVersion)
        return { options, std::string() };
    if (options.cpuidDump
        && (options.bAll || options.bReport || options.bLoop || options.bPsy || options.units || options.cpus
            || options.library || options.timerMethod || options.repeat || options.json))
        return Error("--cpuid-dump identifies a recorded processor and measures nothing; it takes no other option");
    if (options.bReport && options.repeat)
        return Error("--report prints the report only; it cannot be combined with --repeat");
    if (options.bLoop && options.repeat.value_or(1) > 1)
        return Error("--loop runs until Ctrl-C; it cannot be combined with --repeat");
    const char* const conflictsWithAll[] = { "--loop", "--units", "--psy", "--cpus" };
    const bool given[] = { options.bLoop, options.units.has_value(), options.bPsy, options.cpus.has_value() };
    for (std::size_t k = 0; k < 4; ++k) {
        if (options.bReport && (given[k] || options.bAll))
            return Error(std::string("--report prints the report only; it cannot be combined with ")
                + (options.bAll ? "--all" : conflictsWithAll[k]));
        if (options.bAll && given[k])
            return Error(
                std::string("--all measures every combination; it cannot be combined with ") + conflictsWithAll[k]);
    }
    return { options, std::string() };
}

std::string CliUsage()
{
    return "Usage: ravelin-cli [OPTIONS]\n"
           "       ravelin-cli compare A.json B.json\n"
           "Describes this machine, then measures how many times faster than real time the encoder\n"
           "library encodes. The log goes to standard output, progress to standard error.\n"
           "\n"
           "  --all                measure every condition the library supports (Test ALL)\n"
           "  --units LIST         units for one condition: mmx, sse, sse2, 3dnow, e3dnow (comma-\n"
           "                       separated) or none; default: every unit the library offers\n"
           "  --psy                psycho-acoustic model on\n"
           "  --cpus LIST          processors the encoder may use, 1 to the system's count (default all);\n"
           "                       a list (1,2,4,8) or range (1-16) measures each and prints the scaling\n"
           "  --repeat K           measure each condition K times (default 1); the log shows the median,\n"
           "                       standard error the minimum, median, maximum and spread\n"
           "  --json FILE          write the run as a JSON result document (- : standard output, the\n"
           "                       log then goes to standard error)\n"
           "  --loop               endurance run until Ctrl-C, then verify the output\n"
           "  --library PATH       bind this encoder library instead of the one found at start-up\n"
           "  --timer-method 0..3  timer method: 0 performance counter, 1 multimedia timer,\n"
           "                       2 tick count, 3 process clock\n"
           "  --report             print the system report only\n"
           "  --no-system-check    skip identifying and measuring this machine (the report then\n"
           "                       shows no processor and no cache or memory figures)\n"
           "  --cpuid-dump FILE    identify the processor of a recorded 'cpuid -1 -r' dump and print\n"
           "                       its lines of the report, measuring nothing\n"
           "  --help               show this text\n"
           "  --version            show the version\n"
           "\n"
           "compare prints, for every condition and level in both result documents, A's and B's\n"
           "figures and B/A (also as --compare A B); it exits with 0, or with 2 for a file that is\n"
           "not a Ravelin result.\n"
           "\n"
           "Ctrl-C stops after the condition being measured; a second Ctrl-C ends at once.\n"
           "Exit status: 0 after a run, or after --report (which needs no encoder library); 1 when no\n"
           "encoder library could be bound for a run; 2 for invalid options; 3 when the log could not\n"
           "be written to standard output.\n";
}

} // namespace ravelin
