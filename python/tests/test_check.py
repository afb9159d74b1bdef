"""zevxmlul.check against real files: findings with their positions and the
exports they affect, clean files, and files that do not load."""

import pathlib
from typing import Optional

import pytest

from zevxmlul import check, directory, printlist

DUPLICATE = """<DEVICES>
  <DEVICE deviceType="T"><DEVICEID>D1</DEVICEID><NAME>a</NAME></DEVICE>
  <DEVICE deviceType="T"><DEVICEID>D1</DEVICEID><NAME>b</NAME><LOCATION/></DEVICE>
</DEVICES>
"""


def test_findings_carry_code_position_message_and_exports(tmp_path: pathlib.Path) -> None:
    path = tmp_path / "devices.xml"
    path.write_text(DUPLICATE)
    before = path.read_bytes()
    report = check.check_file(path)
    assert report.format == "directory"
    assert [(f.severity, f.code, f.line, f.column) for f in report.findings] == [
        ("error", "duplicate-device-id", 3, 3),
        ("warning", "unread-element", 3, 63),
    ]
    duplicate = report.findings[0]
    assert duplicate.file == str(path)
    assert "line 2" in duplicate.message
    assert "DIR_removeDevice" in duplicate.exports
    assert report.errors == [duplicate]
    assert path.read_bytes() == before


def test_files_the_exports_write_are_clean(directory_file: pathlib.Path,
                                           print_list: pathlib.Path) -> None:
    directory.create_service(directory_file, "D1", "S1", "print")
    printlist.add_parameter(print_list, "copies", "2", ["duplex"])
    for path, format_name in [(directory_file, "directory"), (print_list, "print-list")]:
        report = check.check_file(path)
        assert report.format == format_name
        assert report.findings == []


@pytest.mark.parametrize(
    "content, code",
    [(None, "missing-file"), ("<DEVICES>", "not-well-formed"), ("<other/>", "unknown-format")],
)
def test_what_is_no_file_of_the_exports(tmp_path: pathlib.Path, content: Optional[str],
                                        code: str) -> None:
    path = tmp_path / "odd.xml"
    if content is not None:
        path.write_text(content)
    report = check.check_file(str(path).encode())
    assert [finding.code for finding in report.findings] == [code]
