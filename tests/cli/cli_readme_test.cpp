#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "cli/cli_options.h"

namespace ravelin {
namespace {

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
    const std::size_t end = readme.find("\n## ", section + 1);

    std::set<std::string> named;
    std::istringstream lines(readme.substr(section, end - section));
    const std::regex spelling(R"(`(--?[A-Za-z][a-z-]*)[ `])");
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `", 0) != 0)
            continue;
        const std::string first = line.substr(0, line.find(" | ", 2));
        for (std::sregex_iterator it(first.begin(), first.end(), spelling), none; it != none; ++it)
            named.insert((*it)[1]);
    }

    std::set<std::string> options;
    for (const CliOption& option : CliOptionTable()) {
        options.insert(std::string("--") + option.szName);
        if (option.cShort != 0)
            options.insert(std::string("-") + option.cShort);
    }
    EXPECT_EQ(named, options);
}

} // namespace
} // namespace ravelin
