"""Print lists: named parameters with flags, and an ordered list of files.
Each function raises zevxmlul.Error when the export reports false."""

import ctypes

from ._call import check, lib, path, take_strings, text
from ._native import Strings


def add_parameter(file, name, value="", flags=()):
    """Adds a parameter with its flags; the file is made when missing."""
    encoded = [text(flag) for flag in flags]
    array = (ctypes.c_char_p * len(encoded))(*encoded) if encoded else None
    result = lib().zevxmlul_PM_AddParameter(path(file), text(name), text(value), array, len(encoded))
    check("PM_AddParameter", result, path(file))


def add_file(file, file_name, sequence="", file_type=""):
    """Adds a file entry; sequence may be an int or its text."""
    result = lib().zevxmlul_PM_AddFiles(path(file), text(file_name), text(str(sequence)), text(file_type))
    check("PM_AddFiles", result, path(file))


def get_file_list(file):
    """The file names of the print list, in file order."""
    names = Strings()
    result = lib().zevxmlul_PM_GetFileList(path(file), ctypes.byref(names))
    found = take_strings(names)
    check("PM_GetFileList", result, path(file))
    return found


__all__ = ["add_parameter", "add_file", "get_file_list"]
