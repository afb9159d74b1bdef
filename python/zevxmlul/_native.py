"""Finding libzevxmlul and declaring its C interface to ctypes.

The library is looked for, in this order: the file given to use_library();
the file named by the environment variable ZEVXMLUL_LIBRARY (and only there,
when it is set); a libzevxmlul shared library placed in this package's
folder; the system's library path. It is loaded on the first call, not on
import.
"""

import ctypes
import ctypes.util
import functools
import glob
import os
import threading
from typing import Any, Dict, Iterator, List, Optional, Tuple, Union
from ctypes import POINTER, c_char_p, c_int, c_int32, c_size_t, c_void_p

ENVIRONMENT_VARIABLE = "ZEVXMLUL_LIBRARY"


class LibraryNotFound(ImportError):
    """libzevxmlul could not be found or loaded."""


class Strings(ctypes.Structure):
    _fields_ = [("count", c_size_t), ("items", POINTER(c_char_p))]


class Record(ctypes.Structure):
    _fields_ = [("sequenceNum", c_int32), ("fileName", c_char_p), ("fileType", c_char_p)]


class Records(ctypes.Structure):
    _fields_ = [("count", c_size_t), ("items", POINTER(Record))]


class ErrorRecord(ctypes.Structure):
    _fields_ = [
        ("kind", c_int),
        ("hresult", c_int32),
        ("result", c_int),
        ("file", c_char_p),
        ("line", c_int),
        ("column", c_int),
        ("message", c_char_p),
    ]


_text = c_char_p
_out_text = POINTER(c_void_p)
_strings = POINTER(Strings)
_records = POINTER(Records)
_cursor = c_void_p

# name: (result type, argument types)
_PROTOTYPES: Dict[str, Tuple[Any, List[Any]]] = {
    "zevxmlul_free": (None, [c_void_p]),
    "zevxmlul_strings_free": (None, [_strings]),
    "zevxmlul_records_free": (None, [_records]),
    "zevxmlul_cursor_create": (_cursor, []),
    "zevxmlul_cursor_free": (None, [_cursor]),
    "zevxmlul_cursor_text": (c_int, [_cursor, _out_text]),
    "zevxmlul_last_error": (None, [POINTER(ErrorRecord)]),
    "zevxmlul_last_error_message": (c_char_p, []),
    "zevxmlul_clear_last_error": (None, []),
    "zevxmlul_error_kind_name": (c_char_p, [c_int]),
    "zevxmlul_result_text": (c_char_p, [c_char_p, c_int]),
    "zevxmlul_set_code_page": (c_int, [_text]),
    "zevxmlul_code_page": (c_char_p, []),
    "zevxmlul_version": (c_char_p, []),
    "zevxmlul_set_lock_timeout": (None, [c_int]),
    "zevxmlul_lock_timeout": (c_int, []),
    "zevxmlul_set_lock_wait_check": (None, [ctypes.c_void_p]),
    "zevxmlul_set_document_cache_limit": (None, [c_size_t]),
    "zevxmlul_document_cache_limit": (c_size_t, []),
    "zevxmlul_DIR_createVersionAndDevices": (c_int, [_text] * 2),
    "zevxmlul_DIR_getXMLCode": (c_int, [_text, _cursor]),
    "zevxmlul_DIR_getVersion": (c_int, [_text, _out_text]),
    "zevxmlul_DIR_createDevice": (c_int, [_text] * 5),
    "zevxmlul_DIR_createDeviceWithStatus": (c_int, [_text] * 6),
    "zevxmlul_DIR_removeDevice": (c_int, [_text] * 2),
    "zevxmlul_DIR_createService": (c_int, [_text] * 5),
    "zevxmlul_DIR_removeService": (c_int, [_text] * 3),
    "zevxmlul_DIR_createStatus2": (c_int, [_text] * 3),
    "zevxmlul_DIR_createSettings": (c_int, [_text] * 4),
    "zevxmlul_DIR_createSettingsWithSubmenu2": (c_int, [_text] * 3),
    "zevxmlul_DIR_createSubmenu2": (c_int, [_text] * 5),
    "zevxmlul_PM_AddParameter": (c_int, [_text, _text, _text, POINTER(c_char_p), c_size_t]),
    "zevxmlul_PM_AddFiles": (c_int, [_text] * 4),
    "zevxmlul_PM_GetFileList": (c_int, [_text, _strings]),
    "zevxmlul_SB_sortListBySequenceNum": (c_int, [_records, _records]),
    "zevxmlul_SB_listFilesOfType": (c_int, [_records, _text, _records]),
    "zevxmlul_SB_sortListOfFileType": (c_int, [_records, _text, _records]),
    "zevxmlul_SB_sortListByFileTypeAndSequenceNum": (c_int, [_records, _records]),
    "zevxmlul_SB_getListOfFilesAndXMLCode": (c_int, [_text, _records]),
    "zevxmlul_SB_getSortedCsbList": (c_int, [_text, _records]),
    "zevxmlul_SB_getFilegivenSeq": (c_int, [_records, c_int32, _out_text]),
    "zevxmlul_SB_getFilegivenType": (c_int, [_records, _text, _out_text]),
    "zevxmlul_SJP_ConvertsSJPtoXML": (c_int, [_text] * 2),
    "zevxmlul_SJP_AddNewProfile2NewXMLFile": (c_int, [_text] * 9),
    "zevxmlul_SJP_LoadXMLFile": (c_int, [_text, POINTER(_cursor)]),
    "zevxmlul_SJP_GetAllDestinationsFromFile": (c_int, [_strings, _text]),
    "zevxmlul_SJP_GetAllDestinations": (c_int, [_strings, _cursor]),
    "zevxmlul_SJP_GetValueFromFile": (c_int, [_text, _text, _text, _out_text]),
    "zevxmlul_SJP_GetValue": (c_int, [_cursor, _text, _text, _out_text]),
    "zevxmlul_SJP_GetAllValues": (c_int, [_text, _text, _strings]),
    "zevxmlul_SJP_NextDestination": (c_int, [_text, _text, _out_text, POINTER(c_int), _text, _out_text]),
    "zevxmlul_SJP_AddNewProfile": (c_int, [_text] * 9),
    "zevxmlul_SJP_ModifyXMLFile": (c_int, [_text] * 4),
}

