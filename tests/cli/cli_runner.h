#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace ravelin::testing {

// Runs the built ravelin-cli through the shell in a fresh working directory with an empty
// settings folder (so no installed library is found), and collects what it printed.
class CliRunner {
public:
    struct Result {
        std::string out;
        std::string err;
        int exitCode = -1;
        // RunInterruptWhileHeld only: what the program had printed while it was still held.
        std::string outWhileHeld;
        std::string errWhileHeld;
    };

    CliRunner()
    {
        std::filesystem::create_directories(m_dir / "work");
        std::filesystem::create_directories(m_dir / "config");
    }

    std::filesystem::path WorkDir() const { return m_dir / "work"; }
    // XDG_CONFIG_HOME of the program: empty unless a test writes a settings file there.
    std::filesystem::path ConfigDir() const { return m_dir / "config"; }
    CliRunner& WithSystemCheck()
    {
        m_bSystemCheck = true;
        return *this;
    }
    // The arguments alone, for a command that takes no options.
    CliRunner& AsGiven()
    {
        m_bAsGiven = true;
        return *this;
    }

    // args are passed as they stand (single-quoted for the shell). The machine's own system
    // check takes seconds and measures nothing these tests look at, so it is skipped unless a
    // test asks for it with WithSystemCheck().
    Result Run(const std::vector<std::string>& args, const std::string& environment = "LANG=C") const
    {
        return RunScript(Command(args, environment) + " >" + Quote(Path("out")) + " 2>" + Quote(Path("err"))
            + "; echo $? >" + Quote(Path("code")));
    }

    // Runs the program on a pseudo-terminal (util-linux's script), so that its standard output
    // and standard error are one terminal: out holds everything the terminal received.
    Result RunOnTerminal(const std::vector<std::string>& args) const
    {
        return RunScript("script -qec " + Quote(Command(args, "LANG=C")) + " /dev/null </dev/null >"
            + Quote(Path("out")) + " 2>" + Quote(Path("err")) + "; echo $? >" + Quote(Path("code")));
    }

    // As Run, with standard output sent where the shell redirection says (">/dev/full", ">&-");
    // out stays empty.
    Result RunWithOutput(const std::vector<std::string>& args, const std::string& outputRedirection) const
    {
        return RunScript(": >" + Quote(Path("out")) + "; " + Command(args, "LANG=C") + " " + outputRedirection + " 2>"
            + Quote(Path("err")) + "; echo $? >" + Quote(Path("code")));
    }

    // A command that starts the program, such as "taskset -c 0" (after the environment is set).
    CliRunner& WithLauncher(const std::string& launcher)
    {
        m_strLauncher = launcher;
        return *this;
    }

    // Standard output is a pipe whose reader has gone before the program starts (a FIFO opened
    // for reading and writing, then left with the write end only), so every write there fails.
    Result RunIntoClosedPipe(const std::vector<std::string>& args) const
    {
        const std::string fifo = Quote(Path("fifo"));
        return RunScript(": >" + Quote(Path("out")) + "; rm -f " + fifo + "; mkfifo " + fifo + " && exec 3<>" + fifo
            + " 4>" + fifo + " 3<&- && " + Command(args, "LANG=C") + " >&4 2>" + Quote(Path("err")) + "; echo $? >"
            + Quote(Path("code")));
    }

    // Starts the program in the background, waits until its standard error shows marker and
    // sends it the signal (a name for kill, such as "TERM").
    Result RunAndSignal(
        const std::vector<std::string>& args, const std::string& marker, const std::string& signal) const
    {
        std::string script
            = Command(args, "LANG=C") + " >" + Quote(Path("out")) + " 2>" + Quote(Path("err")) + " & pid=$!;";
        script
            += WaitFor(marker, Path("err")) + " kill -" + signal + " $pid; wait $pid; echo $? >" + Quote(Path("code"));
        return RunScript(script);
    }

