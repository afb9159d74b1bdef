import pathlib
from typing import Any, Callable, Dict, Iterable, List, Tuple

import pytest

import zevxmlul
from zevxmlul import records
from zevxmlul.records import Record

MINE = [Record(5, "e.ps", "ps"), Record(3, "c.pdf", "pdf"), Record(4, "d.ps", "ps"), Record(1, "a.ps", "ps")]


def sequences(found: Iterable[records.Record]) -> List[int]:
    return [record.sequence for record in found]


def test_reads_a_print_list_in_file_order_and_sorted(print_list: pathlib.Path) -> None:
    assert records.read(print_list) == [Record(2, "body.ps", "ps"), Record(1, "cover.pdf", "pdf"),
                                        Record(3, "back.ps", "ps")]
    assert sequences(records.read_sorted(print_list)) == [1, 2, 3]


@pytest.mark.parametrize(
    "transform, expected",
    [
        (lambda r: records.sort_by_sequence(r), [1, 3, 4, 5]),
        (lambda r: records.of_type(r, "ps"), [5, 4, 1]),
        (lambda r: records.sorted_of_type(r, "ps"), [1, 4, 5]),
        (lambda r: records.sort_by_type_and_sequence(r), [3, 1, 4, 5]),
    ],
    ids=["sort_by_sequence", "of_type", "sorted_of_type", "sort_by_type_and_sequence"],
)
def test_lists_are_sorted_and_selected_without_changing_the_input(transform: Callable[[Any], Any], expected: Any) -> None:
    mine = list(MINE)
    assert sequences(transform(mine)) == expected
    assert mine == MINE


def test_file_names_by_sequence_and_type(print_list: pathlib.Path) -> None:
    read = records.read(print_list)
    assert records.file_for_sequence(read, 3) == "back.ps"
    with pytest.raises(zevxmlul.Error) as raised:
        records.file_for_sequence(read, 9)
    assert raised.value.result == -7
    with pytest.raises(zevxmlul.Error) as raised:
        records.file_for_type(read, "ps")
    assert raised.value.result == -5


@pytest.mark.parametrize(
    "call",
    [
        lambda: records.sort_by_sequence([]),
        lambda: records.of_type([], "ps"),
        lambda: records.sorted_of_type(MINE, "tiff"),
        lambda: records.file_for_sequence([], 1),
    ],
    ids=["sort", "of_type", "sorted_of_type_none_match", "file_for_sequence"],
)
def test_empty_lists_raise_their_result(call: Callable[[], Any]) -> None:
    with pytest.raises(zevxmlul.Error) as raised:
        call()
    assert raised.value.result == -6


def test_bytes_that_are_not_utf8_survive_a_sort() -> None:
    # Sorting never touches XML: any bytes go through, as the library keeps them.
    odd = Record(2, b"caf\xc3\x28.ps".decode("utf-8", "surrogateescape"), "ps")
    assert records.sort_by_sequence([odd, Record(1, "a.ps", "ps")])[1] == odd


@pytest.mark.parametrize("call", [
    lambda: records.sort_by_sequence([Record(2**31, "a.ps", "ps")]),
    lambda: records.file_for_sequence(MINE, -2**31 - 1),
], ids=["in_a_record", "looked_for"])
def test_sequence_numbers_beyond_32_bits_are_refused_not_cut(call: Callable[[], Any]) -> None:
    with pytest.raises(OverflowError):
        call()
