/*
 * Runs a child program with both output streams captured, and uses that to decode an MP3 through
 * ffmpeg. RunProcess ties the child's stdout and stderr to two pipes, drains them to end of file
 * and then collects the exit status. DecodeMp3 passes its input through a temporary file and takes
 * the samples from the child's stdout.
 */
#include "run_process.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumo_test {

CProcessResult RunProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment)
{
    CProcessResult result;
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    // With /dev/null as its stdin, the child reads end of file instead of waiting on the test's
    // own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The caller's entries come first, so a lookup that stops at the first match finds them before
    // an inherited entry of the same name.
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or read would never report end of file on these pipes.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    // Both pipes are polled together, because reading one to its end first could deadlock once the
    // child has filled the other.
    pollfd fds[2] = { { outPipe[0], POLLIN, 0 }, { errPipe[0], POLLIN, 0 } };
    std::string* sinks[2] = { &result.strOut, &result.strErr };
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished stream drops out while the other
                // goes on.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CDecoded DecodeMp3(const std::vector<unsigned char>& mp3)
{
    char name[] = "/tmp/lumo_test_XXXXXX.mp3";
    // The 4 is the length of the .mp3 suffix, which mkstemps keeps while it replaces the six X
    // characters.
    const int fd = mkstemps(name, 4);
    CDecoded decoded;
    if (fd < 0)
        return decoded;
    const bool written = write(fd, mp3.data(), mp3.size()) == static_cast<ssize_t>(mp3.size());
    close(fd);
    if (written) {
        const auto run = RunProcess({ "ffmpeg", "-nostdin", "-v", "error", "-i", name, "-f", "s16le", "-acodec",
            "pcm_s16le", "-ac", "2", "-ar", "44100", "-" });
        // At this log level ffmpeg prints only errors, so text on stderr fails the decode even
        // when the exit code is 0.
        decoded.bOk = run.nExitCode == 0 && run.strErr.empty();
        decoded.strErrors = run.strErr;
        decoded.vSamples.resize(run.strOut.size() / sizeof(short));
        std::memcpy(decoded.vSamples.data(), run.strOut.data(), decoded.vSamples.size() * sizeof(short));
    }
    unlink(name);
    return decoded;
}

} // namespace lumo_test
