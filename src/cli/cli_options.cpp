#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/memory_sweep.h"
#include "bench/units.h"
#include "cli/processor_list.h"
#include "platform/processor_affinity.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {
namespace {

// More samples than anyone waits for; the bound keeps a mistyped count from growing a huge list.
constexpr int kMostRepeats = 1000;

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
            std::begin(kUnits), std::end(kUnits), [&](const UnitInfo& unit) { return name == unit.szOptionName; });
        if (found == std::end(kUnits))
            return std::nullopt;
        mask |= found->dwMask;
        if (comma == std::string::npos)
            return mask;
        start = comma + 1;
    }
}

CliParseResult Error(std::string message)
{
    return { std::nullopt, std::move(message) };
}

template <bool CliOptions::*flag> std::string Switch(CliOptions& options, const std::string&, const std::string&)
{
    options.*flag = true;
    return {};
}

template <ProgressDisplay display> std::string Progress(CliOptions& options, const std::string&, const std::string&)
{
    options.progress = display;
    return {};
}

template <std::optional<std::string> CliOptions::*file>
std::string FilePath(CliOptions& options, const std::string& name, const std::string& value)
{
    if (value.empty())
        return name + " needs a file path";
    options.*file = value;
    return {};
}

std::string Units(CliOptions& options, const std::string& name, const std::string& value)
{
    options.units = ParseUnits(value);
    if (!options.units)
        return name + ": '" + value
            + "' is not a list of units; valid units are mmx, sse, sse2, 3dnow, e3dnow (comma-separated), or none";
    return {};
}

std::string Cpus(CliOptions& options, const std::string& name, const std::string& value)
{
    options.cpus = ParseProcessorList(value);
    if (options.cpus)
        return {};
    if (value.find_first_of(",-") == std::string::npos)
        return name + ": '" + value + "' is not a processor count; give an integer from 1";
    return name + ": '" + value
        + "' is not a list of processor counts; give integers from 1 as a list such as 1,2,4,8 or a range such as "
          "1-16, each count once";
}

std::string Pin(CliOptions& options, const std::string& name, const std::string& value)
{
    options.pin = ParseKernelProcessorList(value);
    if (!options.pin || options.pin->empty())
        return FormatString(kStrPinBadList, name.c_str(), value.c_str());
    return {};
}

std::string SweepRange(CliOptions& options, const std::string& name, const std::string& value)
{
    const std::optional<MemorySweepRange> range = ParseMemorySweepRange(value);
    if (!range)
        return FormatString(kStrSweepRangeBad, name.c_str(), value.c_str());
    options.sweepRange = std::make_pair(range->qwMinBytes, range->qwMaxBytes);
    return {};
}

// More threads than any machine has processors is a typing error.
constexpr int kMostThreads = 8192;

std::string Threads(CliOptions& options, const std::string& name, const std::string& value)
{
    options.threads = ParseInteger(value);
    if (!options.threads || *options.threads < 1 || *options.threads > kMostThreads)
        return FormatString(kStrThreadsBad, name.c_str(), value.c_str(), kMostThreads);
    return {};
}

std::string Repeat(CliOptions& options, const std::string& name, const std::string& value)
{
    options.repeat = ParseInteger(value);
    if (!options.repeat || *options.repeat < 1 || *options.repeat > kMostRepeats)
        return name + ": '" + value + "' is not a number of runs; give an integer from 1 to "
            + std::to_string(kMostRepeats);
    return {};
}

std::string TimerMethod(CliOptions& options, const std::string& name, const std::string& value)
{
    options.timerMethod = ParseInteger(value);
    if (!options.timerMethod || *options.timerMethod < 0 || *options.timerMethod > 3)
        return name + ": '" + value + "' is not a method; valid methods are 0 to 3";
    return {};
}

