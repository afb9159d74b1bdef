"""File records of print lists: read, sorted by sequence number, selected and
grouped by type. Each function raises zevxmlul.Error unless the export
reports success (for example on an empty list)."""

import ctypes
from dataclasses import dataclass

from ._call import OutText, check, from_text, lib, path, text
from ._native import Record as _CRecord
from ._native import Records as _CRecords


@dataclass(frozen=True)
class Record:
    """One file of a print list."""

    sequence: int
    file_name: str
    file_type: str


def _sequence(value):
    number = int(value)
    if not -2**31 <= number < 2**31:
        raise OverflowError(f"sequence number {number} does not fit in 32 bits")
    return number


class _Input:
    """A record list handed to the library; it keeps the bytes alive."""

    def __init__(self, records):
        self.keep = [(_sequence(r.sequence), text(r.file_name), text(r.file_type)) for r in records]
        array = (_CRecord * len(self.keep))(*self.keep) if self.keep else None
        self.list = _CRecords(len(self.keep), array)

    def ref(self):
        return ctypes.byref(self.list)


def _take(out):
    try:
        return [
            Record(item.sequenceNum, from_text(item.fileName), from_text(item.fileType))
            for item in (out.items[i] for i in range(out.count))
        ]
    finally:
        lib().zevxmlul_records_free(ctypes.byref(out))


def _read(export, file):
    out = _CRecords()
    result = getattr(lib(), "zevxmlul_" + export)(path(file), ctypes.byref(out))
    found = _take(out)
    check(export, result, path(file))
    return found


def _transform(export, records, *values):
    source = _Input(records)
    out = _CRecords()
    result = getattr(lib(), "zevxmlul_" + export)(source.ref(), *(text(v) for v in values), ctypes.byref(out))
    found = _take(out)
    check(export, result)
    return found


def read(file):
    """The records of a print list, in file order."""
    return _read("SB_getListOfFilesAndXMLCode", file)


def read_sorted(file):
    """The records of a print list, sorted by sequence number."""
    return _read("SB_getSortedCsbList", file)


def sort_by_sequence(records):
    """The records sorted by sequence number (a new list)."""
    return _transform("SB_sortListBySequenceNum", records)


def of_type(records, file_type):
    """The records of one type, in list order."""
    return _transform("SB_listFilesOfType", records, file_type)


def sorted_of_type(records, file_type):
    """The records of one type, sorted by sequence number."""
    return _transform("SB_sortListOfFileType", records, file_type)


def sort_by_type_and_sequence(records):
    """The records grouped by type, each group sorted by sequence number."""
    return _transform("SB_sortListByFileTypeAndSequenceNum", records)


def _file_name(export, records, key, convert):
    source = _Input(records)
    name = OutText()
    result = getattr(lib(), "zevxmlul_" + export)(source.ref(), convert(key), name.ref())
    found = name.take()
    check(export, result)
    return found


def file_for_sequence(records, sequence):
    """The file name of the first record with the sequence number."""
    return _file_name("SB_getFilegivenSeq", records, sequence, _sequence)


def file_for_type(records, file_type):
    """The file name of a type; the export always reports that nothing loaded."""
    return _file_name("SB_getFilegivenType", records, file_type, text)


__all__ = ["Record", "read", "read_sorted", "sort_by_sequence", "of_type", "sorted_of_type",
           "sort_by_type_and_sequence", "file_for_sequence", "file_for_type"]
