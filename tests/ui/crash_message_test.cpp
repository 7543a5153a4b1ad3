#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/fake_encoders.h"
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

// The dialog program started with a library that crashes it while it is being bound: the line
// on standard error, then a message box in a fresh copy of the program, which the crashed one
// waits for before the signal ends it. Nobody can press OK on the offscreen platform, so the
// script ends the box's process once it has seen it (started as the program with the text).
TEST(CrashMessage, TheDialogProgramShowsTheLineThenABoxAndEndsBySignal)
{
    const testing::ScratchFolder scratch("ravelin_crash_");
    const std::filesystem::path& dir = scratch.Path();
    std::filesystem::create_directories(dir / "config");
    const std::filesystem::path library = dir / "lumo.so";
    std::filesystem::copy_file(testing::FakeEncoderPath("fake_crash_in_init.so"), library);

    // $1 the folder, $2 the program.
    const char* const script = R"(cd "$1" || exit 1
env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 LANG=C XDG_CONFIG_HOME="$1/config" "$2" >out 2>err &
pid=$!
for i in $(seq 1 600); do grep -qs 'encoder library' err && break; sleep 0.05; done
for i in $(seq 1 600); do
    box=$(cat /proc/$pid/task/*/children 2>/dev/null | tr -d ' ')
    [ -n "$box" ] && grep -qsa -e --crash-message /proc/$box/cmdline && break
    sleep 0.05
done
if [ -n "$box" ]; then
    tr '\0' '\n' </proc/$box/cmdline >box
    kill -0 $pid && echo waiting >parent
    kill $box
fi
wait $pid
echo $? >code
)";
    std::ofstream(dir / "run.sh") << script;
    const std::string command
        = "sh '" + dir.string() + "/run.sh' '" + dir.string() + "' '" + std::getenv("RAVELIN_GUI") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const std::string text = "SIGSEGV (segmentation fault) while using the encoder library " + library.string();
    EXPECT_NE(Read(dir / "err").find("ravelin: " + text + "\n"), std::string::npos) << Read(dir / "err");
    const std::string box = Read(dir / "box");
    EXPECT_NE(box.find("\n--crash-message\n" + text + "\n"), std::string::npos) << box;
    EXPECT_EQ(Read(dir / "parent"), "waiting\n") << "the crashed program waits for the box";
    EXPECT_EQ(std::atoi(Read(dir / "code").c_str()), 128 + 11);
}

// A library that calls exit(0) while it is being bound: one line names it, a box in a child of
// the program says the same, and that child goes when the program goes, however it ends.
TEST(CrashMessage, AnExitInsideTheLibraryIsNamedAndItsBoxNeverOutlivesTheProgram)
{
    const testing::ScratchFolder scratch("ravelin_crash_");
    const std::filesystem::path& dir = scratch.Path();
    std::filesystem::create_directories(dir / "config");
    const std::filesystem::path library = dir / "lumo.so";
    std::filesystem::copy_file(testing::FakeEncoderPath("fake_exits_in_init.so"), library);

    // $1 the folder, $2 the program. The program is killed while it waits for its box.
    const char* const script = R"(cd "$1" || exit 1
env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 LANG=C XDG_CONFIG_HOME="$1/config" "$2" >out 2>err &
pid=$!
for i in $(seq 1 600); do
    box=$(cat /proc/$pid/task/*/children 2>/dev/null | tr -d ' ')
    [ -n "$box" ] && grep -qsa -e --crash-message /proc/$box/cmdline && break
    sleep 0.05
done
[ -n "$box" ] && tr '\0' '\n' </proc/$box/cmdline >box
kill -9 $pid
wait $pid
for i in $(seq 1 600); do
    [ -n "$box" ] && [ -e /proc/$box ] && ! grep -qs '^State:.*Z' /proc/$box/status || break
    sleep 0.05
done
if [ -n "$box" ] && [ -e /proc/$box ] && ! grep -qs '^State:.*Z' /proc/$box/status; then
    echo alive >left
    kill $box
fi
)";
    std::ofstream(dir / "run.sh") << script;
    const std::string command
        = "sh '" + dir.string() + "/run.sh' '" + dir.string() + "' '" + std::getenv("RAVELIN_GUI") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const std::string text
        = "the encoder library " + library.string() + " ended the program with exit(0) during one of its calls";
    EXPECT_NE(Read(dir / "err").find("ravelin: " + text + "\n"), std::string::npos) << Read(dir / "err");
    EXPECT_NE(Read(dir / "box").find("\n--crash-message\n" + text + "\n"), std::string::npos) << Read(dir / "box");
    EXPECT_EQ(Read(dir / "left"), "") << "the box outlived the program";
}

} // namespace
} // namespace ravelin
