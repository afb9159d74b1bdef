"""`python -m zevxmlul ARGUMENTS...`: the zevxmlul tool with these arguments.

The tool is the one implementation of the commands, so this module only
finds it and hands over: the output, --json, the messages and the exit
status are the tool's. It is looked for beside the library the package
loads (the build tree's cli/ folder, or the bin/ folder of the prefix), then
on PATH.
"""

import os
import shutil
import subprocess
import sys
from typing import Iterator, List, Optional

from . import _native

TOOL = "zevxmlul.exe" if os.name == "nt" else "zevxmlul"


def _beside_library() -> Iterator[str]:
    try:
        _native.library()
    except _native.LibraryNotFound:
        return
    loaded = _native.loaded_path()
    if not loaded or os.path.dirname(loaded) == "":
        return
    folder = os.path.dirname(os.path.realpath(loaded))
    for relative in ("cli", os.path.join("..", "bin"), os.path.join("..", "..", "bin"), "."):
        yield os.path.normpath(os.path.join(folder, relative, TOOL))


def find_tool() -> Optional[str]:
    """The zevxmlul tool's path, or None when there is none to be found."""
    for candidate in _beside_library():
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return shutil.which(TOOL)


def main(arguments: List[str]) -> int:
    """Runs the tool with the arguments; its exit status, or 4 (the tool's
    own failure status) when no tool is found."""
    tool = find_tool()
    if tool is None:
        print("python -m zevxmlul: the zevxmlul tool is not installed (Debian: zevxmlul-tools) "
              "and is not on PATH", file=sys.stderr)
        return 4
    sys.stdout.flush()
    if os.name == "posix":
        os.execv(tool, [tool] + arguments)  # signals and status go straight to the tool
    return subprocess.run([tool] + arguments).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
