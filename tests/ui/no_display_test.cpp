#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_folder.h"

namespace ravelin {
namespace {

std::string Read(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The dialog program with no display to connect to, in both languages: one line on standard
// error and status 1, not Qt's abort. Unset, and set to a display no server answers on.
TEST(NoDisplay, TheDialogProgramSaysSoInOneLineAndEndsWithStatus1)
{
    const testing::ScratchFolder scratch("ravelin_no_display_");
    const std::filesystem::path& dir = scratch.Path();
    struct Case {
        const char* display;
        const char* lang;
        const char* line;
    };
    const Case cases[] = {
        { "", "C", "ravelin: no display; set DISPLAY or run ravelin-cli\n" },
        { "DISPLAY=:4093", "C", "ravelin: no display; set DISPLAY or run ravelin-cli\n" },
        { "", "ja_JP.UTF-8", "ravelin: ディスプレイがありません。DISPLAY を設定するか ravelin-cli を使ってください\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.display) + " " + c.lang);
        const std::string command = std::string("cd '") + dir.string()
            + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE -u LC_ALL "
              "-u LC_MESSAGES XDG_CONFIG_HOME=. LANG="
            + c.lang + " " + c.display + " '" + std::getenv("RAVELIN_GUI") + "' >out 2>err; echo $? >code";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(Read(dir / "code"), "1\n");
        EXPECT_EQ(Read(dir / "err"), c.line);
        EXPECT_EQ(Read(dir / "out"), "");
    }
}

// --help is answered before any display is looked for, in the language of the locale.
TEST(NoDisplay, HelpComesInTheLocalesLanguage)
{
    const testing::ScratchFolder scratch("ravelin_gui_help_");
    const std::filesystem::path& dir = scratch.Path();
    const std::pair<const char*, const char*> cases[]
        = { { "C", "Usage: ravelin [OPTIONS]\n" }, { "ja_JP.UTF-8", "使い方: ravelin [オプション]\n" } };
    for (const auto& [lang, head] : cases) {
        const std::string command = "cd '" + dir.string() + "' && env -u LC_ALL -u LC_MESSAGES LANG=" + lang + " '"
            + std::getenv("RAVELIN_GUI") + "' --help >out 2>err; echo $? >code";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(Read(dir / "code"), "0\n") << lang;
        EXPECT_EQ(Read(dir / "out").rfind(head, 0), 0u) << lang << "\n" << Read(dir / "out");
    }
}

} // namespace
} // namespace ravelin
