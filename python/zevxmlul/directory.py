"""Device directories: devices, their services, settings with one level of
submenus, and status actions.

Every function raises zevxmlul.Error unless the export reports success
(result 1), with the result code, the kind of failure and the file;
TypeError for None or an argument of another type, and ValueError for a
zero byte in a path or text, before the library is called.
"""

from ._call import OutText, PathArgument, Text, check, fail, lib, path, run, text


def _edit(export: str, file: PathArgument, *values: Text) -> None:
    arguments = [path(file)] + [text(value) for value in values]
    check(export, run(export, *arguments), arguments[0])


def create_version_and_devices(file: PathArgument) -> None:
    """Writes a new, empty device directory (a DEVICES root), replacing the
    file. Raises zevxmlul.Error when it cannot be written."""
    _edit("DIR_createVersionAndDevices", file, "")


def get_xml_code(file: PathArgument) -> str:
    """The directory file as XML text, as the library loads it. Raises
    zevxmlul.Error (result -5) when the file is missing or does not load."""
    encoded = path(file)
    cursor = lib().zevxmlul_cursor_create()
    if not cursor:
        raise fail("DIR_getXMLCode", -1000, encoded)
    try:
        check("DIR_getXMLCode", run("DIR_getXMLCode", encoded, cursor), encoded)
        document = OutText()
        check("DIR_getXMLCode", run("cursor_text", cursor, document.ref()), encoded)
        return document.take() or ""
    finally:
        lib().zevxmlul_cursor_free(cursor)


def get_version(file: PathArgument) -> str:
    """The NUMBER of the directory's VERSION root; "" when it has none or
    does not load (the export reports success either way). Raises
    zevxmlul.Error when the library raises."""
    encoded = path(file)
    version = OutText()
    check("DIR_getVersion", run("DIR_getVersion", encoded, version.ref()), encoded)
    return version.take() or ""


def create_device(file: PathArgument, device_type: Text, device_id: Text, device_name: Text,
                  device_status: Text = "") -> None:
    """Appends a DEVICE with its DEVICEID and NAME; with a device_status, it
    becomes the deviceStatus attribute and the device goes into the root's
    first child element. Raises zevxmlul.Error (result -2 when the file does
    not load)."""
    _edit("DIR_createDevice", file, device_type, device_id, device_name, device_status)


def create_device_with_status(file: PathArgument, device_type: Text, action: Text, device_id: Text,
                              device_name: Text, device_status: Text = "") -> None:
    """Appends a DEVICE as create_device() does, with a STATUS holding one
    ACTION (the action comes before the identifier, as in the export).
    Raises zevxmlul.Error (result -2 when the file does not load)."""
    _edit("DIR_createDeviceWithStatus", file, device_type, action, device_id, device_name, device_status)


def remove_device(file: PathArgument, device_id: Text) -> None:
    """Removes the first device with the identifier, with everything inside
    it. Raises zevxmlul.Error (result -3 when no device has it)."""
    _edit("DIR_removeDevice", file, device_id)


def create_service(file: PathArgument, device_id: Text, service_id: Text, action: Text,
                   service_status: Text = "") -> None:
    """Appends a SERVICE with its ACTION (and STATUS when given) to the
    device's SERVICELIST. Raises zevxmlul.Error (result -3 when no device has
    the identifier)."""
    _edit("DIR_createService", file, device_id, service_id, action, service_status)


def remove_service(file: PathArgument, device_id: Text, service_id: Text) -> None:
    """Removes the device's first service with the identifier. Raises
    zevxmlul.Error (-3: no such device, -4: no such service)."""
    _edit("DIR_removeService", file, device_id, service_id)


def create_status(file: PathArgument, device_id: Text, action: Text) -> None:
    """Appends an ACTION to the device's STATUS, which is made when missing.
    Raises zevxmlul.Error (result -3 when no device has the identifier)."""
    _edit("DIR_createStatus2", file, device_id, action)


def create_settings(file: PathArgument, device_id: Text, settings_id: Text, action: Text) -> None:
    """Appends a settings entry with an ACTION to the device's SETTINGSLIST.
    Raises zevxmlul.Error (result -3 when no device has the identifier)."""
    _edit("DIR_createSettings", file, device_id, settings_id, action)


def create_settings_with_submenu(file: PathArgument, device_id: Text, settings_id: Text) -> None:
    """Appends a settings entry with an empty SUBMENU to the device's
    SETTINGSLIST. Raises zevxmlul.Error (result -3 when no device has the
    identifier)."""
    _edit("DIR_createSettingsWithSubmenu2", file, device_id, settings_id)


def create_submenu(file: PathArgument, device_id: Text, parent_settings_id: Text, settings_id: Text,
                   action: Text) -> None:
    """Appends an entry with an ACTION to the SUBMENU of a top-level settings
    entry. Raises zevxmlul.Error (result -3 when the device or the entry with
    a SUBMENU is missing)."""
    _edit("DIR_createSubmenu2", file, device_id, parent_settings_id, settings_id, action)


__all__ = [
    "create_version_and_devices", "get_xml_code", "get_version", "create_device", "create_device_with_status",
    "remove_device", "create_service", "remove_service", "create_status", "create_settings",
    "create_settings_with_submenu", "create_submenu",
]
