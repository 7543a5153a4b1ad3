// Writes ravelin-cli's completion for one shell: ravelin-completion bash|zsh|fish FILE.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "cli/completion_scripts.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: ravelin-completion bash|zsh|fish FILE\n", stderr);
        return 2;
    }
    // The descriptions are English, whatever the locale of the build.
    setenv("LC_ALL", "C", 1);
    const std::optional<std::string> script = ravelin::CompletionScript(argv[1]);
    if (!script) {
        std::fprintf(stderr, "ravelin-completion: no completion for '%s'\n", argv[1]);
        return 2;
    }
    std::ofstream file(argv[2]);
    file << *script;
    return file.good() ? 0 : 1;
}
