#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ravelin {

// What the console front end was asked to do.
struct CliOptions {
    bool bAll = false;
    bool bPsy = false;
    bool bLoop = false;
    bool bReport = false;
    bool bHelp = false;
    bool bVersion = false;
    bool bNoSystemCheck = false; // skip identifying and measuring the machine
    std::optional<std::uint32_t> units; // unit-state bits; 0 for "none"
    std::optional<std::vector<int>> cpus; // one condition per count, in this order
    std::optional<int> repeat; // samples per condition
    std::optional<std::string> json; // where the result document goes; "-" for standard output
    std::optional<std::string> library;
    std::optional<int> timerMethod;
    std::optional<std::string> cpuidDump; // identify a recorded dump instead of measuring
};

struct CliParseResult {
    std::optional<CliOptions> options;
    std::string error; // set when options is empty
};

CliParseResult ParseCliOptions(const std::vector<std::string>& arguments);

// The text of --help.
std::string CliUsage();

// The units of a mask under the names --units takes, e.g. "mmx, sse2"; "none" for no unit.
std::string UnitOptionNames(std::uint32_t mask);

} // namespace ravelin
