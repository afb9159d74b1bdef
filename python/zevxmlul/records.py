"""File records of print lists: read, sorted by sequence number, selected and
grouped by type.

Every function raises zevxmlul.Error unless the export reports success (for
example on an empty list, result -6), with the kind of failure and the file;
TypeError for None or an argument of another type, ValueError for a zero
byte in a path or text, and OverflowError for a sequence number outside 32
bits, before the library is called.
"""

import ctypes
from dataclasses import dataclass
from typing import Callable, Iterable, List, Optional, TypeVar, Union

from ._call import OutText, PathArgument, Text, check, from_text, lib, path, run, text
from ._native import Record as _CRecord
from ._native import Records as _CRecords


@dataclass(frozen=True)
class Record:
    """One file of a print list."""

    sequence: int
    file_name: str
    file_type: str


def _sequence(value: Union[int, str]) -> int:
    # Text of an integer is taken as before; floats, None and the like are
    # refused rather than cut to an integer.
    if isinstance(value, bool) or not isinstance(value, (int, str)):
        raise TypeError(f"a sequence number is an int, not {type(value).__name__}")
    number = int(value)
    if not -2**31 <= number < 2**31:
        raise OverflowError(f"sequence number {number} does not fit in 32 bits")
    return number


class _Input:
    """A record list handed to the library; it keeps the bytes alive."""

    def __init__(self, records: Iterable[Record]) -> None:
        self.keep = [(_sequence(r.sequence), text(r.file_name), text(r.file_type)) for r in records]
        array = (_CRecord * len(self.keep))(*(_CRecord(*fields) for fields in self.keep)) if self.keep else None
        self.list = _CRecords(len(self.keep), array)

    def ref(self) -> object:
        return ctypes.byref(self.list)


def _take(out: _CRecords) -> List[Record]:
    try:
        return [
            Record(item.sequenceNum, from_text(item.fileName), from_text(item.fileType))
            for item in (out.items[i] for i in range(out.count))
        ]
    finally:
        lib().zevxmlul_records_free(ctypes.byref(out))


def _read(export: str, file: PathArgument) -> List[Record]:
    encoded = path(file)
    out = _CRecords()
    result = run(export, encoded, ctypes.byref(out))
    found = _take(out)
    check(export, result, encoded)
    return found


def _transform(export: str, records: Iterable[Record], *values: Text) -> List[Record]:
    source = _Input(records)
    encoded = [text(value) for value in values]
    out = _CRecords()
    result = run(export, source.ref(), *encoded, ctypes.byref(out))
    found = _take(out)
    check(export, result)
    return found


def read(file: PathArgument) -> List[Record]:
    """The records of a print list, in file order. Raises zevxmlul.Error
    (result -5 when the file does not load)."""
    return _read("SB_getListOfFilesAndXMLCode", file)


def read_sorted(file: PathArgument) -> List[Record]:
    """The records of a print list, sorted by sequence number. Raises
    zevxmlul.Error (-5: the file did not load, -6: it has no file entries)."""
    return _read("SB_getSortedCsbList", file)


def sort_by_sequence(records: Iterable[Record]) -> List[Record]:
    """The records sorted by sequence number (a new list). Raises
    zevxmlul.Error (result -6) for an empty list."""
    return _transform("SB_sortListBySequenceNum", records)


def of_type(records: Iterable[Record], file_type: Text) -> List[Record]:
    """The records of one type, in list order. Raises zevxmlul.Error (result
    -6) when the list is empty."""
    return _transform("SB_listFilesOfType", records, file_type)


def sorted_of_type(records: Iterable[Record], file_type: Text) -> List[Record]:
    """The records of one type, sorted by sequence number. Raises
    zevxmlul.Error (result -6) when the list is empty."""
    return _transform("SB_sortListOfFileType", records, file_type)


def sort_by_type_and_sequence(records: Iterable[Record]) -> List[Record]:
    """The records grouped by type, each group sorted by sequence number.
    Raises zevxmlul.Error (result -6) for an empty list."""
    return _transform("SB_sortListByFileTypeAndSequenceNum", records)


Key = TypeVar("Key")


def _file_name(export: str, records: Iterable[Record], key: Key, convert: Callable[[Key], object]) -> Optional[str]:
    source = _Input(records)
    converted = convert(key)
    name = OutText()
    result = run(export, source.ref(), converted, name.ref())
    found = name.take()
    check(export, result)
    return found


def file_for_sequence(records: Iterable[Record], sequence: int) -> Optional[str]:
    """The file name of the first record with the sequence number. Raises
    zevxmlul.Error (-6: an empty list, -7: no record has the number)."""
    return _file_name("SB_getFilegivenSeq", records, sequence, _sequence)


def file_for_type(records: Iterable[Record], file_type: Text) -> Optional[str]:
    """The lookup by file type, which the library does not provide: it
    always raises zevxmlul.Error (result -5, or -6 for an empty list)."""
    return _file_name("SB_getFilegivenType", records, file_type, text)


__all__ = ["Record", "read", "read_sorted", "sort_by_sequence", "of_type", "sorted_of_type",
           "sort_by_type_and_sequence", "file_for_sequence", "file_for_type"]
