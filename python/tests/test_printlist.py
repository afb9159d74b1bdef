import pathlib
from typing import Any, Callable, Dict, Iterable, Tuple

import pytest

import zevxmlul
from zevxmlul import printlist


def test_parameters_and_files_are_written_and_listed(tmp_path: pathlib.Path) -> None:
    path = tmp_path / "job.xml"
    printlist.add_parameter(path, "copies", "2", ["duplex", "staple"])
    printlist.add_parameter(path, "tray", "1")
    printlist.add_file(path, "body.ps", 1, "ps")
    printlist.add_file(path, "notes.txt")
    assert printlist.get_file_list(path) == ["body.ps", "notes.txt"]
    text = path.read_text()
    assert "copies" in text and "staple" in text and "tray" in text


def test_a_file_without_a_name_is_refused(print_list: pathlib.Path) -> None:
    before = print_list.read_bytes()
    with pytest.raises(zevxmlul.Error) as raised:
        printlist.add_file(print_list, "", 4, "ps")
    assert raised.value.result == 0
    assert print_list.read_bytes() == before


def test_text_other_than_ascii_goes_in_and_out(tmp_path: pathlib.Path) -> None:
    path = tmp_path / "job.xml"
    printlist.add_file(path, "übersicht-日本.ps", 1, "ps")
    assert printlist.get_file_list(path) == ["übersicht-日本.ps"]


@pytest.mark.parametrize("limit", [64 << 20, 0], ids=["cache_on", "cache_off"])
def test_a_change_by_another_writer_is_seen(print_list: pathlib.Path, limit: int) -> None:
    zevxmlul.set_document_cache_limit(limit)
    try:
        assert zevxmlul.document_cache_limit() == limit
        assert len(printlist.get_file_list(print_list)) == 3
        print_list.write_text("<printlist><files><file>only.ps</file></files></printlist>")
        assert printlist.get_file_list(print_list) == ["only.ps"]
    finally:
        zevxmlul.set_document_cache_limit(64 << 20)
