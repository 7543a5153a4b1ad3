#!/usr/bin/python3
# Types into an interactive shell on a pseudo-terminal, as a person would: each line given is
# typed, TAB is pressed twice, and what the terminal showed until the next prompt is printed
# between "=== n" lines. The next line is typed only once the shell shows its prompt again.
#   complete_in_pty.py bash|zsh|fish COMPLETION-SCRIPT FOLDER LINE...
import os
import pty
import select
import sys
import time

PROMPT = b"READY> "


def main():
    shell, script, folder, lines = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    env = {"HOME": folder, "PATH": "/usr/bin:/bin", "TERM": "dumb", "LANG": "C.UTF-8"}
    if shell == "bash":
        argv = ["bash", "--norc", "--noprofile", "-i"]
        setup = "PS1='READ''Y> '; source '%s'" % script
    elif shell == "zsh":
        argv = ["zsh", "-f", "-i"]
        setup = ("PS1='READ''Y> '; fpath=('%s' $fpath); autoload -Uz compinit; compinit -u -D"
                 % os.path.dirname(script))
    else:
        argv = ["fish", "--no-config", "-i"]
        setup = "function fish_prompt; echo -n 'READ''Y> '; end; source '%s'" % script
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.execvpe(argv[0], argv, env)
    deadline = time.monotonic() + 60
    seen = b""

    def read_until(marker, start):
        nonlocal seen
        while seen.find(marker, start) < 0:
            if time.monotonic() > deadline:
                sys.stdout.write("timed out waiting for %r; the terminal showed:\n%r\n" % (marker, seen))
                sys.exit(1)
            ready, _, _ = select.select([fd], [], [], 1)
            if ready:
                try:
                    seen += os.read(fd, 4096)
                except OSError:
                    break
        return seen.find(marker, start) + len(marker)

    def type_text(text):
        os.write(fd, text.encode())

    # The shell's own start-up prompt, then ours.
    time.sleep(0)
    type_text(setup + "\n")
    at = read_until(PROMPT, 0)
    for n, line in enumerate(lines):
        type_text(line + "\t")
        # A second TAB lists the choices when there are several.
        type_text("\t")
        # Ctrl-U empties the line; "echo" then shows that both TABs were taken.
        mark = "DONE%d" % n
        type_text("\x15echo DO''NE%d\n" % n)
        end = read_until(mark.encode() + b"\r\n", at)
        prompt_end = read_until(PROMPT, end)
        sys.stdout.write("=== %d\n" % n)
        sys.stdout.write(seen[at:end].decode("utf-8", "replace") + "\n")
        at = prompt_end
    type_text("exit\n")
    os.waitpid(pid, 0)


main()
