"""python -m zevxmlul hands its arguments to the zevxmlul tool of the same
build: output, messages and exit status are the tool's."""

import os
import pathlib
import subprocess
import sys
from typing import Dict, List

import pytest

import zevxmlul
from zevxmlul import __main__ as front

PACKAGE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def _environment(built_library: str) -> Dict[str, str]:
    environment = dict(os.environ)
    environment.update({"PYTHONPATH": PACKAGE_ROOT, zevxmlul.ENVIRONMENT_VARIABLE: built_library,
                        "PATH": "/usr/bin:/bin"})
    return environment


def _both(arguments: List[str], cwd: pathlib.Path, built_library: str) -> "List[subprocess.CompletedProcess[str]]":
    tool = front.find_tool()
    assert tool is not None
    return [subprocess.run(command + arguments, cwd=cwd, env=_environment(built_library), capture_output=True,
                           text=True)
            for command in ([sys.executable, "-m", "zevxmlul"], [tool])]


def test_the_tool_of_this_build_is_found_beside_its_library(built_library: str) -> None:
    tool = front.find_tool()
    assert tool is not None
    assert os.path.dirname(os.path.dirname(tool)) == os.path.dirname(built_library)


@pytest.mark.parametrize("arguments", [
    ["--version"],
    ["DIR_createVersionAndDevices", "devices.xml"],
    ["--json", "DIR_removeDevice", "devices.xml", "D9"],
    ["--json", "DIR_createDevice", "devices.xml"],
    ["no-such-command"],
], ids=["version", "success", "result", "usage", "unknown"])
def test_the_module_gives_what_the_tool_gives(tmp_path: pathlib.Path, built_library: str,
                                              arguments: List[str]) -> None:
    (tmp_path / "devices.xml").write_text("<DEVICES/>\n")
    through_module, direct = _both(arguments, tmp_path, built_library)
    assert (through_module.returncode, through_module.stdout, through_module.stderr) == \
        (direct.returncode, direct.stdout, direct.stderr)