    // As RunAndSignal, on a pseudo-terminal that standard output and error share (as
    // RunOnTerminal); the marker is looked for in what the terminal received.
    Result RunOnTerminalAndSignal(
        const std::vector<std::string>& args, const std::string& marker, const std::string& signal) const
    {
        const std::string inner = Command(args, "LANG=C") + " & pid=$!;" + WaitFor(marker, Path("out")) + " kill -"
            + signal + " $pid; wait $pid; echo $? >" + Quote(Path("code"));
        return RunScript("script -qec " + Quote("sh -c " + Quote(inner)) + " /dev/null </dev/null >"
            + Quote(Path("out")) + " 2>" + Quote(Path("err")));
    }

    // Starts the program in the background and, for each marker in turn, waits until its
    // standard error shows that text and then sends it one Ctrl-C.
    Result RunAndInterrupt(const std::vector<std::string>& args, const std::vector<std::string>& markers) const
    {
        std::string script
            = Command(args, "LANG=C") + " >" + Quote(Path("out")) + " 2>" + Quote(Path("err")) + " & pid=$!;";
        for (const std::string& marker : markers)
            script += WaitForError(marker) + " kill -INT $pid;";
        script += " wait $pid; echo $? >" + Quote(Path("code"));
        return RunScript(script);
    }

    // For a program that a test library holds until the file "release" appears in its working
    // directory (fake_held.so): once its standard error shows marker, sends it one Ctrl-C; once
    // standard error then shows notice, keeps what it has printed so far and only then creates
    // the file, so that the running step can end.
    Result RunInterruptWhileHeld(const std::vector<std::string>& args, const std::string& marker,
        const std::string& notice, const std::string& environment = "LANG=C") const
    {
        std::string script
            = Command(args, environment) + " >" + Quote(Path("out")) + " 2>" + Quote(Path("err")) + " & pid=$!;";
        script += WaitForError(marker) + " kill -INT $pid;";
        script += WaitForError(notice) + " cp " + Quote(Path("out")) + " " + Quote(Path("out_held")) + "; cp "
            + Quote(Path("err")) + " " + Quote(Path("err_held")) + ";";
        script += " : >" + Quote((WorkDir() / "release").string()) + ";";
        script += " wait $pid; echo $? >" + Quote(Path("code"));
        Result result = RunScript(script);
        result.outWhileHeld = Read(Path("out_held"));
        result.errWhileHeld = Read(Path("err_held"));
        return result;
    }

private:
    static std::string Quote(const std::string& text)
    {
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    // A shell loop that waits, for at most half a minute, until standard error shows text.
    std::string WaitForError(const std::string& text) const { return WaitFor(text, Path("err")); }
    static std::string WaitFor(const std::string& text, const std::string& file)
    {
        return " for i in $(seq 1 600); do grep -qF -- " + Quote(text) + " " + Quote(file)
            + " && break; sleep 0.05; done;";
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string Command(const std::vector<std::string>& args, const std::string& environment) const
    {
        std::string command = "cd " + Quote(WorkDir().string()) + " && env -u LC_ALL -u LC_MESSAGES " + environment
            + " XDG_CONFIG_HOME=" + Quote(Path("config")) + " " + m_strLauncher + " "
            + Quote(std::getenv("RAVELIN_CLI"));
        if (!m_bSystemCheck && !m_bAsGiven)
            command += " --no-system-check";
        for (const std::string& arg : args)
            command.append(" ").append(Quote(arg));
        return command;
    }
    Result RunScript(const std::string& script) const
    {
        const std::string command = "sh -c " + Quote(script);
        [[maybe_unused]] const int status = std::system(command.c_str());
        Result result;
        result.out = Read(Path("out"));
        result.err = Read(Path("err"));
        result.exitCode = std::atoi(Read(Path("code")).c_str());
        return result;
    }

    const ScratchFolder m_scratch { "ravelin_cli_test_" };
    const std::filesystem::path& m_dir = m_scratch.Path();
    bool m_bSystemCheck = false;
    bool m_bAsGiven = false;
    std::string m_strLauncher;
};

} // namespace ravelin::testing
