/*
 * Checks the command line parser without starting the program: argument lists go in, and either
 * options or one error line comes out. Parsed and ErrorOf wrap the parser for the two outcomes,
 * and most tests compare the options of two argument lists for equality. Several tests walk the
 * option table, so a new option is covered by them as soon as it is listed; one that takes a value
 * also needs an entry in kSampleValues.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "cli/cli_options.h"
#include "measure/memory_sweep.h"

namespace ravelin {
namespace {

// A valid value for each option that takes one.
const std::map<std::string, std::string> kSampleValues = {
    { "units", "mmx,sse" },
    { "cpus", "2" },
    { "pin", "0-1" },
    { "library", "mine.so" },
    { "timer-method", "2" },
    { "cpuid-dump", "dump.txt" },
    { "repeat", "3" },
    { "json", "out.json" },
    { "csv", "points.csv" },
    { "sweep-range", "16K-64M" },
    { "threads", "2" },
};

// The option an option is given with, where it means nothing alone.
const std::map<std::string, std::string> kCompanions = {
    { "csv", "--sweep" },
    { "sweep-range", "--sweep" },
    { "threads", "--sweep" },
};

// Falls back to default options after a failure is recorded, so the calling test goes on without
// reading an empty optional.
CliOptions Parsed(const std::vector<std::string>& arguments)
{
    const CliParseResult result = ParseCliOptions(arguments);
    EXPECT_TRUE(result.options.has_value()) << result.error;
    return result.options.value_or(CliOptions {});
}

// The reverse of Parsed: success is the failure here, and the text is returned for an exact
// comparison.
std::string ErrorOf(const std::vector<std::string>& arguments)
{
    const CliParseResult result = ParseCliOptions(arguments);
    EXPECT_FALSE(result.options.has_value());
    return result.error;
}

TEST(CliOptions, EverySpellingOfAnOptionMeansTheSame)
{
    for (const CliOption& option : CliOptionTable()) {
        const std::string name = std::string("--") + option.szName;
        SCOPED_TRACE(name);
        std::vector<std::vector<std::string>> spellings;
        if (option.szValue) {
            // Stops the test here, because the at() call below would throw for an option without a
            // sample.
            ASSERT_TRUE(kSampleValues.contains(option.szName)) << "give the test a sample value";
            const std::string value = kSampleValues.at(option.szName);
            // With a short letter, an option with a value has four spellings, such as "--cpus 2",
            // "--cpus=2", "-c 2" and "-c2".
            spellings = { { name, value }, { name + "=" + value } };
            if (option.cShort != 0) {
                const std::string letter = std::string("-") + option.cShort;
                spellings.push_back({ letter, value });
                spellings.push_back({ letter + value });
            }
        } else {
            spellings = { { name } };
            if (option.cShort != 0)
                spellings.push_back({ std::string("-") + option.cShort });
        }
        // The baseline to differ from. For an option that needs a companion it becomes the
        // companion alone, so that a difference cannot come from --sweep itself.
        CliOptions without;
        if (kCompanions.contains(option.szName)) {
            // The companion goes in front of each spelling, since the parser refuses these options
            // without it.
            for (auto& spelling : spellings)
                spelling.insert(spelling.begin(), kCompanions.at(option.szName));
            without = Parsed({ kCompanions.at(option.szName) });
        }
        const CliOptions first = Parsed(spellings.front());
        // Guards the comparison below: spellings that were all ignored would be equal too.
        EXPECT_FALSE(first == without) << "the option changes nothing";
        for (const auto& spelling : spellings)
            EXPECT_TRUE(Parsed(spelling) == first) << spelling.front();
    }
}

TEST(CliOptions, EachNameAndLetterBelongsToOneOption)
{
    std::map<std::string, int> names;
    std::map<char, int> letters;
    for (const CliOption& option : CliOptionTable()) {
        // The count is raised before it is compared, so the second owner of a name gives 2 and
        // fails.
        EXPECT_EQ(++names[option.szName], 1) << option.szName;
        if (option.cShort != 0) {
            EXPECT_EQ(++letters[option.cShort], 1) << option.cShort;
        }
    }
}

TEST(CliOptions, GroupedShortOptionsAndTheEndOfTheOptions)
{
    struct Case {
        std::vector<std::string> grouped;
        std::vector<std::string> apart;
    };
    // In a group, a letter that takes a value ends it: the rest of the word is the value, or the
    // next argument if nothing is left. So "-pc2" is -p and -c with "2", and "-qlmine.so" is -q
    // and -l with "mine.so". A "--" in the value's place is that value, not the end of the
    // options.
    const Case cases[] = {
        { { "-pq" }, { "--psy", "--quiet" } },
        { { "-pc2" }, { "--psy", "--cpus", "2" } },
        { { "-pc", "2" }, { "--psy", "--cpus", "2" } },
        { { "-qlmine.so" }, { "--quiet", "--library", "mine.so" } },
        // A value may start with a dash; it is taken as the value, not as an option.
        { { "--library", "-x.so" }, { "--library=-x.so" } },
        { { "-l", "--" }, { "--library=--" } },
        { { "--report", "--" }, { "--report" } },
        // The last word on progress counts.
        { { "-q", "--progress" }, { "--progress" } },
        { { "--progress", "-q" }, { "--quiet" } },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Parsed(c.grouped) == Parsed(c.apart)) << c.grouped.front();
}

TEST(CliOptions, WhatIsNoOptionIsRefusedWithOneLine)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // Whole messages are compared. A bad letter inside a group is named alone ("-px" reports
    // '-x'), while an unknown long option is quoted with its value. Errors about a short option
    // use its long name. Among the sweep ranges, 2K lies below the lower limit, 1G-4K runs
    // backwards and 4K has no upper end.
    const Case cases[] = {
        { { "--", "--all" }, "unexpected argument '--all'" },
        { { "report" }, "unexpected argument 'report'" },
        { { "-" }, "unexpected argument '-'" },
        { { "-x" }, "unknown option '-x'" },
        { { "-px" }, "unknown option '-x'" },
        { { "--fast=1" }, "unknown option '--fast=1'" },
        { { "-c" }, "--cpus needs a value" },
        { { "-c0" }, "--cpus: '0' is not a processor count; give an integer from 1" },
        { { "-l", "" }, "--library needs a file path" },
        { { "--quiet=yes" }, "--quiet takes no value" },
        { { "-ap" }, "--all measures every combination; it cannot be combined with --psy" },
        { { "--sweep", "--sweep-range", "2K-1G" },
            "--sweep-range: '2K-1G' is not a range of sizes; give MIN-MAX from 4K, with K, M or G, such as 4K-1G" },
        { { "--sweep", "--sweep-range", "1G-4K" },
            "--sweep-range: '1G-4K' is not a range of sizes; give MIN-MAX from 4K, with K, M or G, such as 4K-1G" },
        { { "--sweep", "--sweep-range=4K" },
            "--sweep-range: '4K' is not a range of sizes; give MIN-MAX from 4K, with K, M or G, such as 4K-1G" },
        { { "--sweep", "--threads", "0" },
            "--threads: '0' is not a number of threads; give an integer from 1 to 8192" },
        { { "--threads", "2" }, "--threads shapes the memory sweep; give --sweep too" },
        { { "--sweep-range", "4K-8K" }, "--sweep-range shapes the memory sweep; give --sweep too" },
        { { "--pin", "1-0" },
            "--pin: '1-0' is not a list of processors; give logical processor numbers from 0 as a list such as 0,2,4 "
            "or a range such as 0-3" },
        { { "--pin=" },
            "--pin: '' is not a list of processors; give logical processor numbers from 0 as a list such as 0,2,4 or "
            "a range such as 0-3" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.arguments), c.error) << c.arguments.front();
}

TEST(CliOptions, SweepSizesWithTheirUnits)
{
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    // Units are powers of two, so 4K is 4 * 1024 = 4096, and case does not matter. The last text
    // has valid syntax, but 99999999999 * 2^30 is about 1.07e20, beyond the 1.8e19 that 64 bits
    // hold, and must not wrap round to a small size.
    const Case cases[] = {
        { "4096", 4096 },
        { "4K", 4096 },
        { "4kb", 4096 },
        { "64M", 64ull << 20 },
        { "1G", 1ull << 30 },
        { "12GB", 12ull << 30 },
        { "100B", 100 },
        { "", std::nullopt },
        { "K", std::nullopt },
        { "4T", std::nullopt },
        { "-4K", std::nullopt },
        { "1.5M", std::nullopt },
        { "99999999999G", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSweepSize(c.text), c.bytes) << c.text;
    const CliOptions options = Parsed({ "--sweep", "--sweep-range", "4K-1G", "--threads", "4" });
    // 4K and 1G arrive as bytes, 2^12 and 2^30, with the lower end first.
    EXPECT_EQ(options.sweepRange, std::make_pair(std::uint64_t { 4096 }, std::uint64_t { 1 } << 30));
    EXPECT_EQ(options.threads, 4);
}

TEST(CliOptions, HelpShowsEveryOptionCompareAndEveryExitStatusWithinEightyColumns)
{
    const std::string usage = CliUsage();
    for (const CliOption& option : CliOptionTable()) {
        // Rebuilds the start of the option's help line from the table, such as "-p, --psy", so the
        // help cannot drift away from what the parser accepts.
        std::string synopsis
            = std::string("--") + option.szName + (option.szValue ? std::string(" ") + option.szValue : "");
        if (option.cShort != 0)
            synopsis = std::string("-") + option.cShort + ", " + synopsis;
        // The spaces on both sides tie the match to a help entry: a longer option name that begins
        // the same way does not count.
        EXPECT_NE(usage.find("  " + synopsis + " "), std::string::npos) << synopsis;
    }
    std::istringstream lines(usage);
    // 79 characters leave the last of eighty columns free, where some terminals would already
    // wrap.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
    for (const char* part : { "ravelin-cli compare A.json B.json", "--compare A B", "130 when a second Ctrl-C" })
        EXPECT_NE(usage.find(part), std::string::npos) << part;
}

} // namespace
} // namespace ravelin
