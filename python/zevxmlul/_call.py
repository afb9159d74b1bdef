"""What the family modules share: text conversion, outputs and failures."""

import codecs
import ctypes
import os

from . import _native
from ._errors import Error

RAISED = -1000
NULL_ARGUMENT = -1001

_encoding = "utf-8"


def lib():
    return _native.library()


def set_encoding(name):
    global _encoding
    _encoding = codecs.lookup(name).name


def encoding():
    return _encoding


def text(value):
    """A str (or bytes, passed as they are) as the library's 8-bit text."""
    if value is None:
        return None
    if isinstance(value, bytes):
        return value
    if isinstance(value, str):
        # Lone surrogates from os.fsdecode and the like become the bytes they
        # stand for, so that the library sees, and refuses, what was given.
        return value.encode(_encoding, "surrogateescape")
    raise TypeError(f"expected str or bytes, not {type(value).__name__}")


def path(value):
    return os.fsencode(os.fspath(value))


def from_text(raw):
    return raw.decode(_encoding, "surrogateescape")


class OutText:
    """A string output: a library-allocated string read once and freed."""

    def __init__(self):
        self.pointer = ctypes.c_void_p()

    def ref(self):
        return ctypes.byref(self.pointer)

    def take(self):
        """The output as str, or None when the export left it as it was."""
        if not self.pointer.value:
            return None
        try:
            return from_text(ctypes.string_at(self.pointer.value))
        finally:
            lib().zevxmlul_free(self.pointer)
            self.pointer = ctypes.c_void_p()


def take_strings(strings):
    try:
        return [from_text(strings.items[i]) for i in range(strings.count)]
    finally:
        lib().zevxmlul_strings_free(ctypes.byref(strings))


def fail(export, result, file=None, reason=None):
    """The Error for a failing call, from the thread's last-failure record;
    reason stands in for the record's when the record holds nothing. A call
    whose lock wait Ctrl-C ended raises KeyboardInterrupt instead."""
    if _native.take_interrupt():
        raise KeyboardInterrupt
    record = _native.ErrorRecord()
    lib().zevxmlul_last_error(ctypes.byref(record))
    explained = {RAISED: "the library raised", NULL_ARGUMENT: "a pointer argument was null"}.get(result)
    if explained is None:
        raw = lib().zevxmlul_result_text(export.encode("ascii"), result)
        explained = raw.decode("utf-8", "replace") if raw else None
    if record.kind == 0:
        return Error(export, result, explanation=explained, file=os.fsdecode(file) if file else None,
                     reason=reason)
    kind = lib().zevxmlul_error_kind_name(record.kind).decode("ascii")
    return Error(
        export,
        result,
        explanation=explained,
        kind=kind,
        hresult=record.hresult & 0xFFFFFFFF,
        file=os.fsdecode(record.file) if record.file else (os.fsdecode(file) if file else None),
        line=record.line or None,
        column=record.column or None,
        reason=record.message.decode("utf-8", "replace") if record.message else None,
    )


def check(export, result, file=None, reason=None):
    """Raises the Error for result unless it is 1, the exports' success."""
    if result != 1:
        raise fail(export, result, file, reason)
