#include <gtest/gtest.h>

#include <regex>

#include "install/install_tree.h"

namespace ravelin {
namespace {

namespace fs = std::filesystem;
using testing::InstallTree;

// A user's install with --prefix: the encoder's install step records INSTPATH in the settings
// of the user who installs, and the installed console program, started from an empty folder by
// a user without any settings, finds the lumo.so installed with it (the project's own engine) and
// measures one condition.
TEST(InstalledRun, TheInstalledProgramBindsItsOwnLibraryFromAnEmptyFolder)
{
    InstallTree tree;
    const fs::path prefix = tree.Root() / "prefix";
    const InstallTree::Result install = tree.Install(prefix.string(), false);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    const fs::path library = prefix / InstallTree::Env("RAVELIN_INSTALL_LIBDIR") / "ravelin" / "lumo.so";
    const std::string settings = InstallTree::Read(tree.InstallHome() / ".config" / "Tidewolf" / "LUMO_DLL.conf");
    EXPECT_NE(settings.find("INSTPATH=" + library.string() + "\n"), std::string::npos) << settings;

    const fs::path empty = tree.Root() / "empty";
    const fs::path home = tree.Root() / "home";
    fs::create_directories(empty);
    fs::create_directories(home);
    const fs::path program = prefix / InstallTree::Env("RAVELIN_INSTALL_BINDIR") / "ravelin-cli";
    const InstallTree::Result run = tree.Run("cd " + InstallTree::Quote(empty.string())
        + " && env -u XDG_CONFIG_HOME -u LC_ALL -u LC_MESSAGES LANG=C HOME=" + InstallTree::Quote(home.string()) + " "
        + InstallTree::Quote(program.string()) + " -q --cpus 1 --no-system-check");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "ravelin-cli: encoder library " + fs::canonical(library).string() + "\n")
        << "no warning, no progress, the file bound";
    EXPECT_NE(run.out.find("\n[DLL] LUMO DLL TERN MPEG-1 Layer III engine "), std::string::npos) << run.out;
    std::smatch result;
    ASSERT_TRUE(
        std::regex_search(run.out, result, std::regex(R"(\n\[RESULT\]  ([0-9.]+)x  / PSY No / UNIT[A-Z0-9 ]*\n$)")))
        << run.out;
    EXPECT_GT(std::stod(result[1]), 0.0) << "the library encoded";
    EXPECT_TRUE(fs::is_empty(empty)) << "nothing written where it ran";
    EXPECT_TRUE(fs::is_empty(home)) << "no settings written";
}

} // namespace
} // namespace ravelin
