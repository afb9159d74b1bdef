"""Checking files before they bite: check_file() reads a file as the exports
do (read-only, no lock, never changed) and reports what an export will miss,
misread or carry along unread.

    from zevxmlul import check
    report = check.check_file("devices.xml")
    for finding in report.findings:
        print(f"{finding.file}:{finding.line}:{finding.column}: "
              f"{finding.severity}: {finding.message} [{finding.code}]")
"""

import ctypes
import os
import threading
from ctypes import POINTER, c_char_p, c_int, c_size_t
from dataclasses import dataclass
from typing import List, Tuple

from . import _call, _native

#: The formats a root tells, as Report.format names them.
FORMATS = ("not-loaded", "directory", "print-list", "profiles", "other")
_SEVERITIES = {1: "warning", 2: "error"}


class _Finding(ctypes.Structure):
    _fields_ = [
        ("severity", c_int),
        ("code", c_char_p),
        ("file", c_char_p),
        ("line", c_int),
        ("column", c_int),
        ("message", c_char_p),
        ("exports", _native.Strings),
    ]


class _Findings(ctypes.Structure):
    _fields_ = [("format", c_int), ("count", c_size_t), ("items", POINTER(_Finding))]


@dataclass(frozen=True)
class Finding:
    """One thing the check found."""

    severity: str  #: "warning" or "error"
    code: str  #: the rule's stable name, such as "duplicate-device-id"
    file: str  #: the path as given
    line: int  #: 1-based line
    column: int  #: 1-based column, in bytes of that line
    message: str  #: what an export will do with it
    exports: Tuple[str, ...]  #: the exports it affects


@dataclass(frozen=True)
class Report:
    """What check_file() found in one file."""

    format: str  #: one of FORMATS
    findings: List[Finding]  #: in the order of the file; empty when clean

    @property
    def errors(self) -> List[Finding]:
        """The findings that are errors."""
        return [finding for finding in self.findings if finding.severity == "error"]


_declared = False
_declare_lock = threading.Lock()


def _library() -> ctypes.CDLL:
    global _declared
    library = _call.lib()
    with _declare_lock:
        if not _declared:
            library.zevxmlul_check_file.restype = c_int
            library.zevxmlul_check_file.argtypes = [c_char_p, POINTER(_Findings)]
            library.zevxmlul_findings_free.restype = None
            library.zevxmlul_findings_free.argtypes = [POINTER(_Findings)]
            _declared = True
    return library


def check_file(path: _call.PathArgument) -> Report:
    """Checks one file against every rule the exports follow.

    path is a str, bytes or os.PathLike. A file that does not load gives one
    error finding ("missing-file", "unreadable-file", "not-well-formed", or
    "limit-exceeded" for a well-formed file every export refuses). Raises
    zevxmlul.OutOfMemoryError (a MemoryError) only when memory ran out: no
    verdict on the file. Safe from any thread."""
    library = _library()
    raw = _Findings()
    encoded = _call.path(path)
    result = library.zevxmlul_check_file(encoded, ctypes.byref(raw))
    if result < 0:
        raise _call.fail("CheckFile", result, file=encoded)
    try:
        findings = []
        for i in range(raw.count):
            item = raw.items[i]
            exports = tuple(
                _call.from_text(item.exports.items[k]) for k in range(item.exports.count)
            )
            findings.append(
                Finding(
                    severity=_SEVERITIES.get(item.severity, "warning"),
                    code=item.code.decode("ascii"),
                    file=os.fsdecode(item.file),
                    line=item.line,
                    column=item.column,
                    message=_call.from_text(item.message),
                    exports=exports,
                )
            )
        format_name = FORMATS[raw.format] if 0 <= raw.format < len(FORMATS) else "other"
        return Report(format=format_name, findings=findings)
    finally:
        library.zevxmlul_findings_free(ctypes.byref(raw))
