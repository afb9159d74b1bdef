"""What the C interface refuses, or would read otherwise than Python means
it, is refused before the library is called: a zero byte in a path or text
raises ValueError, as Python's own open() does; None or a value of another
type for an argument that is not optional raises TypeError. The files stay
as they were and nothing is created."""

import pathlib
from typing import Any, Callable, Dict, List, Tuple

import pytest

from zevxmlul import directory, printlist, profiles, records

Call = Callable[[pathlib.Path], Any]
RECORD = records.Record(1, "a.ps", "ps")

# (target fixture, call) for every function that takes a path or text; each
# call is made with the bad value in one argument.
def _calls(bad: Any) -> List[Tuple[str, Call]]:
    return [
        ("directory", lambda f: directory.create_version_and_devices(bad)),
        ("directory", lambda f: directory.get_xml_code(bad)),
        ("directory", lambda f: directory.get_version(bad)),
        ("directory", lambda f: directory.create_device(f, "printer", "D2", bad)),
        ("directory", lambda f: directory.create_device(f, "printer", "D2", "n", bad)),
        ("directory", lambda f: directory.create_device_with_status(f, "fax", bad, "D3", "n")),
        ("directory", lambda f: directory.remove_device(f, bad)),
        ("directory", lambda f: directory.create_service(f, "D1", bad, "print")),
        ("directory", lambda f: directory.create_service(f, "D1", "S1", "print", bad)),
        ("directory", lambda f: directory.remove_service(f, "D1", bad)),
        ("directory", lambda f: directory.create_status(f, bad, "ping")),
        ("directory", lambda f: directory.create_settings(f, "D1", "T1", bad)),
        ("directory", lambda f: directory.create_settings_with_submenu(f, "D1", bad)),
        ("directory", lambda f: directory.create_submenu(f, "D1", "M1", bad, "x")),
        ("print_list", lambda f: printlist.add_parameter(f, bad, "2")),
        ("print_list", lambda f: printlist.add_parameter(f, "copies", bad)),
        ("print_list", lambda f: printlist.add_parameter(f, "copies", "2", ["duplex", bad])),
        ("print_list", lambda f: printlist.add_file(bad, "a.ps", 1, "ps")),
        ("print_list", lambda f: printlist.add_file(f, bad, 1, "ps")),
        ("print_list", lambda f: printlist.add_file(f, "a.ps", bad, "ps")),
        ("print_list", lambda f: printlist.add_file(f, "a.ps", 1, bad)),
        ("print_list", lambda f: printlist.get_file_list(bad)),
        ("print_list", lambda f: records.read(bad)),
        ("print_list", lambda f: records.read_sorted(bad)),
        ("print_list", lambda f: records.of_type([RECORD], bad)),
        ("print_list", lambda f: records.sorted_of_type([records.Record(1, bad, "ps")], "ps")),
        ("print_list", lambda f: records.sort_by_sequence([records.Record(1, "a.ps", bad)])),
        ("print_list", lambda f: records.file_for_type([RECORD], bad)),
        ("profiles", lambda f: profiles.convert(bad, f)),
        ("profiles", lambda f: profiles.convert(f, bad)),
        ("profiles", lambda f: profiles.new_file(bad, "P", "d", "1", "N1", "k", "ftp", "c", "ps")),
        ("profiles", lambda f: profiles.add_profile(f, "New", "d", "1", bad, "k", "ftp", "c", "ps")),
        ("profiles", lambda f: profiles.add_profile(f, "New", "d", "1", "NEW1", "k", "ftp", "c", bad)),
        ("profiles", lambda f: profiles.modify(f, bad, "Category", "x")),
        ("profiles", lambda f: profiles.modify(f, "MAIL1", "Category", bad)),
        ("profiles", lambda f: profiles.destinations(bad)),
        ("profiles", lambda f: profiles.get_value(f, "MAIL1", bad)),
        ("profiles", lambda f: profiles.get_all_values(f, bad)),
        ("profiles", lambda f: profiles.next_destination(f, "MAIL1", bad)),
        ("profiles", lambda f: list(profiles.walk(bad))),
        ("profiles", lambda f: profiles.ProfileFile(bad)),
        ("profiles", lambda f: profiles.ProfileFile(f).get_value(bad, "Category")),
    ]


NUL_VALUES = {"str": "real.xml\0.bak", "bytes": b"a\0b"}
NUL_CALLS = [(kind, target, call) for kind, value in NUL_VALUES.items() for target, call in _calls(value)]
NONE_CALLS = _calls(None)


@pytest.fixture
def targets(directory_file: pathlib.Path, print_list: pathlib.Path,
            profile_file: pathlib.Path) -> Dict[str, pathlib.Path]:
    return {"directory": directory_file, "print_list": print_list, "profiles": profile_file}


def _snapshot(folder: pathlib.Path) -> Dict[str, bytes]:
    return {entry.name: entry.read_bytes() for entry in folder.iterdir() if entry.is_file()}


@pytest.mark.parametrize("kind, target, call", NUL_CALLS,
                         ids=[f"{kind}-{index % len(NONE_CALLS)}" for index, (kind, _, _) in enumerate(NUL_CALLS)])
def test_a_zero_byte_raises_value_error_before_the_call(targets: Dict[str, pathlib.Path], kind: str, target: str,
                                                        call: Call) -> None:
    path = targets[target]
    before = _snapshot(path.parent)
    with pytest.raises(ValueError, match="embedded null byte"):
        call(path)
    assert _snapshot(path.parent) == before
    assert not (path.parent / "real.xml").exists()


@pytest.mark.parametrize("target, call", NONE_CALLS, ids=[str(index) for index in range(len(NONE_CALLS))])
def test_none_raises_type_error_before_the_call(targets: Dict[str, pathlib.Path], target: str, call: Call) -> None:
    path = targets[target]
    before = _snapshot(path.parent)
    with pytest.raises(TypeError):
        call(path)
    assert _snapshot(path.parent) == before


def test_the_optional_arguments_take_none_or_leave_out(profile_file: pathlib.Path,
                                                       directory_file: pathlib.Path) -> None:
    first = profiles.next_destination(profile_file, None)
    assert first is not None and first.internal_name == "FOLDER1"
    directory.create_device(directory_file, "printer", "D2", "name")  # device_status left out
    assert "D2" in directory.get_xml_code(directory_file)


@pytest.mark.parametrize("sequence", [1.5, None, True, [1]])
def test_a_record_sequence_must_be_an_integer(sequence: Any) -> None:
    with pytest.raises(TypeError):
        records.file_for_sequence([RECORD], sequence)
    with pytest.raises(TypeError):
        records.sort_by_sequence([records.Record(sequence, "a.ps", "ps")])
