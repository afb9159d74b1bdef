"""Destination profiles: converted from a sectioned profile text file, then
listed, read, walked, extended and edited. Profiles are known by their
InternalName.

Every function raises zevxmlul.Error unless the export reports success, with
the result code, the kind of failure and the file; TypeError for None or an
argument of another type, and ValueError for a zero byte in a path or text,
before the library is called.
"""

import ctypes
from types import TracebackType
from typing import Iterator, List, NamedTuple, Optional, Tuple, Type

from ._call import OutText, PathArgument, Text, check, fail, lib, path, run, take_strings, text
from ._native import Strings

STATUS_FIRST = 44
STATUS_NOT_LOADED = 33
STATUS_LAST = 55
STATUS_UNKNOWN = 66

class Destination(NamedTuple):
    """A profile met by a walk: its InternalName and the value of the key
    asked for (None when no key was asked for or the profile lacks it)."""

    internal_name: str
    value: Optional[str]


def convert(sjp_file: PathArgument, xml_file: PathArgument) -> None:
    """Converts a profile text file into a profile file, replacing it. Raises
    zevxmlul.Error naming the line and column when the text is refused (two
    profiles of one InternalName, a line too long); xml_file is then left as
    it was."""
    source, target = path(sjp_file), path(xml_file)
    check("SJP_ConvertsSJPtoXML", run("SJP_ConvertsSJPtoXML", source, target), target)


def _profile_arguments(xml_file: PathArgument, profile_name: Text, description: Text, profile_version: Text,
                       internal_name: Text, path_registry_key: Text, access_method: Text, category: Text,
                       support_file_types: Text) -> List[bytes]:
    return [path(xml_file)] + [text(v) for v in (profile_name, description, profile_version, internal_name,
                                                 path_registry_key, access_method, category, support_file_types)]


def new_file(xml_file: PathArgument, profile_name: Text, description: Text, profile_version: Text,
             internal_name: Text, path_registry_key: Text, access_method: Text, category: Text,
             support_file_types: Text) -> None:
    """Writes a new profile file holding one profile with the seven standard
    keys, replacing the file. Raises zevxmlul.Error when it cannot be
    written."""
    arguments = _profile_arguments(xml_file, profile_name, description, profile_version, internal_name,
                                   path_registry_key, access_method, category, support_file_types)
    check("SJP_AddNewProfile2NewXMLFile", run("SJP_AddNewProfile2NewXMLFile", *arguments), arguments[0])


def add_profile(xml_file: PathArgument, profile_name: Text, description: Text, profile_version: Text,
                internal_name: Text, path_registry_key: Text, access_method: Text, category: Text,
                support_file_types: Text) -> None:
    """Adds a profile after the first one. Raises zevxmlul.Error (33: the
    file did not load, 88: a profile element of that name exists, 99: the
    InternalName is taken)."""
    arguments = _profile_arguments(xml_file, profile_name, description, profile_version, internal_name,
                                   path_registry_key, access_method, category, support_file_types)
    check("SJP_AddNewProfile", run("SJP_AddNewProfile", *arguments), arguments[0])


def modify(xml_file: PathArgument, internal_name: Text, key: Text, new_value: Text) -> None:
    """Sets one value of a profile, adding the key when the profile lacks it.
    Raises zevxmlul.Error (33: the file did not load, 77: no such
    profile)."""
    arguments = [path(xml_file), text(internal_name), text(key), text(new_value)]
    check("SJP_ModifyXMLFile", run("SJP_ModifyXMLFile", *arguments), arguments[0])


def destinations(xml_file: PathArgument) -> List[str]:
    """The InternalName of every profile, in file order. Raises
    zevxmlul.Error (2: the file did not load, 0: it holds no profile)."""
    encoded = path(xml_file)
    names = Strings()
    result = run("SJP_GetAllDestinationsFromFile", ctypes.byref(names), encoded)
    found = take_strings(names)
    check("SJP_GetAllDestinationsFromFile", result, encoded)
    return found


def _lookup_failure(value: Optional[str], internal_name: Text, key: Text) -> Optional[str]:
    # The value the export left tells why it found nothing.
    if value == "":
        return f"no profile has the InternalName {internal_name!r}"
    if value == " ":
        return f"the profile {internal_name!r} has no key {key!r}"
    return None


def get_value(xml_file: PathArgument, internal_name: Text, key: Text) -> str:
    """The text of one key of a profile (key "": its first element). Raises
    zevxmlul.Error when the file does not load, no profile has the
    InternalName, or the profile lacks the key (the reason says which)."""
    arguments = [path(xml_file), text(internal_name), text(key)]
    value = OutText()
    result = run("SJP_GetValueFromFile", *arguments, value.ref())
    found = value.take()
    check("SJP_GetValueFromFile", result, arguments[0], _lookup_failure(found, internal_name, key))
    return found or ""


