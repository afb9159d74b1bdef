import glob
import os
import pathlib
import sys
from typing import Optional

import pytest

# Run against the package in this source tree.
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE, "python"))

import zevxmlul  # noqa: E402
from zevxmlul import _native  # noqa: E402

PROFILE_TEXT = """; two destinations
[Copy To/Folder]
InternalName=FOLDER1
Category=archive
[Mail Room]
InternalName=MAIL1
Category=mail
"""


def pytest_addoption(parser: pytest.Parser) -> None:
    parser.addoption("--zevxmlul-library", metavar="FILE",
                     help="the libzevxmlul to test (default: the newest build folder's of the source tree)")


def _newest_build_library() -> Optional[str]:
    """The library of the build folder of this tree built last."""
    built = glob.glob(os.path.join(SOURCE, "build*", "libzevxmlul.so.1"))
    return max(built, key=os.path.getmtime) if built else None


def pytest_configure(config: pytest.Config) -> None:
    library = config.getoption("--zevxmlul-library")
    if library is None and not os.environ.get(zevxmlul.ENVIRONMENT_VARIABLE):
        library = _newest_build_library()
    if library is not None:
        zevxmlul.use_library(library)


@pytest.fixture
def built_library() -> str:
    """The path of the library under test."""
    zevxmlul.library_version()  # loads it
    loaded = _native.loaded_path()
    assert loaded is not None
    return os.path.realpath(loaded)


@pytest.fixture
def directory_file(tmp_path: pathlib.Path) -> pathlib.Path:
    path = tmp_path / "devices.xml"
    zevxmlul.directory.create_version_and_devices(path)
    zevxmlul.directory.create_device(path, "printer", "D1", "Front desk")
    return path


@pytest.fixture
def print_list(tmp_path: pathlib.Path) -> pathlib.Path:
    path = tmp_path / "job.xml"
    for name, sequence, file_type in [("body.ps", 2, "ps"), ("cover.pdf", 1, "pdf"), ("back.ps", 3, "ps")]:
        zevxmlul.printlist.add_file(path, name, sequence, file_type)
    return path


@pytest.fixture
def profile_file(tmp_path: pathlib.Path) -> pathlib.Path:
    sjp = tmp_path / "destinations.sjp"
    sjp.write_text(PROFILE_TEXT)
    path = tmp_path / "profiles.xml"
    zevxmlul.profiles.convert(sjp, path)
    return path
