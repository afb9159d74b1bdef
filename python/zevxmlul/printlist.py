"""Print lists: named parameters with flags, and an ordered list of files.

Every function raises zevxmlul.Error when the export reports false, with the
kind of failure and the file; TypeError for None or an argument of another
type, and ValueError for a zero byte in a path or text, before the library
is called.
"""

import ctypes
from typing import Iterable, List, Union

from ._call import PathArgument, Text, check, path, run, sequence_text, take_strings, text
from ._native import Strings


def add_parameter(file: PathArgument, name: Text, value: Text = "", flags: Iterable[Text] = ()) -> None:
    """Adds a parameter with its value and flags (in order); the file is made
    when missing, and started anew when it does not load (its bytes kept
    beside it). Raises zevxmlul.Error when the parameter has neither name,
    value nor flag, or the file cannot be written."""
    encoded_path, encoded_name, encoded_value = path(file), text(name), text(value)
    encoded = [text(flag) for flag in flags]
    array = (ctypes.c_char_p * len(encoded))(*encoded) if encoded else None
    result = run("PM_AddParameter", encoded_path, encoded_name, encoded_value, array, len(encoded))
    check("PM_AddParameter", result, encoded_path)


def add_file(file: PathArgument, file_name: Text, sequence: Union[int, Text] = "", file_type: Text = "") -> None:
    """Adds a file entry; sequence is an int or the caller's own text, kept as
    given. The file is made when missing. Raises zevxmlul.Error when
    file_name is empty or the file cannot be written."""
    arguments = [path(file), text(file_name), sequence_text(sequence), text(file_type)]
    check("PM_AddFiles", run("PM_AddFiles", *arguments), arguments[0])


def get_file_list(file: PathArgument) -> List[str]:
    """The file names of the print list, in file order. Raises zevxmlul.Error
    when the file is missing or does not load."""
    encoded = path(file)
    names = Strings()
    result = run("PM_GetFileList", encoded, ctypes.byref(names))
    found = take_strings(names)
    check("PM_GetFileList", result, encoded)
    return found


__all__ = ["add_parameter", "add_file", "get_file_list"]
