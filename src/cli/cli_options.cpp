/*
 * Turns the command line into a CliOptions, or into one error line, and builds the --help text
 * from the same option table. The parser splits each argument into an option and its value, finds
 * the table row, and calls that row's function, which checks and stores the value; a non-empty
 * string from it ends the parse. Values are judged as they arrive, but combinations only after the
 * last argument, so the order in which options are given does not change which combinations are
 * refused. A new option needs a table row, a help text, and often an entry in those combination
 * checks.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "bench/units.h"
#include "cli/processor_list.h"
#include "measure/memory_sweep.h"
#include "platform/processor_affinity.h"
#include "text/format_text.h"
#include "text/strings.h"
#include "text/text_wrap.h"

namespace ravelin {
namespace {

// More samples than anyone waits for; the bound keeps a mistyped count from growing a huge list.
constexpr int kMostRepeats = 1000;

// Accepts the text only when the number takes up the whole of it: "12x" stops at the x and is
// refused, as are "+5", " 5" and a value too large for an int. A negative number passes, so
// callers check the range themselves.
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
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Returns the OR of the named units' masks, so a repeated name changes nothing and one unknown
// name refuses the whole list. Case is ignored, but spaces are not trimmed.
std::optional<std::uint32_t> ParseUnits(const std::string& list)
{
    // Zero is a real result here, distinct from the empty optional that reports a bad list.
    if (Lower(list) == "none")
        return 0u;
    std::uint32_t mask = 0;
    std::size_t start = 0;
    for (;;) {
        // For "mmx,sse2" the first comma is at 3, so the name is the 3 characters from 0 and the
        // next search starts at 4. No comma follows, and the rest of the text is the last name.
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

// The empty options member is what tells the caller that parsing failed.
CliParseResult Error(std::string message)
{
    return { std::nullopt, std::move(message) };
}

// The member pointer is a template argument, so each flag gets a plain function that fits the
// table's function pointer without any captured state.
template <bool CliOptions::*flag> std::string Switch(CliOptions& options, const std::string&, const std::string&)
{
    options.*flag = true;
    return {};
}

// Both progress options write the same field, so the later one on the command line wins.
template <ProgressDisplay display> std::string Progress(CliOptions& options, const std::string&, const std::string&)
{
    options.progress = display;
    return {};
}

template <std::optional<std::string> CliOptions::*file>
std::string FilePath(CliOptions& options, const std::string& name, const std::string& value)
{
    // "--json=" does supply a value, an empty one, so it passes the parser's missing-value check
    // and has to be refused here.
    if (value.empty())
        return FormatString(kStrOptNeedsFile, name.c_str());
    options.*file = value;
    return {};
}

// "none" stores 0, which still counts as given: the combination checks ask whether the optional
// holds a value, not whether a bit is set.
std::string Units(CliOptions& options, const std::string& name, const std::string& value)
{
    options.units = ParseUnits(value);
    if (!options.units)
        return FormatString(kStrOptBadUnits, name.c_str(), value.c_str());
    return {};
}

std::string Cpus(CliOptions& options, const std::string& name, const std::string& value)
{
    options.cpus = ParseProcessorList(value);
    if (options.cpus)
        return {};
    // The message follows what was apparently meant: "abc" gets the error for a single count,
    // while "1,x" has a comma and gets the one for a list.
    if (value.find_first_of(",-") == std::string::npos)
        return FormatString(kStrOptBadCount, name.c_str(), value.c_str());
    return FormatString(kStrOptBadCountList, name.c_str(), value.c_str());
}

std::string Pin(CliOptions& options, const std::string& name, const std::string& value)
{
    options.pin = ParseKernelProcessorList(value);
    // A list that parses but names no processor is refused too, since the run would have nothing
    // to run on.
    if (!options.pin || options.pin->empty())
        return FormatString(kStrPinBadList, name.c_str(), value.c_str());
    return {};
}

std::string SweepRange(CliOptions& options, const std::string& name, const std::string& value)
{
    const std::optional<MemorySweepRange> range = ParseMemorySweepRange(value);
    if (!range)
        return FormatString(kStrSweepRangeBad, name.c_str(), value.c_str());
    // Stored as a plain pair of byte counts, minimum first; CliMain builds the MemorySweepRange
    // from it again.
    options.sweepRange = std::make_pair(range->qwMinBytes, range->qwMaxBytes);
    return {};
}

// More threads than any machine has processors is a typing error.
constexpr int kMostThreads = 8192;

std::string Threads(CliOptions& options, const std::string& name, const std::string& value)
{
    options.threads = ParseInteger(value);
    // The empty check comes first because the comparisons after it dereference the optional. The
    // bounds themselves are allowed: 1 and 8192 pass, 0 and 8193 do not.
    if (!options.threads || *options.threads < 1 || *options.threads > kMostThreads)
        return FormatString(kStrThreadsBad, name.c_str(), value.c_str(), kMostThreads);
    return {};
}

std::string Repeat(CliOptions& options, const std::string& name, const std::string& value)
{
    options.repeat = ParseInteger(value);
    // Same pattern as Threads: a bad value may stay in options, which does no harm because the
    // error makes the parser discard them.
    if (!options.repeat || *options.repeat < 1 || *options.repeat > kMostRepeats)
        return FormatString(kStrOptBadRepeat, name.c_str(), value.c_str(), kMostRepeats);
    return {};
}

std::string TimerMethod(CliOptions& options, const std::string& name, const std::string& value)
{
    options.timerMethod = ParseInteger(value);
    // The range matches the "0..3" that the table shows in --help; change both together.
    if (!options.timerMethod || *options.timerMethod < 0 || *options.timerMethod > 3)
        return FormatString(kStrOptBadTimer, name.c_str(), value.c_str());
    return {};
}

// clang-format off
constexpr CliOption kOptions[] = {
    { "all", 'a', nullptr, "", Switch<&CliOptions::bAll> },
    { "units", 'u', "LIST", "", Units },
    { "psy", 'p', nullptr, "", Switch<&CliOptions::bPsy> },
    { "cpus", 'c', "LIST", "", Cpus },
    { "pin", 0, "LIST", "", Pin },
    { "repeat", 0, "K", "", Repeat },
    { "json", 0, "FILE", "", FilePath<&CliOptions::json> },
    { "loop", 0, nullptr, "", Switch<&CliOptions::bLoop> },
    { "library", 'l', "PATH", "", FilePath<&CliOptions::library> },
    { "timer-method", 0, "0..3", "", TimerMethod },
    { "report", 0, nullptr, "", Switch<&CliOptions::bReport> },
    { "no-system-check", 0, nullptr, "", Switch<&CliOptions::bNoSystemCheck> },
    { "cpuid-dump", 0, "FILE", "", FilePath<&CliOptions::cpuidDump> },
    { "sweep", 0, nullptr, "", Switch<&CliOptions::bSweep> },
    { "sweep-range", 0, "MIN-MAX", "", SweepRange },
    { "threads", 0, "N", "", Threads },
    { "csv", 0, "FILE", "", FilePath<&CliOptions::csv> },
    { "quiet", 'q', nullptr, "", Progress<ProgressDisplay::Never> },
    { "progress", 0, nullptr, "", Progress<ProgressDisplay::Always> },
    { "help", 'h', nullptr, "", Switch<&CliOptions::bHelp> },
    { "version", 'V', nullptr, "", Switch<&CliOptions::bVersion> },
};
// clang-format on

const CliOption* FindLong(const std::string& name)
{
    // Only the full name matches. An abbreviation such as "--rep" is an unknown option, even where
    // it would be unambiguous.
    for (const CliOption& option : kOptions)
        if (name == option.szName)
            return &option;
    return nullptr;
}

const CliOption* FindShort(char letter)
{
    // The test for 0 keeps options without a short form from matching a NUL character.
    for (const CliOption& option : kOptions)
        if (option.cShort != 0 && letter == option.cShort)
            return &option;
    return nullptr;
}

// The option's usage as --help shows it, e.g. "-c, --cpus N" or "    --loop".
std::string Synopsis(const CliOption& option)
{
    // The four spaces are as wide as "-c, ", so the long names line up whether or not there is a
    // short form.
    std::string text = option.cShort != 0 ? std::string("-") + option.cShort + ", " : std::string("    ");
    text += std::string("--") + option.szName;
    if (option.szValue)
        text += std::string(" ") + option.szValue;
    return text;
}

} // namespace

// An option's lines in --help, from the string table.
std::string HelpText(const CliOption& option)
{
    // Pairs option names with string ids. An option missing from this list falls back to its
    // szHelp, which is empty in the present table, so a new option without an entry here would
    // appear in --help with no description.
    const std::pair<const char*, int> kHelpIds[]
        = { { "all", kStrHelpAll }, { "units", kStrHelpUnits }, { "psy", kStrHelpPsy }, { "cpus", kStrHelpCpus },
              { "pin", kStrHelpPin }, { "repeat", kStrHelpRepeat }, { "json", kStrHelpJson }, { "loop", kStrHelpLoop },
              { "library", kStrHelpLibrary }, { "timer-method", kStrHelpTimerMethod }, { "report", kStrHelpReport },
              { "no-system-check", kStrHelpNoSystemCheck }, { "cpuid-dump", kStrHelpCpuidDump },
              { "sweep", kStrHelpSweep }, { "csv", kStrHelpCsv }, { "sweep-range", kStrHelpSweepRange },
              { "threads", kStrHelpThreads }, { "quiet", kStrHelpQuiet }, { "progress", kStrHelpProgress },
              { "help", kStrHelpHelp }, { "version", kStrHelpVersion } };
    for (const auto& [name, id] : kHelpIds)
        if (std::string(option.szName) == name)
            return LoadString(id);
    return option.szHelp;
}

std::span<const CliOption> CliOptionTable()
{
    return kOptions;
}

// Names come out in the order of kUnits, not in the order they were typed. Bits that belong to no
// unit are dropped, so a mask of only such bits also gives "none".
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
        // Moves i past the argument it returns, so the main loop does not read the value as an
        // option. The value is taken whatever it looks like, which is how "--json -" works.
        const auto nextArgument = [&]() -> std::optional<std::string> {
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        if (!bOptionsEnded && argument == "--") {
            bOptionsEnded = true;
            continue;
        }
        // No positional arguments exist, so whatever follows "--" is an error, and so are a bare
        // word, an empty argument and a lone "-".
        if (bOptionsEnded || argument.size() < 2 || argument[0] != '-')
            return Error(FormatString(kStrOptUnexpected, argument.c_str()));

        if (argument[1] == '-') {
            const std::size_t equals = argument.find('=');
            // For "--cpus=2" the equals sign is at 6, so 4 characters from position 2 give "cpus".
            // Without one, npos as the count takes the rest of the argument.
            const CliOption* option = FindLong(argument.substr(2, equals == std::string::npos ? equals : equals - 2));
            if (!option)
                return Error(FormatString(kStrOptUnknown, argument.c_str()));
            const std::string name = std::string("--") + option->szName;
            std::optional<std::string> value;
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            // Even an empty value is refused for a switch: "--all=" fails just as "--all=yes"
            // does.
            if (!option->szValue && value)
                return Error(FormatString(kStrOptNoValue, name.c_str()));
            // The next argument is consumed only when the option wants a value and no equals sign
            // supplied one; the assignment inside the condition does both the fetch and the test.
            if (option->szValue && !value && !(value = nextArgument()))
                return Error(FormatString(kStrOptNeedsValue, name.c_str()));
            if (std::string error = option->pfnApply(options, name, value.value_or(std::string())); !error.empty())
                return Error(error);
            continue;
        }

        // A group of short options; one that takes a value takes the rest of the group or the next argument.
        for (std::size_t k = 1; k < argument.size(); ++k) {
            // "-pc2" sets p, then c takes the remaining "2" as its value.
            const CliOption* option = FindShort(argument[k]);
            if (!option)
                return Error(FormatString(kStrOptUnknown, (std::string("-") + argument[k]).c_str()));
            // Errors use the long name even when the short form was typed.
            const std::string name = std::string("--") + option->szName;
            std::optional<std::string> value;
            if (option->szValue) {
                // The equals sign has no meaning in the short form: "-c=2" passes "=2" as the
                // value.
                if (k + 1 < argument.size())
                    value = argument.substr(k + 1);
                else if (!(value = nextArgument()))
                    return Error(FormatString(kStrOptNeedsValue, name.c_str()));
            }
            if (std::string error = option->pfnApply(options, name, value.value_or(std::string())); !error.empty())
                return Error(error);
            // The value used up the rest of the group, or the next argument, so no letters are
            // left to read.
            if (value)
                break;
        }
    }

    // Help and version skip the combination checks, so "--help --csv x" still shows the help. A
    // malformed or unknown argument has already returned an error by this point.
    if (options.bHelp || options.bVersion)
        return { options, std::string() };
    // --sweep is not listed because the sweep check below refuses the pair; --csv, --sweep-range
    // and --threads fail without --sweep. --no-system-check and the progress options are accepted
    // beside a dump.
    if (options.cpuidDump
        && (options.bAll || options.bReport || options.bLoop || options.bPsy || options.units || options.cpus
            || options.library || options.timerMethod || options.repeat || options.json || options.pin))
        return Error(LoadString(kStrOptCpuidDumpAlone));
    if (options.bReport && options.repeat)
        return Error(FormatString(kStrOptReportWith, "--repeat"));
    // "--repeat 1" is accepted with --loop, as it asks for no more than a single sample.
    if (options.bLoop && options.repeat.value_or(1) > 1)
        return Error(LoadString(kStrOptLoopRepeat));
    if (options.csv && !options.bSweep)
        return Error(LoadString(kStrOptCsvNeedsSweep));
    // With both options given, the message names --sweep-range.
    if ((options.sweepRange || options.threads) && !options.bSweep)
        return Error(FormatString(kStrSweepOptionAlone, options.sweepRange ? "--sweep-range" : "--threads"));
    // The first conflict in list order is the one reported. --timer-method, --json, --pin and the
    // progress options are left out because they apply to a sweep too.
    if (options.bSweep) {
        const std::pair<bool, const char*> others[] = { { options.bAll, "--all" },
            { options.units.has_value(), "--units" }, { options.bPsy, "--psy" }, { options.cpus.has_value(), "--cpus" },
            { options.bLoop, "--loop" }, { options.library.has_value(), "--library" }, { options.bReport, "--report" },
            { options.cpuidDump.has_value(), "--cpuid-dump" }, { options.repeat.has_value(), "--repeat" },
            { options.bNoSystemCheck, "--no-system-check" } };
        for (const auto& [given, name] : others)
            if (given)
                return Error(FormatString(kStrOptSweepWith, name));
    }
    const char* const conflictsWithAll[] = { "--loop", "--units", "--psy", "--cpus" };
    // Must keep the order of conflictsWithAll, since the loop uses one index for both and its
    // bound of 4 is the length of each.
    const bool given[] = { options.bLoop, options.units.has_value(), options.bPsy, options.cpus.has_value() };
    for (std::size_t k = 0; k < 4; ++k) {
        // --report with --all is caught at k = 0 whatever else was given. "--report --cpus 2"
        // passes three rounds and fails at k = 3, which names --cpus.
        if (options.bReport && (given[k] || options.bAll))
            return Error(FormatString(kStrOptReportWith, options.bAll ? "--all" : conflictsWithAll[k]));
        if (options.bAll && given[k])
            return Error(FormatString(kStrOptAllWith, conflictsWithAll[k]));
    }
    return { options, std::string() };
}

std::string CliUsage()
{
    constexpr std::size_t kLineWidth = 79;
    // The widest synopsis has to be known before the first option is written, so the table is
    // walked twice.
    std::size_t synopsisWidth = 0;
    for (const CliOption& option : kOptions)
        synopsisWidth = std::max(synopsisWidth, Synopsis(option).size());
    // Two spaces before the synopsis and two after the widest one. That is "    --sweep-range
    // MIN-MAX" with 25 characters, so the help texts start at column 29 and have 79 - 29 = 50
    // columns.
    const std::size_t indent = 2 + synopsisWidth + 2;

    std::string text = LoadString(kStrHelpUsage) + "\n";
    AppendWrapped(text, LoadString(kStrHelpIntro), 0, kLineWidth);
    text += "\n";
    for (const CliOption& option : kOptions) {
        const std::string synopsis = Synopsis(option);
        // Pads to the help column: "    --loop" has 10 characters and gets 29 - 2 - 10 = 17
        // spaces. The subtraction cannot wrap below zero, because indent comes from the longest
        // synopsis.
        text += "  " + synopsis + std::string(indent - 2 - synopsis.size(), ' ');
        AppendWrapped(text, HelpText(option), indent, kLineWidth - indent);
    }
    for (const int paragraph : { kStrHelpCompare, kStrHelpCtrlC, kStrHelpExitStatus }) {
        text += "\n";
        AppendWrapped(text, LoadString(paragraph), 0, kLineWidth);
    }
    return text;
}

} // namespace ravelin
