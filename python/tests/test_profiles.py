import pathlib
from typing import Any, Callable, Dict, Iterable, Tuple

import pytest

import zevxmlul
from zevxmlul import profiles


def test_lists_and_reads_a_converted_file(profile_file: pathlib.Path) -> None:
    assert profiles.destinations(profile_file) == ["FOLDER1", "MAIL1"]
    assert profiles.get_value(profile_file, "MAIL1", "Category") == "mail"
    values = profiles.get_all_values(profile_file, "MAIL1")
    assert ("InternalName", "MAIL1") in values and ("Category", "mail") in values


@pytest.mark.parametrize(
    "internal_name, key, reason",
    [("FOLDER1", "Colour", "has no key 'Colour'"), ("NOBODY", "Category", "no profile has the InternalName")],
)
def test_lookups_that_find_nothing_say_why(profile_file: pathlib.Path, internal_name: str, key: str, reason: str) -> None:
    with pytest.raises(zevxmlul.Error) as raised:
        profiles.get_value(profile_file, internal_name, key)
    assert raised.value.result == 0
    assert reason in str(raised.value)


def test_a_loaded_file_answers_many_reads(profile_file: pathlib.Path) -> None:
    with profiles.ProfileFile(profile_file) as loaded:
        assert loaded.destinations() == ["FOLDER1", "MAIL1"]
        assert loaded.get_value("FOLDER1", "Category") == "archive"
        with pytest.raises(zevxmlul.Error):
            loaded.get_value("FOLDER1", "Colour")
    with pytest.raises(ValueError):
        loaded.destinations()


def test_adds_modifies_and_walks(profile_file: pathlib.Path) -> None:
    profiles.add_profile(profile_file, "Print Shop", "To the shop", "1", "SHOP1", "Shop", "ftp", "print", "ps")
    profiles.modify(profile_file, "SHOP1", "Category", "press")
    assert list(profiles.walk(profile_file, "Category")) == [
        ("FOLDER1", "archive"), ("SHOP1", "press"), ("MAIL1", "mail")]
    assert profiles.next_destination(profile_file, "MAIL1") is None
    first = profiles.next_destination(profile_file)
    assert first is not None and first.internal_name == "FOLDER1" and first.value is None


@pytest.mark.parametrize(
    "call, result",
    [
        (lambda f: profiles.add_profile(f, "Other", "d", "1", "MAIL1", "k", "ftp", "print", "ps"), 99),
        (lambda f: profiles.modify(f, "NOBODY", "Category", "x"), 77),
        (lambda f: profiles.next_destination(f, "NOBODY"), 0),
    ],
    ids=["internal_name_taken", "no_such_profile", "walk_from_unknown"],
)
def test_editing_failures_raise_their_result(profile_file: pathlib.Path, call: Callable[[Any], Any], result: int) -> None:
    before = profile_file.read_bytes()
    with pytest.raises(zevxmlul.Error) as raised:
        call(profile_file)
    assert raised.value.result == result
    assert profile_file.read_bytes() == before


def test_new_file_holds_one_profile(tmp_path: pathlib.Path) -> None:
    path = tmp_path / "single.xml"
    profiles.new_file(path, "Only", "d", "1", "ONLY1", "Key", "file", "archive", "ps")
    assert profiles.destinations(path) == ["ONLY1"]


@pytest.mark.parametrize(
    "text, kind, line",
    [
        ("[A]\nInternalName=X\n[B]\nInternalName=X\n", "conversion-failed", 4),
        (None, "file-missing", None),
    ],
    ids=["internal_name_twice", "missing_text_file"],
)
def test_a_failed_conversion_names_the_text_file_and_line(tmp_path: pathlib.Path, profile_file: pathlib.Path, text: str, kind: str, line: int) -> None:
    sjp = tmp_path / "bad.sjp"
    if text is not None:
        sjp.write_text(text)
    before = profile_file.read_bytes()
    with pytest.raises(zevxmlul.Error) as raised:
        profiles.convert(sjp, profile_file)
    error = raised.value
    assert (error.result, error.kind, error.file, error.line) == (0, kind, str(sjp), line)
    assert profile_file.read_bytes() == before
