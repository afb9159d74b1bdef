#include "directory/device_lookup.h"

namespace zevxmlul::directory {

namespace {

// Puts the child position on the element's first child named idName (it stays
// none when there is none) and compares that child's text with id.
bool IdentifierMatches(CXmlCursor& cursor, const char* idName, const CString& id) {
    cursor.SeekChildElement(idName);
    return cursor.ChildElementText() == id;
}

}  // namespace

int FindDeviceById(CXmlCursor& cursor, const CString& deviceId) {
    cursor.ClearPositions();
    if (!cursor.SeekElement("DEVICES")) return kDeviceMissing;
    if (!cursor.DescendIntoChild()) return kDeviceMissing;

    // SeekElement also clears the child position, so each candidate's
    // DEVICEID search starts at its first child.
    bool candidate = cursor.ElementName() == "DEVICE" || cursor.SeekElement("DEVICE");
    for (; candidate; candidate = cursor.SeekElement("DEVICE")) {
        if (IdentifierMatches(cursor, "DEVICEID", deviceId)) return kFound;
    }
    return kDeviceMissing;
}

int FindSettingsById(CXmlCursor& cursor, const CString& deviceId, const CString& settingsId) {
    cursor.ClearPositions();
    if (FindDeviceById(cursor, deviceId) != kFound) return kDeviceMissing;
    cursor.DescendIntoChild();
    if (!cursor.SeekElement("SETTINGSLIST")) return kSettingsMissing;
    if (!cursor.DescendIntoChild()) return kSettingsMissing;

    // The first entry without SETTINGSID counts as the empty identifier; a
    // later one matches no identifier at all.
    if (cursor.ElementName() == "SETTINGS" && IdentifierMatches(cursor, "SETTINGSID", settingsId))
        return kFound;
    while (cursor.SeekElement("SETTINGS")) {
        if (cursor.SeekChildElement("SETTINGSID") && cursor.ChildElementText() == settingsId)
            return kFound;
    }
    return kSettingsMissing;
}

}  // namespace zevxmlul::directory
