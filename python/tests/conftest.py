import os
import sys

import pytest

# Run against the package in this source tree, with the library that the
# environment names (CTest passes the one it built).
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import zevxmlul  # noqa: E402

PROFILE_TEXT = """; two destinations
[Copy To/Folder]
InternalName=FOLDER1
Category=archive
[Mail Room]
InternalName=MAIL1
Category=mail
"""


@pytest.fixture
def directory_file(tmp_path):
    path = tmp_path / "devices.xml"
    zevxmlul.directory.create_version_and_devices(path)
    zevxmlul.directory.create_device(path, "printer", "D1", "Front desk")
    return path


@pytest.fixture
def print_list(tmp_path):
    path = tmp_path / "job.xml"
    for name, sequence, file_type in [("body.ps", 2, "ps"), ("cover.pdf", 1, "pdf"), ("back.ps", 3, "ps")]:
        zevxmlul.printlist.add_file(path, name, sequence, file_type)
    return path


@pytest.fixture
def profile_file(tmp_path):
    sjp = tmp_path / "destinations.sjp"
    sjp.write_text(PROFILE_TEXT)
    path = tmp_path / "profiles.xml"
    zevxmlul.profiles.convert(sjp, path)
    return path
