/*
 * Adds settings entries to a device in the directory file, either at the top level with an action
 * or an empty submenu, or inside the submenu of an existing top-level entry. Each edit refuses
 * zero bytes in its arguments, takes its turn on the file, loads it, moves one cursor step by step
 * to the place of insertion and hands the result to WriteBackAnyResult. The cursor is the only
 * state the steps share, so their order matters. A submenu entry needs a parent that was created
 * with a submenu beforehand.
 */
#include "zevxmlul/directory.h"

#include <new>

#include "calls/commit_queue.h"
#include "calls/string_arguments.h"
#include "directory/device_lookup.h"
#include "directory/entry_steps.h"
#include "directory/internal_string_forms.h"
#include "directory/plain_string_forms.h"
#include "directory/write_back_any_result.h"
#include "frame/last_error.h"

namespace zevxmlul {

using namespace directory;

namespace {

// A top-level SETTINGS with SETTINGSID and then one child contentName (ACTION
// holding the action, or an empty SUBMENU), appended to the device's
// SETTINGSLIST (made directly after NAME when missing).
int AddTopLevelSettings(CXmlCursor& cursor, const CString& deviceId, const CString& settingsId,
                        const char* contentName, const char* contentText) {
    if (!FindDeviceById(cursor, deviceId)) return DIR_RESULT_NO_SUCH_DEVICE;
    if (!cursor.DescendIntoChild())
        return DIR_RESULT_SUCCESS;  // a device without children gets nothing
    // The search runs among the device's children, so the descent above has to come first.
    SeekOrInsertElement(cursor, "SETTINGSLIST", {"NAME"});
    if (!BeginEntry(cursor, "SETTINGS", "SETTINGSID", settingsId))
        return DIR_RESULT_ENTRY_NOT_WRITTEN;
    // The content goes in after SETTINGSID, so this must directly follow BeginEntry. If it fails,
    // the entry begun above is not taken out again and is written back with the file.
    if (!cursor.InsertChildElementAfter(contentName, contentText))
        return DIR_RESULT_ENTRY_NOT_WRITTEN;
    return DIR_RESULT_SUCCESS;
}

// A SETTINGS with SETTINGSID and ACTION appended to the SUBMENU of a top-level
// entry. An entry without SUBMENU (one made with an action) gets nothing.
int AddSubmenuEntry(CXmlCursor& cursor, const CString& deviceId, const CString& parentSettingsId,
                    const CString& settingsId, const CString& action) {
    // A missing device and a missing parent entry give the same result here, which is why
    // CreateSubmenu passes a reason that names both.
    if (FindSettingsById(cursor, deviceId, parentSettingsId) != SettingsLookup::Found)
        return DIR_RESULT_NO_SUCH_DEVICE;
    if (!cursor.DescendIntoChild()) return DIR_RESULT_SUCCESS;
    // Success does not prove that an entry was added: with a parent that holds only SETTINGSID and
    // ACTION, the file is written back without a new entry.
    if (!cursor.SeekElement("SUBMENU")) return DIR_RESULT_SUCCESS;
    if (!AppendEntryWithAction(cursor, "SETTINGS", "SETTINGSID", settingsId, action))
        return DIR_RESULT_ENTRY_NOT_WRITTEN;
    return DIR_RESULT_SUCCESS;
}

}  // namespace

// Nothing is caught here: memory running out passes up to DIR_createSettingsWithSubmenu2, which
// raises it against the path.
int directory::CreateSettingsWithSubmenu(CString xmlFilePath, CString deviceId,
                                         CString settingsId) {
    calls::RefuseZeroBytes(xmlFilePath, deviceId, settingsId);
    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        // Whether the load worked is not asked here. The steps run either way, and
        // WriteBackAnyResult writes nothing for a file that did not load.
        file.Load();
        // The edit is an argument of this call, so it is finished before anything is written, and
        // an exception from it skips the write.
        return WriteBackAnyResult(
            file, AddTopLevelSettings(file.cursor(), deviceId, settingsId, "SUBMENU", nullptr));
    });
}

int directory::CreateSubmenu(CString xmlFilePath, CString deviceId, CString parentSettingsId,
                             CString settingsId, CString action) {
    calls::RefuseZeroBytes(xmlFilePath, deviceId, parentSettingsId, settingsId, action);
    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        file.Load();
        return WriteBackAnyResult(
            file, AddSubmenuEntry(file.cursor(), deviceId, parentSettingsId, settingsId, action),
            "no device has that DEVICEID with a top-level settings entry of that SETTINGSID");
    });
}

extern "C" {

int DIR_createSettings(CString xmlFilePath, CString deviceId, CString settingsId,
                       CString action) try {
    // Arguments are checked before the edit takes its turn, so a refused call does not touch the
    // file.
    calls::RefuseZeroBytes(xmlFilePath, deviceId, settingsId, action);
    return calls::EditInTurn(xmlFilePath, [&](calls::LockedEdit& file) {
        file.Load();
        // An empty action still makes an ACTION element, with empty text; it does not select the
        // submenu form.
        return WriteBackAnyResult(file, AddTopLevelSettings(file.cursor(), deviceId, settingsId,
                                                            "ACTION", action.c_str()));
    });
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

int DIR_createSettings2(const char* xmlFilePath, const char* deviceId, const char* settingsId,
                        const char* action) try {
    return DIR_createSettings(StringOf(xmlFilePath), StringOf(deviceId), StringOf(settingsId),
                              StringOf(action));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(PathOf(xmlFilePath));
}

// The plain-string forms of the two internal string forms above.
int DIR_createSettingsWithSubmenu2(const char* xmlFilePath, const char* deviceId,
                                   const char* settingsId) try {
    return CreateSettingsWithSubmenu(StringOf(xmlFilePath), StringOf(deviceId),
                                     StringOf(settingsId));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(PathOf(xmlFilePath));
}

int DIR_createSubmenu2(const char* xmlFilePath, const char* deviceId, const char* parentSettingsId,
                       const char* settingsId, const char* action) try {
    return CreateSubmenu(StringOf(xmlFilePath), StringOf(deviceId), StringOf(parentSettingsId),
                         StringOf(settingsId), StringOf(action));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(PathOf(xmlFilePath));
}

}  // extern "C"

}  // namespace zevxmlul
