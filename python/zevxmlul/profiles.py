"""Destination profiles: converted from a sectioned profile text file, then
listed, read, walked, extended and edited. Profiles are known by their
InternalName. Each function raises zevxmlul.Error unless the export reports
success."""

import ctypes
from collections import namedtuple

from ._call import OutText, check, fail, lib, path, take_strings, text
from ._native import Strings

STATUS_FIRST = 44
STATUS_NOT_LOADED = 33
STATUS_LAST = 55
STATUS_UNKNOWN = 66

Destination = namedtuple("Destination", ["internal_name", "value"])
Destination.__doc__ = "A profile met by a walk: its InternalName and the value of the key asked for."


def convert(sjp_file, xml_file):
    """Converts a profile text file into a profile file."""
    check("SJP_ConvertsSJPtoXML", lib().zevxmlul_SJP_ConvertsSJPtoXML(path(sjp_file), path(xml_file)),
          path(xml_file))


def _profile_arguments(profile_name, description, profile_version, internal_name, path_registry_key,
                       access_method, category, support_file_types):
    return [text(v) for v in (profile_name, description, profile_version, internal_name, path_registry_key,
                              access_method, category, support_file_types)]


def new_file(xml_file, profile_name, description, profile_version, internal_name, path_registry_key,
             access_method, category, support_file_types):
    """Writes a new profile file holding one profile, replacing the file."""
    arguments = _profile_arguments(profile_name, description, profile_version, internal_name,
                                   path_registry_key, access_method, category, support_file_types)
    check("SJP_AddNewProfile2NewXMLFile", lib().zevxmlul_SJP_AddNewProfile2NewXMLFile(path(xml_file), *arguments),
          path(xml_file))


def add_profile(xml_file, profile_name, description, profile_version, internal_name, path_registry_key,
                access_method, category, support_file_types):
    """Adds a profile to a profile file; its InternalName must be new."""
    arguments = _profile_arguments(profile_name, description, profile_version, internal_name,
                                   path_registry_key, access_method, category, support_file_types)
    check("SJP_AddNewProfile", lib().zevxmlul_SJP_AddNewProfile(path(xml_file), *arguments), path(xml_file))


def modify(xml_file, internal_name, key, new_value):
    """Sets one value of a profile, adding the key when the profile lacks it."""
    result = lib().zevxmlul_SJP_ModifyXMLFile(path(xml_file), text(internal_name), text(key), text(new_value))
    check("SJP_ModifyXMLFile", result, path(xml_file))


def destinations(xml_file):
    """The InternalName of every profile, in file order."""
    names = Strings()
    result = lib().zevxmlul_SJP_GetAllDestinationsFromFile(ctypes.byref(names), path(xml_file))
    found = take_strings(names)
    check("SJP_GetAllDestinationsFromFile", result, path(xml_file))
    return found


def _lookup_failure(value, internal_name, key):
    # The value the export left tells why it found nothing.
    if value == "":
        return f"no profile has the InternalName {internal_name!r}"
    if value == " ":
        return f"the profile {internal_name!r} has no key {key!r}"
    return None


def get_value(xml_file, internal_name, key):
    """The text of one key of a profile."""
    value = OutText()
    result = lib().zevxmlul_SJP_GetValueFromFile(path(xml_file), text(internal_name), text(key), value.ref())
    found = value.take()
    check("SJP_GetValueFromFile", result, path(xml_file), _lookup_failure(found, internal_name, key))
    return found


def get_all_values(xml_file, internal_name):
    """Every key of a profile with its text, as (key, value) pairs in file order."""
    pairs = Strings()
    result = lib().zevxmlul_SJP_GetAllValues(path(xml_file), text(internal_name), ctypes.byref(pairs))
    found = take_strings(pairs)
    check("SJP_GetAllValues", result, path(xml_file))
    return list(zip(found[0::2], found[1::2]))


def next_destination(xml_file, current=None, key=""):
    """The profile after current (the first one when current is None), with
    the value of key when asked for and present; None after the last one."""
    status = ctypes.c_int(STATUS_FIRST if current is None else 0)
    name = OutText()
    value = OutText()
    result = lib().zevxmlul_SJP_NextDestination(path(xml_file), text(current or ""), name.ref(),
                                                ctypes.byref(status), text(key), value.ref())
    next_name, found = name.take(), value.take()
    if result == 1:
        return Destination(next_name, found)
    if result == 0 and status.value == STATUS_LAST:
        return None
    reason = None
    if result == 0 and status.value == STATUS_UNKNOWN:
        reason = f"no profile has the InternalName {current!r}"
    raise fail("SJP_NextDestination", result, path(xml_file), reason)


def walk(xml_file, key=""):
    """Yields every profile from the first to the last as a Destination."""
    current = next_destination(xml_file, None, key)
    while current is not None:
        yield current
        current = next_destination(xml_file, current.internal_name, key)


class ProfileFile:
    """A profile file loaded once, for many reads. Use it in a with block, or
    call close() when done."""

    def __init__(self, xml_file):
        self._file = path(xml_file)
        self._cursor = ctypes.c_void_p()
        result = lib().zevxmlul_SJP_LoadXMLFile(self._file, ctypes.byref(self._cursor))
        check("SJP_LoadXMLFile", result, self._file)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        self.close()

    def close(self):
        cursor = getattr(self, "_cursor", None)
        if cursor:
            lib().zevxmlul_cursor_free(cursor)
            self._cursor = ctypes.c_void_p()

    def _require_open(self, export):
        if not self._cursor:
            raise ValueError(f"{export}: the profile file is closed")

    def destinations(self):
        """The InternalName of every profile, in file order."""
        self._require_open("SJP_GetAllDestinations")
        names = Strings()
        result = lib().zevxmlul_SJP_GetAllDestinations(ctypes.byref(names), self._cursor)
        found = take_strings(names)
        check("SJP_GetAllDestinations", result, self._file)
        return found

    def get_value(self, internal_name, key):
        """The text of one key of a profile."""
        self._require_open("SJP_GetValue")
        value = OutText()
        result = lib().zevxmlul_SJP_GetValue(self._cursor, text(internal_name), text(key), value.ref())
        found = value.take()
        check("SJP_GetValue", result, self._file, _lookup_failure(found, internal_name, key))
        return found


__all__ = ["STATUS_FIRST", "STATUS_NOT_LOADED", "STATUS_LAST", "STATUS_UNKNOWN", "Destination", "convert",
           "new_file", "add_profile", "modify", "destinations", "get_value", "get_all_values",
           "next_destination", "walk", "ProfileFile"]
