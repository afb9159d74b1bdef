"""Python bindings of zevxmlul, the keeper of device directories, print
lists, file record lists and destination profiles as small XML files.

The families are modules: zevxmlul.directory, zevxmlul.printlist,
zevxmlul.records and zevxmlul.profiles. Strings are str (bytes pass as they
are); paths are str, bytes or os.PathLike. A call that fails raises
zevxmlul.Error, which carries the result code, the kind of failure, the
HRESULT, the file and the position; memory running out raises
zevxmlul.OutOfMemoryError, an Error that is also a MemoryError. An argument
the library would refuse or read otherwise raises before the library is
called: TypeError for None or a value of another type, ValueError for a zero
byte in a path or text.

The shared library libzevxmlul is the one given to use_library(), else the
one named by the environment variable ZEVXMLUL_LIBRARY, one in this
package's folder, or libzevxmlul.so.1 on the system's library path.
`python -m zevxmlul` runs the zevxmlul tool with its arguments.
"""

from typing import Union

from . import _call, check, directory, printlist, profiles, records
from ._errors import Error, OutOfMemoryError
from ._native import ENVIRONMENT_VARIABLE, LibraryNotFound, use_library

__version__ = "1.1.0"


def set_code_page(name: str) -> None:
    """Chooses the 8-bit code page in which the library takes and gives text
    (UTF-8 by default); str arguments are encoded in it and results decoded.
    Raises Error when the library does not know the name, LookupError when
    Python does not, ValueError for a zero byte, TypeError for None."""
    previous = code_page()
    _call.check("SetCodePage", _call.run("set_code_page", _call.text(name)))
    try:
        _call.set_encoding(name)
    except LookupError:
        _call.run("set_code_page", _call.text(previous))
        raise


def code_page() -> str:
    """The code page chosen with set_code_page(); "UTF-8" by default. Raises
    LibraryNotFound when the library cannot be loaded."""
    raw: bytes = _call.lib().zevxmlul_code_page()
    return raw.decode("ascii", "replace")


def library_version() -> str:
    """The version of the loaded libzevxmlul, "MAJOR.MINOR.PATCH". Raises
    LibraryNotFound when the library cannot be loaded."""
    raw: bytes = _call.lib().zevxmlul_version()
    return raw.decode("ascii")


def set_lock_timeout(seconds: Union[int, float]) -> None:
    """Sets how long a writing call waits for another writer of the same file
    before it raises Error (kind "file-in-use"); 0 gives up at once, a
    negative value waits without limit. Applies to the whole process. Raises
    TypeError for a value that is not a number."""
    if isinstance(seconds, bool) or not isinstance(seconds, (int, float)):
        raise TypeError(f"a lock timeout is a number of seconds, not {type(seconds).__name__}")
    milliseconds = -1 if seconds < 0 else int(round(seconds * 1000))
    _call.native("set_lock_timeout")(milliseconds)


def lock_timeout() -> float:
    """The lock wait in seconds (negative: without limit); 10 by default.
    Raises LibraryNotFound when the library cannot be loaded."""
    milliseconds = _call.run("lock_timeout")
    return -1 if milliseconds < 0 else milliseconds / 1000


def set_document_cache_limit(limit: int) -> None:
    """Sets how many bytes of parsed documents the per-process cache may hold
    (ten per byte of file); 0 turns the cache off. Raises ValueError for a
    negative limit, TypeError for one that is not an int."""
    if isinstance(limit, bool) or not isinstance(limit, int):
        raise TypeError(f"a cache limit is an int, not {type(limit).__name__}")
    if limit < 0:
        raise ValueError("the cache limit cannot be negative")
    _call.native("set_document_cache_limit")(limit)


def document_cache_limit() -> int:
    """The bound the document cache works to now, in bytes; 0 when off.
    Raises LibraryNotFound when the library cannot be loaded."""
    return _call.run("document_cache_limit")


__all__ = ["Error", "OutOfMemoryError", "LibraryNotFound", "ENVIRONMENT_VARIABLE", "use_library",
           "set_code_page", "code_page",
           "set_lock_timeout", "lock_timeout", "set_document_cache_limit", "document_cache_limit",
           "library_version", "directory", "printlist", "records", "profiles"]
