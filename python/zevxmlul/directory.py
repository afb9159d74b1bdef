"""Device directories: devices, their services, settings with one level of
submenus, and status actions. Each function raises zevxmlul.Error unless the
export reports success."""

from ._call import OutText, check, fail, lib, path, text


def _edit(export, file, *values):
    result = getattr(lib(), "zevxmlul_" + export)(path(file), *(text(v) for v in values))
    check(export, result, path(file))


def create_version_and_devices(file):
    """Writes a new, empty device directory, replacing the file."""
    _edit("DIR_createVersionAndDevices", file, "")


def get_xml_code(file):
    """The directory file as XML text, as the library loads it."""
    cursor = lib().zevxmlul_cursor_create()
    if not cursor:
        raise fail("DIR_getXMLCode", -1000, path(file))
    try:
        check("DIR_getXMLCode", lib().zevxmlul_DIR_getXMLCode(path(file), cursor), path(file))
        document = OutText()
        check("DIR_getXMLCode", lib().zevxmlul_cursor_text(cursor, document.ref()), path(file))
        return document.take()
    finally:
        lib().zevxmlul_cursor_free(cursor)


def get_version(file):
    """The directory's version number; "" when it has none or does not load."""
    version = OutText()
    check("DIR_getVersion", lib().zevxmlul_DIR_getVersion(path(file), version.ref()), path(file))
    return version.take() or ""


def create_device(file, device_type, device_id, device_name, device_status=""):
    _edit("DIR_createDevice", file, device_type, device_id, device_name, device_status)


def create_device_with_status(file, device_type, action, device_id, device_name, device_status=""):
    _edit("DIR_createDeviceWithStatus", file, device_type, action, device_id, device_name, device_status)


def remove_device(file, device_id):
    _edit("DIR_removeDevice", file, device_id)


def create_service(file, device_id, service_id, action, service_status=""):
    _edit("DIR_createService", file, device_id, service_id, action, service_status)


def remove_service(file, device_id, service_id):
    _edit("DIR_removeService", file, device_id, service_id)


def create_status(file, device_id, action):
    _edit("DIR_createStatus2", file, device_id, action)


def create_settings(file, device_id, settings_id, action):
    _edit("DIR_createSettings", file, device_id, settings_id, action)


def create_settings_with_submenu(file, device_id, settings_id):
    _edit("DIR_createSettingsWithSubmenu2", file, device_id, settings_id)


def create_submenu(file, device_id, parent_settings_id, settings_id, action):
    _edit("DIR_createSubmenu2", file, device_id, parent_settings_id, settings_id, action)


__all__ = [
    "create_version_and_devices", "get_xml_code", "get_version", "create_device", "create_device_with_status",
    "remove_device", "create_service", "remove_service", "create_status", "create_settings",
    "create_settings_with_submenu", "create_submenu",
]
