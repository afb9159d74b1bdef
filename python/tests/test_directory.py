import pathlib
from typing import Any, Callable, Dict, Iterable, Tuple

import pytest

import zevxmlul
from zevxmlul import directory


def test_builds_a_directory_with_every_kind_of_entry(directory_file: pathlib.Path) -> None:
    directory.create_device(directory_file, "scanner", "D2", "Back office")
    directory.create_device_with_status(directory_file, "fax", "poll", "D3", "Fax", "idle")
    directory.create_service(directory_file, "D1", "S1", "print")
    directory.create_service(directory_file, "D1", "S2", "staple", "busy")
    directory.remove_service(directory_file, "D1", "S2")
    directory.create_status(directory_file, "D1", "ping")
    directory.create_settings(directory_file, "D1", "T1", "tray")
    directory.create_settings_with_submenu(directory_file, "D1", "M1")
    directory.create_submenu(directory_file, "D1", "M1", "M1a", "colour")
    directory.remove_device(directory_file, "D2")

    document = directory.get_xml_code(directory_file)
    for present in ["D1", "D3", "S1", "ping", "T1", "M1a", "colour", "idle"]:
        assert present in document
    assert "D2" not in document and "staple" not in document
    assert document == directory_file.read_text()


@pytest.mark.parametrize(
    "call, result",
    [
        (lambda f: directory.remove_device(f, "D9"), -3),
        (lambda f: directory.remove_service(f, "D1", "S9"), -4),
        (lambda f: directory.create_service(f, "D9", "S1", "print"), -3),
        (lambda f: directory.create_submenu(f, "D1", "M9", "M9a", "x"), -3),
    ],
    ids=["remove_device", "remove_service", "create_service", "create_submenu"],
)
def test_failure_results_raise_with_the_code_and_leave_the_file(directory_file: pathlib.Path, call: Callable[[Any], Any], result: int) -> None:
    before = directory_file.read_bytes()
    with pytest.raises(zevxmlul.Error) as raised:
        call(directory_file)
    assert raised.value.result == result
    assert raised.value.explanation
    assert directory_file.read_bytes() == before


def test_version_reads_the_number_or_empty(tmp_path: pathlib.Path, directory_file: pathlib.Path) -> None:
    assert directory.get_version(directory_file) == ""
    versioned = tmp_path / "versioned.xml"
    versioned.write_text('<VERSION NUMBER="2.1"/>')
    assert directory.get_version(versioned) == "2.1"


def test_xml_code_of_a_missing_file_raises(tmp_path: pathlib.Path) -> None:
    with pytest.raises(zevxmlul.Error) as raised:
        directory.get_xml_code(tmp_path / "missing.xml")
    assert raised.value.result == -5
    assert raised.value.kind == "file-missing"
    assert raised.value.file == str(tmp_path / "missing.xml")