_library: Optional[ctypes.CDLL] = None
_chosen: Optional[str] = None
_lock = threading.Lock()


def use_library(file: Union[str, "os.PathLike[str]"]) -> None:
    """Loads the library from this file, whatever the environment says;
    raises LibraryNotFound when it cannot, and RuntimeError when another
    library is loaded already."""
    global _library, _chosen
    chosen = os.fspath(file)
    with _lock:
        if _library is not None:
            if _chosen == chosen:
                return
            raise RuntimeError(f"libzevxmlul is loaded from {_library._name} already")
        _chosen = chosen
        _library = _load()


def loaded_path() -> Optional[str]:
    """Where the loaded library came from: a path, or the name the system
    found it by; None before it is loaded."""
    return None if _library is None else str(_library._name)


def _package_libraries() -> Iterator[str]:
    here = os.path.dirname(os.path.abspath(__file__))
    for pattern in ("libzevxmlul.so*", "libzevxmlul*.dylib", "libzevxmlul*.dll", "zevxmlul*.dll"):
        yield from sorted(glob.glob(os.path.join(here, pattern)))


def _candidates() -> List[str]:
    if _chosen is not None:
        return [_chosen]
    named = os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        return [named]
    candidates = list(_package_libraries())
    found = ctypes.util.find_library("zevxmlul")
    if found:
        candidates.append(found)
    candidates.append("libzevxmlul.so.1")
    return candidates


def _declare(library: ctypes.CDLL) -> None:
    for name, (restype, argtypes) in _PROTOTYPES.items():
        function = getattr(library, name)
        function.restype = restype
        function.argtypes = argtypes


def _load() -> ctypes.CDLL:
    tried = []
    for candidate in _candidates():
        try:
            library = ctypes.CDLL(candidate)
        except OSError as error:
            tried.append(f"{candidate}: {error}")
            continue
        try:
            _declare(library)
        except AttributeError as error:
            tried.append(f"{candidate}: not the zevxmlul C interface ({error})")
            continue
        return library
    raise LibraryNotFound(
        "cannot load libzevxmlul; set "
        + ENVIRONMENT_VARIABLE
        + " to the library's path, put it in the package folder or on the library path. Tried: "
        + "; ".join(tried)
    )


# A call waiting for a file's lock asks _lock_wait_check every 20 ms whether
# to give up. On the main thread that lets the interpreter run the signal
# handlers that are due: a KeyboardInterrupt they raise ends the wait, and
# the call's failure is raised as that KeyboardInterrupt (take_interrupt).
# The check resumes a generator, whose resumption is where the interpreter
# runs the handlers: inside its try block, unlike the entry of a function.
_interrupt = threading.local()


def _lock_wait_answers() -> Iterator[int]:
    main = threading.main_thread()
    while True:
        try:
            answer = 0
            if threading.current_thread() is main and getattr(_interrupt, "pending", False):
                answer = 1
            yield answer
        except KeyboardInterrupt:
            _interrupt.pending = True


_lock_wait_check = ctypes.CFUNCTYPE(c_int)(functools.partial(next, _lock_wait_answers()))


def take_interrupt() -> bool:
    """Whether a KeyboardInterrupt ended this thread's last lock wait; true
    once."""
    pending: bool = getattr(_interrupt, "pending", False)
    _interrupt.pending = False
    return pending


def library() -> ctypes.CDLL:
    """The loaded library, loading it on first use; raises LibraryNotFound."""
    global _library
    if _library is None:
        with _lock:
            if _library is None:
                loaded = _load()
                loaded.zevxmlul_set_lock_wait_check(ctypes.cast(_lock_wait_check, ctypes.c_void_p))
                _library = loaded
    return _library