// clang-format off
constexpr CliOption kOptions[] = {
    { "all", 'a', nullptr, "measure every condition the library supports (Test ALL): 2 x processors x unit combinations (lumo.so offers no unit: one combination)", Switch<&CliOptions::bAll> },
    { "units", 'u', "LIST", "units for one condition: mmx, sse, sse2, 3dnow, e3dnow (comma-separated) or none; default: every unit the library offers (lumo.so: none)", Units },
    { "psy", 'p', nullptr, "psycho-acoustic model on", Switch<&CliOptions::bPsy> },
    { "cpus", 'c', "LIST", "processors the encoder may use, 1 to the system's count (default all); a list (1,2,4,8) or range (1-16) measures each count and prints the scaling", Cpus },
    { "pin", 0, "LIST", "", Pin },
    { "repeat", 0, "K", "measure each condition K times (default 1); the log shows the median, standard error the minimum, median, maximum and spread", Repeat },
    { "json", 0, "FILE", "write the run, or the --sweep, as a JSON result document (- for standard output; the log then goes to standard error)", FilePath<&CliOptions::json> },
    { "loop", 0, nullptr, "endurance run until Ctrl-C, then verify the output", Switch<&CliOptions::bLoop> },
    { "library", 'l', "PATH", "bind this encoder library instead of the one found at start-up", FilePath<&CliOptions::library> },
    { "timer-method", 0, "0..3", "timer method: 0 performance counter, 1 multimedia timer, 2 tick count, 3 process clock", TimerMethod },
    { "report", 0, nullptr, "print the system report only", Switch<&CliOptions::bReport> },
    { "no-system-check", 0, nullptr, "identify the processor, but measure neither its clock nor the caches and memory (the report then shows no clock and no cache or memory figures)", Switch<&CliOptions::bNoSystemCheck> },
    { "cpuid-dump", 0, "FILE", "identify the processor of a recorded 'cpuid -1 -r' dump and print its lines of the report, measuring nothing", FilePath<&CliOptions::cpuidDump> },
    { "sweep", 0, nullptr, "measure latency and read bandwidth from 4 KB to twice the largest cache, four sizes per octave, and print them as a table instead of benchmarking (needs no encoder library)", Switch<&CliOptions::bSweep> },
    { "sweep-range", 0, "MIN-MAX", "", SweepRange },
    { "threads", 0, "N", "", Threads },
    { "csv", 0, "FILE", "with --sweep: also write the points to FILE", FilePath<&CliOptions::csv> },
    { "quiet", 'q', nullptr, "show no progress", Progress<ProgressDisplay::Never> },
    { "progress", 0, nullptr, "show progress also when standard error is not a terminal, one line per step", Progress<ProgressDisplay::Always> },
    { "help", 'h', nullptr, "show this text", Switch<&CliOptions::bHelp> },
    { "version", 'V', nullptr, "show the version", Switch<&CliOptions::bVersion> },
};
// clang-format on

const CliOption* FindLong(const std::string& name)
{
    for (const CliOption& option : kOptions)
        if (name == option.szName)
            return &option;
    return nullptr;
}

const CliOption* FindShort(char letter)
{
    for (const CliOption& option : kOptions)
        if (option.cShort != 0 && letter == option.cShort)
            return &option;
    return nullptr;
}

// The option's usage as --help shows it, e.g. "-c, --cpus N" or "    --loop".
std::string Synopsis(const CliOption& option)
{
    std::string text = option.cShort != 0 ? std::string("-") + option.cShort + ", " : std::string("    ");
    text += std::string("--") + option.szName;
    if (option.szValue)
        text += std::string(" ") + option.szValue;
    return text;
}

// Appends text broken at spaces into lines of at most width characters, each after indent.
void AppendWrapped(std::string& out, const std::string& text, std::size_t indent, std::size_t width)
{
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.size();
        if (end - start > width) {
            end = text.rfind(' ', start + width);
            if (end == std::string::npos || end <= start)
                end = text.find(' ', start + width);
            if (end == std::string::npos)
                end = text.size();
        }
        if (!first)
            out += std::string(indent, ' ');
        out += text.substr(start, end - start) + "\n";
        first = false;
        start = end + 1;
    }
}

// The options added since the help moved into the string table.
std::string HelpText(const CliOption& option)
{
    const std::pair<const char*, int> kHelpIds[]
        = { { "pin", kStrHelpPin }, { "sweep-range", kStrHelpSweepRange }, { "threads", kStrHelpThreads } };
    for (const auto& [name, id] : kHelpIds)
        if (std::string(option.szName) == name)
            return LoadString(id);
    return option.szHelp;
}

} // namespace

std::span<const CliOption> CliOptionTable()
{
    return kOptions;
}

std::string UnitOptionNames(std::uint32_t mask)
{
    std::string list;
    for (const UnitInfo& unit : kUnits)
        if (mask & unit.dwMask)
            list += (list.empty() ? "" : ", ") + std::string(unit.szOptionName);
    return list.empty() ? std::string("none") : list;
}