def get_all_values(xml_file: PathArgument, internal_name: Text) -> List[Tuple[str, str]]:
    """Every key of a profile with its text, as (key, value) pairs in file
    order. Raises zevxmlul.Error when the file does not load or no profile
    has the InternalName."""
    encoded, name = path(xml_file), text(internal_name)
    pairs = Strings()
    result = run("SJP_GetAllValues", encoded, name, ctypes.byref(pairs))
    found = take_strings(pairs)
    check("SJP_GetAllValues", result, encoded)
    return list(zip(found[0::2], found[1::2]))


def next_destination(xml_file: PathArgument, current: Optional[Text] = None, key: Text = "") -> Optional[Destination]:
    """The profile after current (the first one when current is None), with
    the value of key when asked for and present; None after the last one.
    Raises zevxmlul.Error when the file does not load or no profile has the
    InternalName current."""
    encoded, after, wanted = path(xml_file), text("" if current is None else current), text(key)
    status = ctypes.c_int(STATUS_FIRST if current is None else 0)
    name = OutText()
    value = OutText()
    result = run("SJP_NextDestination", encoded, after, name.ref(), ctypes.byref(status), wanted, value.ref())
    next_name, found = name.take(), value.take()
    if result == 1:
        return Destination(next_name or "", found)
    if result == 0 and status.value == STATUS_LAST:
        return None
    reason = None
    if result == 0 and status.value == STATUS_UNKNOWN:
        reason = f"no profile has the InternalName {current!r}"
    raise fail("SJP_NextDestination", result, encoded, reason)


def walk(xml_file: PathArgument, key: Text = "") -> Iterator[Destination]:
    """Yields every profile from the first to the last as a Destination.
    Raises zevxmlul.Error as next_destination() does."""
    current = next_destination(xml_file, None, key)
    while current is not None:
        yield current
        current = next_destination(xml_file, current.internal_name, key)


class ProfileFile:
    """A profile file loaded once, for many reads. Use it in a with block, or
    call close() when done."""

    def __init__(self, xml_file: PathArgument) -> None:
        """Loads the file. Raises zevxmlul.Error when it is missing or does
        not load."""
        self._cursor = ctypes.c_void_p()
        self._file = path(xml_file)
        result = run("SJP_LoadXMLFile", self._file, ctypes.byref(self._cursor))
        check("SJP_LoadXMLFile", result, self._file)

    def __enter__(self) -> "ProfileFile":
        return self

    def __exit__(self, kind: Optional[Type[BaseException]], error: Optional[BaseException],
                 trace: Optional[TracebackType]) -> None:
        self.close()

    def __del__(self) -> None:
        self.close()

    def close(self) -> None:
        """Lets the loaded document go; later reads raise ValueError. Raises
        nothing itself and may be called again."""
        cursor = getattr(self, "_cursor", None)
        if cursor:
            lib().zevxmlul_cursor_free(cursor)
            self._cursor = ctypes.c_void_p()

    def _require_open(self, export: str) -> None:
        if not self._cursor:
            raise ValueError(f"{export}: the profile file is closed")

    def destinations(self) -> List[str]:
        """The InternalName of every profile, in file order. Raises
        zevxmlul.Error when the file holds no profile, ValueError when
        closed."""
        self._require_open("SJP_GetAllDestinations")
        names = Strings()
        result = run("SJP_GetAllDestinations", ctypes.byref(names), self._cursor)
        found = take_strings(names)
        check("SJP_GetAllDestinations", result, self._file)
        return found

    def get_value(self, internal_name: Text, key: Text) -> str:
        """The text of one key of a profile. Raises zevxmlul.Error as
        get_value() of the module does, ValueError when closed."""
        self._require_open("SJP_GetValue")
        name, wanted = text(internal_name), text(key)
        value = OutText()
        result = run("SJP_GetValue", self._cursor, name, wanted, value.ref())
        found = value.take()
        check("SJP_GetValue", result, self._file, _lookup_failure(found, internal_name, key))
        return found or ""


__all__ = ["STATUS_FIRST", "STATUS_NOT_LOADED", "STATUS_LAST", "STATUS_UNKNOWN", "Destination", "convert",
           "new_file", "add_profile", "modify", "destinations", "get_value", "get_all_values",
           "next_destination", "walk", "ProfileFile"]
