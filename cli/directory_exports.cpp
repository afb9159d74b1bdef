// DIR_: the 17 device directory exports.

#include <optional>

#include "handlers.h"

namespace zevxmlul::tool {

namespace {

// The name matters beyond help: GetXmlCode and GetVersion fetch the argument by it, failure
// reports look for it to say which file a result is about, and fileUse describes the file it
// names.
constexpr Param kFile{"xmlFilePath", Kind::Text, "the device directory file"};
// TextsOnly hands over arguments by position, not by name. The place of this parameter in each
// list below must therefore match the export's signature; two strings swapped would still compile
// and would reach the export exchanged.
constexpr Param kDeviceId{"deviceId", Kind::Text,
                          "identifier of the device (text of its DEVICEID)"};
// Kind::Text although it may be empty: the argument has to be given, if need be as an empty
// string, because further required ones follow it.
constexpr Param kDeviceType{"deviceType", Kind::Text, "the deviceType attribute (may be empty)"};
constexpr Param kDeviceName{"deviceName", Kind::Text, "text of the device's NAME"};
// Last in both lists that use it, since only trailing strings may be left out. Left out, it
// reaches the export as an empty string, which selects the DEVICES root.
constexpr Param kDeviceStatus{
    "deviceStatus", Kind::OptionalText,
    "empty: the device goes into the DEVICES root; given: it becomes the deviceStatus attribute "
    "and the device goes into the root's first child element"};
// Used by the settings exports and by DIR_createSubmenu2, where it follows parentSettingsId and
// names the new inner entry, not the one that holds it.
constexpr Param kSettingsId{"settingsId", Kind::Text, "identifier of the new settings entry"};

// Owns the cursor for the length of the call. The export takes it by value, yet what it loads can
// be read back here, because the copy and this cursor refer to one document.
Outcome GetXmlCode(Call& call) {
    CXmlCursor cursor;
    // Must run before DocumentText() below, which is asked for only on success; any other code
    // passes nullopt, so no text is offered for a document that did not load.
    const int code = DIR_getXMLCode(call.text("xmlFilePath"), cursor);
    // The copy passed by value shares this cursor's document.
    call.out().document(
        "cursor", code == DIR_RESULT_SUCCESS ? std::optional(cursor.DocumentText()) : std::nullopt);
    return Outcome::code(code);
}

// Cannot use TextsOnly, which passes input strings only: the version comes back through the second
// parameter. It is handed to the output even when the code reports a failure.
Outcome GetVersion(Call& call) {
    CString version;
    const int code = DIR_getVersion(call.text("xmlFilePath"), version);
    call.out().text("versionOut", version);
    return Outcome::code(code);
}

}  // namespace

// One entry per export of the family: a table, longer than a function
// should be, kept whole since splitting it would scatter the table.
std::vector<Export> DirectoryExports() {
    // Shared by the CString and the plain-string form, which take the same arguments in the same
    // order, so both show the same help. As reserved is optional, the file name alone is enough.
    const std::vector<Param> createRoot{
        {"xmlFilePath", Kind::Text, "the file to create or replace"},
        {"reserved", Kind::OptionalText, "accepted and not read"}};
    const std::vector<Param> createDevice{kFile, kDeviceType, kDeviceId, kDeviceName,
                                          kDeviceStatus};
    // The action is the third argument, ahead of the identifier. For example, FILE printer idle D1
    // Lobby gives deviceType "printer", action "idle", deviceId "D1" and deviceName "Lobby", with
    // deviceStatus empty. Typed in the order of DIR_createDevice, the same words would put the
    // identifier into the ACTION without any error from the table.
    const std::vector<Param> createDeviceWithStatus{
        kFile,
        kDeviceType,
        {"action", Kind::Text, "text of the one ACTION in the device's STATUS"},
        kDeviceId,
        kDeviceName,
        kDeviceStatus};
    // Four arguments are enough: serviceStatus is optional and comes last, and an empty one means
    // the service gets no STATUS.
    const std::vector<Param> createService{
        kFile,
        kDeviceId,
        {"serviceId", Kind::Text, "identifier of the new service"},
        {"action", Kind::Text, "text of the service's ACTION"},
        {"serviceStatus", Kind::OptionalText, "text of the service's STATUS; empty: none"}};
    const std::vector<Param> createSettings{
        kFile, kDeviceId, kSettingsId, {"action", Kind::Text, "text of the entry's ACTION"}};
    // One argument shorter than createSettings: the entry made here holds an empty SUBMENU where
    // the other holds an ACTION. DIR_createSubmenu2 can then add entries to that SUBMENU.
    const std::vector<Param> createSettingsWithSubmenu{kFile, kDeviceId, kSettingsId};

    // The last member of an entry tells how its file is used. The two that start a directory say
    // Write because they replace the file whatever it held; those that add or remove something say
    // Edit because they work on what is there. DIR_getXMLCode and DIR_getVersion leave it out and
    // get the default, Read. A new entry that changes its file must set it, or it would count as a
    // reader.
    return {
        {"DIR_createVersionAndDevices", Family::Directory,
         "Starts a device directory: the file is replaced by an empty DEVICES root.", createRoot,
         TextsOnly<&DIR_createVersionAndDevices>, FileUse::Write},
        {"DIR_createVersionAndDevices2", Family::Directory,
         "Plain-string form of DIR_createVersionAndDevices.", createRoot,
         TextsOnly<&DIR_createVersionAndDevices2>, FileUse::Write},
        {"DIR_getXMLCode",
         Family::Directory,
         "Loads the file into a cursor passed by value; the tool prints the document the "
         "cursor then holds.",
         {kFile, {"cursor", Kind::Cursor, "the tool's own cursor; its document is printed"}},
         GetXmlCode},
        {"DIR_getVersion",
         Family::Directory,
         "Reads the NUMBER attribute of a VERSION root.",
         {kFile, {"versionOut", Kind::OutText, "the version; empty when there is none"}},
         GetVersion},
        {"DIR_createDevice", Family::Directory, "Appends a DEVICE with DEVICEID and NAME.",
         createDevice, TextsOnly<&DIR_createDevice>, FileUse::Edit},
        {"DIR_createDevice2", Family::Directory, "Plain-string form of DIR_createDevice.",
         createDevice, TextsOnly<&DIR_createDevice2>, FileUse::Edit},
        {"DIR_createDeviceWithStatus", Family::Directory,
         "Appends a DEVICE with DEVICEID, NAME and a STATUS holding one ACTION (mind the "
         "order: the action comes before the identifier).",
         createDeviceWithStatus, TextsOnly<&DIR_createDeviceWithStatus>, FileUse::Edit},
        {"DIR_createDeviceWithStatus2", Family::Directory,
         "Plain-string form of DIR_createDeviceWithStatus.", createDeviceWithStatus,
         TextsOnly<&DIR_createDeviceWithStatus2>, FileUse::Edit},
        {"DIR_removeDevice",
         Family::Directory,
         "Removes the first device with the identifier, with everything inside it.",
         {kFile, kDeviceId},
         TextsOnly<&DIR_removeDevice>,
         FileUse::Edit},
        {"DIR_createService", Family::Directory,
         "Appends a SERVICE to the device's SERVICELIST (created after NAME when missing).",
         createService, TextsOnly<&DIR_createService>, FileUse::Edit},
        {"DIR_createService2", Family::Directory, "Plain-string form of DIR_createService.",
         createService, TextsOnly<&DIR_createService2>, FileUse::Edit},
        {"DIR_removeService",
         Family::Directory,
         "Removes the device's first service with the identifier.",
         {kFile, kDeviceId, {"serviceId", Kind::Text, "identifier of the service to remove"}},
         TextsOnly<&DIR_removeService>,
         FileUse::Edit},
        {"DIR_createStatus2",
         Family::Directory,
         "Appends an ACTION to the device's STATUS (created when missing).",
         {kFile, kDeviceId, {"action", Kind::Text, "text of the new ACTION"}},
         TextsOnly<&DIR_createStatus2>,
         FileUse::Edit},
        {"DIR_createSettings", Family::Directory,
         "Appends a settings entry with an ACTION to the device's SETTINGSLIST.", createSettings,
         TextsOnly<&DIR_createSettings>, FileUse::Edit},
        {"DIR_createSettings2", Family::Directory, "Plain-string form of DIR_createSettings.",
         createSettings, TextsOnly<&DIR_createSettings2>, FileUse::Edit},
        {"DIR_createSettingsWithSubmenu2", Family::Directory,
         "Appends a settings entry with an empty SUBMENU to the device's SETTINGSLIST.",
         createSettingsWithSubmenu, TextsOnly<&DIR_createSettingsWithSubmenu2>, FileUse::Edit},
        {"DIR_createSubmenu2",
         Family::Directory,
         "Appends an entry with an ACTION to the SUBMENU of a top-level settings entry.",
         {kFile,
          kDeviceId,
          {"parentSettingsId", Kind::Text, "identifier of the top-level entry holding the SUBMENU"},
          kSettingsId,
          {"action", Kind::Text, "text of the entry's ACTION"}},
         TextsOnly<&DIR_createSubmenu2>,
         FileUse::Edit},
    };
}

}  // namespace zevxmlul::tool
