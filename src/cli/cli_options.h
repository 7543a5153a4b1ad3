#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ravelin {

// When progress is written to standard error.
enum class ProgressDisplay {
    OnTerminal, // only when standard error is a terminal (redrawn in place)
    Always, // also into a pipe or file, one line per step
    Never,
};

// What the console front end was asked to do.
struct CliOptions {
    bool bAll = false;
    bool bPsy = false;
    bool bLoop = false;
    bool bReport = false;
    bool bHelp = false;
    bool bVersion = false;
    bool bNoSystemCheck = false; // identify the processor only; measure nothing of the machine
    std::optional<std::uint32_t> units; // unit-state bits; 0 for "none"
    std::optional<std::vector<int>> cpus; // one condition per count, in this order
    std::optional<std::vector<int>> pin; // the logical processors the whole run may use, ascending
    std::optional<int> repeat; // samples per condition
    std::optional<std::string> json; // where the result document goes; "-" for standard output
    std::optional<std::string> library;
    std::optional<int> timerMethod;
    std::optional<std::string> cpuidDump; // identify a recorded dump instead of measuring
    ProgressDisplay progress = ProgressDisplay::OnTerminal;
    bool bSweep = false; // the memory sweep instead of the benchmark
    std::optional<std::string> csv; // where --sweep also writes its points
    std::optional<std::pair<std::uint64_t, std::uint64_t>> sweepRange; // --sweep-range, bytes
    std::optional<int> threads; // --threads: bandwidth threads of --sweep

    bool operator==(const CliOptions&) const = default;
};

// One command-line option. The table of them is the only place an option is spelled: the
// parser, --help and the tests of the manual page, the README and the completion all read it.
struct CliOption {
    const char* szName; // the long form without its "--"
    char cShort; // the short form's letter, 0 for none
    const char* szValue; // the value's name in --help; nullptr for an option without a value
    const char* szHelp; // its --help text when the string table has none (see HelpText)
    // Records the option; the error line when the value is not valid. name is the long form.
    std::string (*pfnApply)(CliOptions& options, const std::string& name, const std::string& value);
};

std::span<const CliOption> CliOptionTable();

// An option's text in --help, in the language of the process.
std::string HelpText(const CliOption& option);

struct CliParseResult {
    std::optional<CliOptions> options;
    std::string error; // set when options is empty
};

// getopt_long's conventions: "--name value", "--name=value", "-x value", "-xvalue", grouped
// short options ("-pq"), and "--" ending the options.
CliParseResult ParseCliOptions(const std::vector<std::string>& arguments);

// The text of --help.
std::string CliUsage();

// The units of a mask under the names --units takes, e.g. "mmx, sse2"; "none" for no unit.
std::string UnitOptionNames(std::uint32_t mask);

} // namespace ravelin
