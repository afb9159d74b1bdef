#include "directory/device_lookup.h"

#include "cursor/cursor_calls.h"

namespace zevxmlul::directory {

namespace {

// Puts the child position on the element's first child named idName (it stays
// none when there is none) and compares that child's text with id.
bool IdentifierMatches(CXmlCursor& cursor, const char* idName, const CString& id) {
    cursor.SeekChildElement(idName);
    return cursor.ChildElementText() == id;
}

}  // namespace

bool FindDeviceById(CXmlCursor& cursor, const CString& deviceId) {
    cursor.ClearPositions();
    if (!cursor.SeekElement("DEVICES")) return false;
    if (!cursor.DescendIntoChild()) return false;

    // A device without DEVICEID has the empty identifier. Repeated lookups
    // in one unedited document share an index instead of walking again.
    return CursorCalls::SeekByKey(cursor, "DEVICE", "DEVICEID", deviceId, false) ==
           CursorCalls::Seek::Found;
}

SettingsLookup FindSettingsById(CXmlCursor& cursor, const CString& deviceId,
                                const CString& settingsId) {
    cursor.ClearPositions();
    if (!FindDeviceById(cursor, deviceId)) return SettingsLookup::DeviceMissing;
    cursor.DescendIntoChild();
    if (!cursor.SeekElement("SETTINGSLIST")) return SettingsLookup::SettingsMissing;
    if (!cursor.DescendIntoChild()) return SettingsLookup::SettingsMissing;

    // The first entry without SETTINGSID counts as the empty identifier; a
    // later one matches no identifier at all.
    if (cursor.ElementName() == "SETTINGS" && IdentifierMatches(cursor, "SETTINGSID", settingsId))
        return SettingsLookup::Found;
    while (cursor.SeekElement("SETTINGS")) {
        if (cursor.SeekChildElement("SETTINGSID") && cursor.ChildElementText() == settingsId)
            return SettingsLookup::Found;
    }
    return SettingsLookup::SettingsMissing;
}

}  // namespace zevxmlul::directory
