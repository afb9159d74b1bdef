"""What the family modules share: argument conversion, outputs and failures.

Every argument a module hands to the library goes through text() or path()
(or sequence_text()), so that what the C interface would refuse, or read
otherwise than Python means it, is refused here first, before any call: a
zero byte raises ValueError, as Python's own open() does, since C would read
the text only up to it; None, or a value of another type, raises TypeError.
"""

import codecs
import ctypes
import os
from typing import Any, Callable, List, Optional, Union

from . import _native
from ._errors import Error, error_class

Text = Union[str, bytes]
"""A text argument: str, encoded in the code page, or bytes as they are."""

PathArgument = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
"""A file's path: str, bytes or an os.PathLike such as pathlib.Path."""

RAISED = -1000
NULL_ARGUMENT = -1001

_encoding = "utf-8"


def lib() -> ctypes.CDLL:
    """The loaded library (loaded on first use); raises LibraryNotFound."""
    return _native.library()


def native(name: str) -> Callable[..., Any]:
    """The C interface's function zevxmlul_<name>."""
    function: Callable[..., Any] = getattr(lib(), "zevxmlul_" + name)
    return function


def run(name: str, *arguments: object) -> int:
    """Calls zevxmlul_<name> with arguments already converted; its result."""
    return int(native(name)(*arguments))


def set_encoding(name: str) -> None:
    global _encoding
    _encoding = codecs.lookup(name).name


def encoding() -> str:
    return _encoding


def _refuse_zero_byte(raw: bytes) -> bytes:
    if b"\0" in raw:
        raise ValueError("embedded null byte")
    return raw


def text(value: Text) -> bytes:
    """A str (encoded in the code page) or bytes (as they are) as the
    library's 8-bit text. Raises TypeError for None or another type and
    ValueError for a zero byte."""
    if isinstance(value, bytes):
        return _refuse_zero_byte(value)
    if isinstance(value, str):
        # Lone surrogates from os.fsdecode and the like become the bytes they
        # stand for, so that the library sees, and refuses, what was given.
        return _refuse_zero_byte(value.encode(_encoding, "surrogateescape"))
    raise TypeError(f"expected str or bytes, not {type(value).__name__}")


def path(value: PathArgument) -> bytes:
    """A path as the bytes the file system takes. Raises TypeError for None
    or another type and ValueError for a zero byte."""
    return _refuse_zero_byte(os.fsencode(os.fspath(value)))


def sequence_text(value: Union[int, Text]) -> bytes:
    """A print list entry's sequence: an int, or the caller's own text kept
    as it is. Raises TypeError for None, bool or another type and ValueError
    for a zero byte."""
    if isinstance(value, bool) or not isinstance(value, (int, str, bytes)):
        raise TypeError(f"expected int, str or bytes, not {type(value).__name__}")
    return text(value if isinstance(value, (str, bytes)) else str(value))


def from_text(raw: bytes) -> str:
    return raw.decode(_encoding, "surrogateescape")


class OutText:
    """A string output: a library-allocated string read once and freed."""

    def __init__(self) -> None:
        self.pointer = ctypes.c_void_p()

    def ref(self) -> Any:
        return ctypes.byref(self.pointer)

    def take(self) -> Optional[str]:
        """The output as str, or None when the export left it as it was."""
        if not self.pointer.value:
            return None
        try:
            return from_text(ctypes.string_at(self.pointer.value))
        finally:
            lib().zevxmlul_free(self.pointer)
            self.pointer = ctypes.c_void_p()


def take_strings(strings: _native.Strings) -> List[str]:
    try:
        return [from_text(strings.items[i]) for i in range(strings.count)]
    finally:
        lib().zevxmlul_strings_free(ctypes.byref(strings))


def _decoded(raw: Optional[bytes]) -> Optional[str]:
    return raw.decode("utf-8", "replace") if raw else None


def fail(export: str, result: int, file: Optional[bytes] = None, reason: Optional[str] = None) -> Error:
    """The Error for a failing call, from the thread's last-failure record;
    reason stands in for the record's when the record holds nothing. A call
    whose lock wait Ctrl-C ended raises KeyboardInterrupt instead."""
    if _native.take_interrupt():
        raise KeyboardInterrupt
    record = _native.ErrorRecord()
    lib().zevxmlul_last_error(ctypes.byref(record))
    explained = {RAISED: "the library raised", NULL_ARGUMENT: "a pointer argument was null"}.get(result)
    if explained is None:
        explained = _decoded(lib().zevxmlul_result_text(export.encode("ascii"), result))
    given = os.fsdecode(file) if file else None
    if record.kind == 0:
        return Error(export, result, explanation=explained, file=given, reason=reason)
    kind: bytes = lib().zevxmlul_error_kind_name(record.kind)
    return error_class(kind.decode("ascii"))(
        export,
        result,
        explanation=explained,
        kind=kind.decode("ascii"),
        hresult=record.hresult & 0xFFFFFFFF,
        file=os.fsdecode(record.file) if record.file else given,
        line=record.line or None,
        column=record.column or None,
        reason=_decoded(record.message),
    )


def check(export: str, result: int, file: Optional[bytes] = None, reason: Optional[str] = None) -> None:
    """Raises the Error for result unless it is 1, the exports' success."""
    if result != 1:
        raise fail(export, result, file, reason)
