"""The bash completion as a user meets it: an interactive bash on a
terminal, a line typed up to a Tab, then Enter. The command is a function
that prints the words the shell read, so the test sees what the completion
inserted after readline quoted it.

Usage: completion_test.py COMPLETION_SCRIPT
"""

import os
import pty
import select
import signal
import sys
import tempfile
import time

# Files whose names the shell must quote: spaces, quotes, glob characters.
NAMES = ["my file.xml", "it's here.xml", 'say "hi".xml', "a*b?.xml", "[x] y.xml", "tab\there.xml"]

# What is typed before the Tab, and the words the command must then get.
CASES = [
    ("zevxmlul show my", ["show", "my file.xml"]),
    ('zevxmlul show "my', ["show", "my file.xml"]),
    ("zevxmlul show 'my", ["show", "my file.xml"]),
    ("zevxmlul show my\\ f", ["show", "my file.xml"]),
    ("zevxmlul show it", ["show", "it's here.xml"]),
    ('zevxmlul show "it', ["show", "it's here.xml"]),
    ("zevxmlul show sa", ["show", 'say "hi".xml']),
    ("zevxmlul show 'say \"", ["show", 'say "hi".xml']),
    ("zevxmlul show a", ["show", "a*b?.xml"]),
    ("zevxmlul show a\\*", ["show", "a*b?.xml"]),
    ("zevxmlul show [", ["show", "[x] y.xml"]),
    ("zevxmlul show ta", ["show", "tab\there.xml"]),
    ("zevxmlul SB_getFilegivenSeq 1 --from my", ["SB_getFilegivenSeq", "1", "--from", "my file.xml"]),
    ("zevxmlul DIR_getVer", ["DIR_getVersion"]),
]


def run_shell(completion, folder, lines):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.environ.update({"TERM": "dumb", "INPUTRC": "/dev/null", "HISTFILE": "/dev/null", "PS1": "$ "})
        os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
    output = ""

    def read_until(done, seconds):
        # Reads what the terminal shows until done(output) holds or time runs out.
        nonlocal output
        deadline = time.monotonic() + seconds
        while not done(output) and time.monotonic() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.2)
            if not ready:
                continue
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            output += chunk.decode("utf-8", "replace")

    setup = (f"source '{completion}'\n"
             "zevxmlul() { local w; for w; do printf '[%s]' \"$w\"; done; echo; }\n")
    os.write(fd, setup.encode())
    # Each line is typed only once the one before has printed its words, so
    # that the terminal never mixes the echo of one with the output of another.
    for index, line in enumerate(lines):
        os.write(fd, line.encode() + b"\t")
        time.sleep(0.2)  # let readline complete before the line ends
        os.write(fd, b"\n")
        read_until(lambda shown: len(printed_words(shown)) > index, 10)
        if len(printed_words(output)) <= index:
            break  # the shell waits for the rest of a quote: the lines after would only add to it
    os.write(fd, b"exit\n")
    read_until(lambda shown: False, 2)
    # A shell still running now is stuck (an interactive bash ignores SIGTERM).
    if os.waitpid(pid, os.WNOHANG) == (0, 0):
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(fd)
    return output


def printed_words(output):
    """The words of every command that has printed its whole line."""
    results = []
    for line in output.replace("\r", "").split("\n")[:-1]:
        if line.startswith("[") and line.endswith("]"):
            results.append(line[1:-1].split("]["))
    return results


def main():
    completion = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        for name in NAMES:
            open(os.path.join(folder, name), "w").close()
        output = run_shell(completion, folder, [typed for typed, _ in CASES])
    got = printed_words(output)
    failures = []
    for index, (typed, expected) in enumerate(CASES):
        words = got[index] if index < len(got) else None
        if words != expected:
            failures.append(f"typed {typed!r} + Tab: the command got {words!r}, expected {expected!r}")
    if len(got) != len(CASES):
        failures.append(f"{len(got)} command lines ran, not {len(CASES)}; the terminal showed:\n{output}")
    for failure in failures:
        print("completion_test:", failure, file=sys.stderr)
    if failures:
        return 1
    print(f"completion_test: {len(CASES)} lines completed as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
