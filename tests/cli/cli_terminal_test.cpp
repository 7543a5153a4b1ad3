#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/fake_encoders.h"

namespace ravelin {
namespace {

using testing::CliRunner;
using testing::FakeEncoderPath;

// What a terminal shows after it has received the text: carriage return, line feed, "erase to
// the end of the line" and printing characters, which is all the program writes.
struct Screen {
    std::vector<std::string> lines { std::string() };
    std::size_t nColumn = 0;
    bool bUnknownSequence = false;

    explicit Screen(const std::string& received)
    {
        for (std::size_t i = 0; i < received.size(); ++i) {
            const char c = received[i];
            std::string& line = lines.back();
            if (c == '\r') {
                nColumn = 0;
            } else if (c == '\n') {
                lines.emplace_back();
                nColumn = 0;
            } else if (c == '\x1b') {
                if (received.compare(i, 3, "\x1b[K") == 0) {
                    line.resize(std::min(line.size(), nColumn));
                    i += 2;
                } else {
                    bUnknownSequence = true;
                }
            } else {
                if (line.size() <= nColumn)
                    line.resize(nColumn + 1, ' ');
                line[nColumn++] = c;
            }
        }
    }
};

// The log's lines as a file receives them, without the title line and its time stamp; after
// the final line break an empty one, where the cursor is.
std::vector<std::string> LogLinesAfterTheTitle(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = text.find('\n');
    while (start != std::string::npos) {
        const std::size_t end = text.find('\n', start + 1);
        lines.push_back(text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
        start = end;
    }
    return lines;
}

// After a run on a terminal the screen holds the log and nothing else: the progress bar has
// neither overwritten a line of the log nor stayed behind, and the shell's prompt starts a line
// of its own.
TEST(CliTerminal, TheScreenEndsWithTheLogAndTheCursorOnAFreshLine)
{
    const std::string library = FakeEncoderPath("fake_ends_at_once.so");
    const std::vector<std::vector<std::string>> runs = {
        { "--cpus", "1", "--library", library },
        { "--all", "--library", library },
        { "--report" },
        {},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.empty() ? std::string("no options") : args.front());
        CliRunner cli;
        const CliRunner::Result piped = cli.Run(args);
        const CliRunner::Result terminal = cli.RunOnTerminal(args);
        EXPECT_EQ(terminal.exitCode, piped.exitCode);

        const Screen screen(terminal.out);
        EXPECT_FALSE(screen.bUnknownSequence);
        EXPECT_EQ(screen.nColumn, 0u);
        ASSERT_FALSE(screen.lines.empty());
        EXPECT_EQ(screen.lines.back(), "");
        // What a file receives (standard output alone) ends the screen; only the warnings of
        // standard error may come before it.
        const std::vector<std::string> log = LogLinesAfterTheTitle(piped.out);
        ASSERT_GE(screen.lines.size(), log.size());
        const std::vector<std::string> shown(
            screen.lines.end() - static_cast<std::ptrdiff_t>(log.size()), screen.lines.end());
        EXPECT_EQ(shown, log) << terminal.out;
        if (!args.empty() && args.front() != "--report") {
            EXPECT_NE(terminal.out.find("%\r\x1b[K"), std::string::npos) << "the bar was drawn\n" << terminal.out;
        }
    }
}

TEST(CliTerminal, QuietDrawsNoBar)
{
    CliRunner cli;
    const CliRunner::Result result
        = cli.RunOnTerminal({ "-q", "--all", "--library", FakeEncoderPath("fake_ends_at_once.so") });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("[RESULT]"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find('%'), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
}

} // namespace
} // namespace ravelin
