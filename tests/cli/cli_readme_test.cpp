/*
 * Holds the README to what the command-line program does. One test replays each `compare` sample
 * in a scratch folder and looks for the shown lines in the program's output and errors; the other
 * sets the option names in the README's table against CliOptionTable(). Both read README.md from
 * the folder that RAVELIN_SOURCE_DIR names, so the variable must be set before they run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_runner.h"

namespace ravelin {
namespace {

std::string ReadReadme()
{
    std::ifstream file(std::string(std::getenv("RAVELIN_SOURCE_DIR")) + "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Line ends are dropped, and a final one adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Each README sample of `compare` on the test documents is what the program prints: its lines
// come in the program's order ("..." and a note that tables are left out skip some), and a shown
// `echo $?` is the exit status.
TEST(CliReadme, TheCompareSamplesAreWhatTheProgramPrints)
{
    const std::vector<std::string> readme = Lines(ReadReadme());
    const std::string prompt = "$ ravelin-cli compare ";
    int samples = 0;
    for (std::size_t i = 0; i < readme.size(); ++i) {
        if (readme[i].rfind(prompt, 0) != 0)
            continue;
        ++samples;
        std::vector<std::string> args { "compare" };
        std::istringstream words(readme[i].substr(prompt.size()));
        for (std::string word; words >> word;)
            args.push_back(word);

        testing::CliRunner cli;
        // Samples name their documents without a folder, so each one is copied into the working
        // directory the program starts in.
        for (const std::string& name : args)
            if (name.size() > 5 && name.substr(name.size() - 5) == ".json")
                std::filesystem::copy_file(
                    std::string(std::getenv("RAVELIN_SOURCE_DIR")) + "/tests/data/results/" + name,
                    cli.WorkDir() / name);
        // Without AsGiven the runner would put --no-system-check in front of `compare`.
        const testing::CliRunner::Result run = cli.AsGiven().Run(args);

        const std::vector<std::string> out = Lines(run.out);
        const std::vector<std::string> err = Lines(run.err);
        // One position for each stream, and each only moves forward. Lines the README leaves out
        // are passed over, but a shown line that comes too early in the README is not found.
        std::size_t outAt = 0;
        std::size_t errAt = 0;
        for (std::size_t j = i + 1; j < readme.size() && readme[j] != "```"; ++j) {
            const std::string& line = readme[j];
            if (line == "..." || line.empty())
                continue;
            if (line == "$ echo $?") {
                ASSERT_LT(j + 1, readme.size());
                EXPECT_EQ(std::to_string(run.exitCode), readme[j + 1]) << readme[i];
                break;
            }
            // The program's own messages are looked for in standard error, all other shown lines
            // in standard output.
            const bool fromErr = line.rfind("ravelin-cli: ", 0) == 0;
            const std::vector<std::string>& lines = fromErr ? err : out;
            std::size_t& at = fromErr ? errAt : outAt;
            while (at < lines.size() && lines[at] != line)
                ++at;
            EXPECT_LT(at, lines.size()) << readme[i]
                                        << "\nthe README shows a line the program does not print (in this order):\n"
                                        << line << "\nthe program printed:\n"
                                        << run.out << run.err;
            // Steps past the match, so a line shown twice must also be printed twice.
            if (at < lines.size())
                ++at;
        }
    }
    // If the prompt in the README changed, the loop would match nothing and pass; this count makes
    // that fail.
    EXPECT_GE(samples, 3);
}

// The README's table of console options names exactly the options the program takes, each
// with its short form.
TEST(CliReadme, TheOptionsTableNamesEveryOptionAndNoOther)
{
    std::ifstream file(std::string(std::getenv("RAVELIN_SOURCE_DIR")) + "/README.md");
    ASSERT_TRUE(file) << "README.md";
    std::stringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    const std::size_t section = readme.find("\n## Console options\n");
    ASSERT_NE(section, std::string::npos);
    // The search starts one character on, or it would find this section's own heading. For a last
    // section, end is npos and substr runs to the end of the text.
    const std::size_t end = readme.find("\n## ", section + 1);

    std::set<std::string> named;
    std::istringstream lines(readme.substr(section, end - section));
    // The name ends at a space or a backquote, so `--cpus LIST` gives "--cpus" and `-c` gives
    // "-c".
    const std::regex spelling(R"(`(--?[A-Za-z][a-z-]*)[ `])");
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `", 0) != 0)
            continue;
        // Only the first cell counts; an option mentioned in a later column is not taken as named
        // by the table.
        const std::string first = line.substr(0, line.find(" | ", 2));
        for (std::sregex_iterator it(first.begin(), first.end(), spelling), none; it != none; ++it)
            named.insert((*it)[1]);
    }

    std::set<std::string> options;
    for (const CliOption& option : CliOptionTable()) {
        options.insert(std::string("--") + option.szName);
        // A zero cShort means that the option has no short form.
        if (option.cShort != 0)
            options.insert(std::string("-") + option.cShort);
    }
    EXPECT_EQ(named, options);
}

} // namespace
} // namespace ravelin