CliParseResult ParseCliOptions(const std::vector<std::string>& arguments)
{
    CliOptions options;
    bool bOptionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto nextArgument = [&]() -> std::optional<std::string> {
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        if (!bOptionsEnded && argument == "--") {
            bOptionsEnded = true;
            continue;
        }
        if (bOptionsEnded || argument.size() < 2 || argument[0] != '-')
            return Error("unexpected argument '" + argument + "'");

        if (argument[1] == '-') {
            const std::size_t equals = argument.find('=');
            const CliOption* option = FindLong(argument.substr(2, equals == std::string::npos ? equals : equals - 2));
            if (!option)
                return Error("unknown option '" + argument + "'");
            const std::string name = std::string("--") + option->szName;
            std::optional<std::string> value;
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            if (!option->szValue && value)
                return Error(name + " takes no value");
            if (option->szValue && !value && !(value = nextArgument()))
                return Error(name + " needs a value");
            if (std::string error = option->pfnApply(options, name, value.value_or(std::string())); !error.empty())
                return Error(error);
            continue;
        }

        // A group of short options; one that takes a value takes the rest of the group or the next argument.
        for (std::size_t k = 1; k < argument.size(); ++k) {
            const CliOption* option = FindShort(argument[k]);
            if (!option)
                return Error(std::string("unknown option '-") + argument[k] + "'");
            const std::string name = std::string("--") + option->szName;
            std::optional<std::string> value;
            if (option->szValue) {
                if (k + 1 < argument.size())
                    value = argument.substr(k + 1);
                else if (!(value = nextArgument()))
                    return Error(name + " needs a value");
            }
            if (std::string error = option->pfnApply(options, name, value.value_or(std::string())); !error.empty())
                return Error(error);
            if (value)
                break;
        }
    }

    if (options.bHelp || options.bVersion)
        return { options, std::string() };
    if (options.cpuidDump
        && (options.bAll || options.bReport || options.bLoop || options.bPsy || options.units || options.cpus
            || options.library || options.timerMethod || options.repeat || options.json || options.pin))
        return Error("--cpuid-dump identifies a recorded processor and measures nothing; it takes no other option");
    if (options.bReport && options.repeat)
        return Error("--report prints the report only; it cannot be combined with --repeat");
    if (options.bLoop && options.repeat.value_or(1) > 1)
        return Error("--loop runs until Ctrl-C; it cannot be combined with --repeat");
    if (options.csv && !options.bSweep)
        return Error("--csv writes the points of --sweep; give --sweep too");
    if ((options.sweepRange || options.threads) && !options.bSweep)
        return Error(FormatString(kStrSweepOptionAlone, options.sweepRange ? "--sweep-range" : "--threads"));
    if (options.bSweep) {
        const std::pair<bool, const char*> others[] = { { options.bAll, "--all" },
            { options.units.has_value(), "--units" }, { options.bPsy, "--psy" }, { options.cpus.has_value(), "--cpus" },
            { options.bLoop, "--loop" }, { options.library.has_value(), "--library" }, { options.bReport, "--report" },
            { options.cpuidDump.has_value(), "--cpuid-dump" }, { options.repeat.has_value(), "--repeat" },
            { options.bNoSystemCheck, "--no-system-check" } };
        for (const auto& [given, name] : others)
            if (given)
                return Error(
                    std::string("--sweep measures the memory hierarchy only; it cannot be combined with ") + name);
    }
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
    constexpr std::size_t kLineWidth = 79;
    std::size_t synopsisWidth = 0;
    for (const CliOption& option : kOptions)
        synopsisWidth = std::max(synopsisWidth, Synopsis(option).size());
    const std::size_t indent = 2 + synopsisWidth + 2;

    std::string text = "Usage: ravelin-cli [OPTIONS]\n"
                       "       ravelin-cli compare A.json B.json [C.json ...] [--reference N]\n"
                       "                           [--fail-if-slower PCT] [--format text|markdown|csv]\n";
    AppendWrapped(text,
        "Describes this machine, then measures how many times faster than real time the encoder library "
        "encodes. The log goes to standard output, progress to standard error.",
        0, kLineWidth);
    text += "\n";
    for (const CliOption& option : kOptions) {
        const std::string synopsis = Synopsis(option);
        text += "  " + synopsis + std::string(indent - 2 - synopsis.size(), ' ');
        AppendWrapped(text, HelpText(option), indent, kLineWidth - indent);
    }
    const std::string compare = LoadString(kStrHelpCompare);
    const char* const paragraphs[] = {
        compare.c_str(),
        "Ctrl-C stops after the condition being measured (during the system check: the whole run); a second "
        "Ctrl-C ends at once.",
        "Exit status: 0 after a run, or after --report (which needs no encoder library); 1 when no encoder "
        "library could be bound for a run; 2 for invalid options; 3 when the log could not be written to "
        "standard output; 4 when compare --fail-if-slower found a significant slowdown; 130 when a second "
        "Ctrl-C ended the run.",
    };
    for (const char* paragraph : paragraphs) {
        text += "\n";
        AppendWrapped(text, paragraph, 0, kLineWidth);
    }
    return text;
}

} // namespace ravelin
