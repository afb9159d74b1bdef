from typing import Optional, Type


class Error(Exception):
    """A call of the library failed.

    Attributes:
        function: the export that failed, such as "DIR_removeDevice".
        result: the value it returned; -1000 when the library raised.
        kind: what went wrong, such as "file-missing", "not-well-formed",
            "bad-argument", "write-failed"; None when the library did not say.
        hresult: the HRESULT raised or derived (an unsigned number), or None.
        file: the file concerned, or None.
        line, column: where in that file, or None when unknown.
        reason: the library's reason in words, or None.
        explanation: what the result means for this export, or None.
    """

    def __init__(self, function: str, result: int, *, explanation: Optional[str] = None,
                 kind: Optional[str] = None, hresult: Optional[int] = None, file: Optional[str] = None,
                 line: Optional[int] = None, column: Optional[int] = None, reason: Optional[str] = None) -> None:
        self.function = function
        self.result = result
        self.explanation = explanation
        self.kind = kind
        self.hresult = hresult
        self.file = file
        self.line = line
        self.column = column
        self.reason = reason
        super().__init__(self._describe())

    def _describe(self) -> str:
        text = f"{self.function}: result {self.result}"
        if self.explanation:
            text += f" ({self.explanation})"
        where = self.file or ""
        if where and self.line:
            where += f":{self.line}"
            if self.column:
                where += f":{self.column}"
        if self.reason:
            text += f": {where}: {self.reason}" if where else f": {self.reason}"
        elif where:
            text += f": {where}"
        if self.hresult:
            text += f" [HRESULT 0x{self.hresult:08X}]"
        return text


class OutOfMemoryError(Error, MemoryError):
    """A call of the library ran out of memory (kind "out-of-memory",
    HRESULT 0x8007000E). It is also a MemoryError, as Python's own
    allocation failures are; the file the call worked on is as it was."""


def error_class(kind: str) -> Type[Error]:
    """The Error class for a kind of failure."""
    return OutOfMemoryError if kind == "out-of-memory" else Error
