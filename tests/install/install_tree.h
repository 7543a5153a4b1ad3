#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_folder.h"

namespace ravelin::testing {

// Runs shell commands in a scratch folder and installs this build into it with cmake --install.
class InstallTree {
public:
    struct Result {
        std::string out;
        std::string err;
        int exitCode = -1;
    };

    // Installs under prefix; with a stage, as a packager does (DESTDIR=stage). During the
    // install HOME and XDG_CONFIG_HOME are InstallHome(), so that no real settings change.
    Result Install(const std::string& prefix, bool bStaged)
    {
        std::filesystem::create_directories(InstallHome());
        std::string command = "env HOME=" + Quote(InstallHome().string())
            + " XDG_CONFIG_HOME=" + Quote((InstallHome() / ".config").string());
        if (bStaged)
            command += " DESTDIR=" + Quote(Stage().string());
        command.append(" ").append(Quote(Env("CMAKE_COMMAND"))).append(" --install ");
        command.append(Quote(Env("RAVELIN_BUILD_DIR"))).append(" --prefix ").append(Quote(prefix));
        return Run(command);
    }

    // The command through sh, with its standard input empty.
    Result Run(const std::string& command) const
    {
        const std::string script = "(" + command + ") </dev/null >" + Quote(Path("out")) + " 2>" + Quote(Path("err"))
            + "; echo $? >" + Quote(Path("code"));
        [[maybe_unused]] const int status = std::system(("sh -c " + Quote(script)).c_str());
        return { Read(Path("out")), Read(Path("err")), std::atoi(Read(Path("code")).c_str()) };
    }

    std::filesystem::path Root() const { return m_scratch.Path(); }
    std::filesystem::path Stage() const { return Root() / "stage"; }
    std::filesystem::path InstallHome() const { return Root() / "install-home"; }

    static std::string Env(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? value : "";
    }
    static std::string Quote(const std::string& text)
    {
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::string Path(const char* name) const { return (Root() / name).string(); }

    const ScratchFolder m_scratch { "ravelin_install_test_" };
};

} // namespace ravelin::testing
