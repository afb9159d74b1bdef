"""Python bindings of zevxmlul, the keeper of device directories, print
lists, file record lists and destination profiles as small XML files.

The families are modules: zevxmlul.directory, zevxmlul.printlist,
zevxmlul.records and zevxmlul.profiles. Strings are str (bytes pass as they
are); paths are str, bytes or os.PathLike. A call that fails raises
zevxmlul.Error, which carries the result code, the kind of failure, the
HRESULT, the file and the position; memory running out raises
zevxmlul.OutOfMemoryError, an Error that is also a MemoryError.

The shared library libzevxmlul is found through the environment variable
ZEVXMLUL_LIBRARY, in this package's folder, or on the system's library path.
"""

import codecs

from . import _call, check, directory, printlist, profiles, records
from ._errors import Error, OutOfMemoryError
from ._native import ENVIRONMENT_VARIABLE, LibraryNotFound

__version__ = "1.1.0"


def set_code_page(name):
    """Chooses the 8-bit code page in which the library takes and gives text
    (UTF-8 by default); str arguments are encoded in it and results decoded.
    Raises Error when the library does not know the name, LookupError when
    Python does not."""
    previous = code_page()
    _call.check("SetCodePage", _call.lib().zevxmlul_set_code_page(_call.text(name)))
    try:
        _call.set_encoding(name)
    except LookupError:
        _call.lib().zevxmlul_set_code_page(_call.text(previous))
        raise


def code_page():
    """The code page chosen with set_code_page()."""
    return _call.lib().zevxmlul_code_page().decode("ascii", "replace")


def library_version():
    """The version of the loaded libzevxmlul, "MAJOR.MINOR.PATCH"."""
    return _call.lib().zevxmlul_version().decode("ascii")


def set_lock_timeout(seconds):
    """Sets how long a writing call waits for another writer of the same file
    before it raises Error (kind "file-in-use"); 0 gives up at once, a
    negative value waits without limit. Applies to the whole process."""
    milliseconds = -1 if seconds < 0 else int(round(seconds * 1000))
    _call.lib().zevxmlul_set_lock_timeout(milliseconds)


def lock_timeout():
    """The lock wait in seconds (negative: without limit); 10 by default."""
    milliseconds = _call.lib().zevxmlul_lock_timeout()
    return -1 if milliseconds < 0 else milliseconds / 1000


def set_document_cache_limit(limit):
    """Sets how many bytes of parsed documents the per-process cache may hold
    (ten per byte of file); 0 turns the cache off."""
    if limit < 0:
        raise ValueError("the cache limit cannot be negative")
    _call.lib().zevxmlul_set_document_cache_limit(limit)


def document_cache_limit():
    """The bound the document cache works to now, in bytes; 0 when off."""
    return _call.lib().zevxmlul_document_cache_limit()


__all__ = ["Error", "OutOfMemoryError", "LibraryNotFound", "ENVIRONMENT_VARIABLE", "set_code_page", "code_page",
           "set_lock_timeout", "lock_timeout", "set_document_cache_limit", "document_cache_limit",
           "library_version", "directory", "printlist", "records", "profiles"]
