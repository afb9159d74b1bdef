// The rules of device directories: identifiers as the device, service and
// settings lookups compare them, and where those lookups look.

#include <array>
#include <map>
#include <string>

#include "check/findings.h"
#include "check/first_by_identifier.h"
#include "check/format_rules.h"
#include "check/view_walks.h"
#include "check/vocabulary.h"

namespace zevxmlul::check {

namespace {

// Checks a device directory and adds a finding for each identifier or place that the directory
// calls would miss or misread. CheckDirectory branches on the root: a VERSION root gets its own
// few checks, any other root goes to CheckDevices, which takes each device through its service and
// settings lists. Both paths then meet at CheckVocabulary, which asks the three Directory
// callbacks about the elements and returns their roles; CheckOutOfReach needs those roles, so it
// runs last. Elements are passed around as int indexes into the view, with 0 as the root and a
// negative value for none.
constexpr std::array kDeviceLookups{"DIR_removeDevice",    "DIR_createService",
                                    "DIR_createService2",  "DIR_removeService",
                                    "DIR_createStatus2",   "DIR_createSettings",
                                    "DIR_createSettings2", "DIR_createSettingsWithSubmenu2",
                                    "DIR_createSubmenu2"};
// These three, and the settings and submenu calls below, also stand in kDeviceLookups, because
// each has to find its device before it can look in a list. A call added here belongs there too.
constexpr std::array kServiceCalls{"DIR_createService", "DIR_createService2", "DIR_removeService"};
constexpr std::array kSettingsCalls{"DIR_createSettings", "DIR_createSettings2",
                                    "DIR_createSettingsWithSubmenu2", "DIR_createSubmenu2"};
constexpr std::array kSubmenuCalls{"DIR_createSubmenu2"};
// None of these is in kDeviceLookups: they create a device rather than look one up.
constexpr std::array kStatusForms{"DIR_createDevice", "DIR_createDevice2",
                                  "DIR_createDeviceWithStatus", "DIR_createDeviceWithStatus2"};

// The identifier a lookup reads from an entry: the text of its first key
// child; none when it has no such child.
struct Identity {
    // Tells an absent key from an empty one, since text is empty in both cases. The lookups may
    // treat the two alike, but only the absent key gets a missing-id finding.
    bool hasKey = false;
    // A view that owns nothing, so an Identity must not outlive the text it was read from.
    std::string_view text;
};

// Only the first child named key counts; a second SERVICEID in the same entry has no influence on
// the identifier.
Identity IdentityOf(const cursor::CheckView& view, int entry, std::string_view key) {
    const int found = FirstChildNamed(view, entry, key);
    if (found < 0) return {};
    return {true, view.TextOf(found)};
}

// Expects the one list the calls use, as returned by CheckListReach.
void CheckServices(const cursor::CheckView& view, int list, Findings& findings) {
    // A new table for each list, so the same SERVICEID under two different devices is no
    // duplicate.
    FirstByIdentifier<std::string_view> first;
    for (const int service : ChildrenOf(view, list)) {
        // Other elements in the list are passed over here; DirectoryRole gives them their role.
        if (At(view, service).name != "SERVICE") continue;
        const Identity identity = IdentityOf(view, service, "SERVICEID");
        if (!identity.hasKey)
            findings.Add(CheckSeverity::Warning, "missing-service-id", service,
                         "this SERVICE has no SERVICEID: DIR_removeService takes its identifier "
                         "to be empty and removes it only when asked for the empty identifier",
                         {"DIR_removeService"});
        // A service without a key still claims the empty identifier. With SERVICE elements 5 (id
        // A), 8 (no SERVICEID) and 11 (empty SERVICEID), 8 gets the warning and claims the empty
        // text, then 11 is reported as a duplicate of 8. Claim keeps the first holder, so a third
        // equal service is also compared with the first, not the second.
        const int earlier = first.Claim(identity.text, service);
        if (earlier >= 0)
            findings.Add(CheckSeverity::Error, "duplicate-service-id", service,
                         "a second service of this device with " + Quoted(identity.text) +
                             ": DIR_removeService finds only the service on " +
                             LineOf(view, earlier) + " until that one is removed",
                         {"DIR_removeService"});
    }
}

// The settings lookup compares the first entry of the list even without
// SETTINGSID (as the empty identifier); a later entry without one matches
// nothing.
void CheckSettingsEntries(const cursor::CheckView& view, int list, Findings& findings) {
    FirstByIdentifier<std::string_view> first;
    // The first child of any name, not the first SETTINGS. If another element opens the list, a
    // SETTINGS without SETTINGSID after it does not get the exception and is an error.
    const int firstElement = At(view, list).firstChild;
    for (const int entry : ChildrenOf(view, list)) {
        if (At(view, entry).name != "SETTINGS") continue;
        const Identity identity = IdentityOf(view, entry, "SETTINGSID");
        if (!identity.hasKey && entry != firstElement) {
            findings.Add(CheckSeverity::Error, "missing-settings-id", entry,
                         "this SETTINGS has no SETTINGSID: DIR_createSubmenu2 never finds it, "
                         "not even with the empty identifier",
                         Names(kSubmenuCalls));
            // Skips the claim, so that an entry no lookup matches cannot make a later entry with
            // an empty SETTINGSID look like a duplicate. Its submenus are skipped too, as the
            // entry itself is already out of reach.
            continue;
        }
        if (!identity.hasKey)
            findings.Add(CheckSeverity::Warning, "missing-settings-id", entry,
                         "this SETTINGS has no SETTINGSID: DIR_createSubmenu2 takes its "
                         "identifier to be empty",
                         Names(kSubmenuCalls));
        // Only a keyless entry at the very start of the list gets this far, and it holds the empty
        // identifier from then on.
        const int earlier = first.Claim(identity.text, entry);
        if (earlier >= 0)
            findings.Add(CheckSeverity::Error, "duplicate-settings-id", entry,
                         "a second settings entry of this device with " + Quoted(identity.text) +
                             ": DIR_createSubmenu2 finds only the entry on " +
                             LineOf(view, earlier),
                         Names(kSubmenuCalls));

        // The submenu DIR_createSubmenu2 adds to: the first SUBMENU after
        // SETTINGSID.
        const int seen = NextSiblingNamed(view, AnchorOf(view, entry, "SETTINGSID"), "SUBMENU");
        // When seen is negative no child equals it, so every SUBMENU of the entry is reported.
        // With children SUBMENU, SETTINGSID, SUBMENU, the last one is seen and the first one is
        // reported.
        for (const int child : ChildrenOf(view, entry)) {
            if (At(view, child).name != "SUBMENU" || child == seen) continue;
            findings.Add(CheckSeverity::Error, "unreachable-submenu", child,
                         seen >= 0 ? "DIR_createSubmenu2 adds only to the SUBMENU on " +
                                         LineOf(view, seen) + " of this entry"
                                   : std::string("DIR_createSubmenu2 looks for SUBMENU only "
                                                 "after the entry's SETTINGSID"),
                         Names(kSubmenuCalls));
        }
    }
}

// One list kind of a device: the first after the device's anchor is the one
// the calls use; every other one of that name is out of their reach.
int CheckListReach(const cursor::CheckView& view, int device, const char* name, const char* code,
                   const char* what, const Exports& exports, Findings& findings) {
    // The search starts at the device's anchor, so a list placed before DEVICEID is not the one
    // chosen even if it is the only one of its name.
    const int seen = NextSiblingNamed(view, AnchorOf(view, device, "DEVICEID"), name);
    for (const int child : ChildrenOf(view, device)) {
        if (At(view, child).name != name || child == seen) continue;
        findings.Add(CheckSeverity::Error, code, child,
                     seen >= 0
                         ? std::string("the calls use only the ") + name + " on " +
                               LineOf(view, seen) + ": the " + what + " in this one are never found"
                         : std::string("the calls look for ") + name +
                               " only after the device's DEVICEID: the " + what +
                               " in this one are never found, and the next call adds "
                               "another list",
                     exports);
    }
    // The caller checks entries only in this list. Those of the reported lists are not compared,
    // so an identifier repeated across two SERVICELIST elements gives an unreachable list but no
    // duplicate.
    return seen;
}

// Looks at direct children of devices only; a DEVICE deeper down is left to CheckOutOfReach.
void CheckDevices(const cursor::CheckView& view, int devices, Findings& findings) {
    FirstByIdentifier<std::string_view> first;
    for (const int device : ChildrenOf(view, devices)) {
        if (At(view, device).name != "DEVICE") continue;
        const Identity identity = IdentityOf(view, device, "DEVICEID");
        if (!identity.hasKey)
            findings.Add(CheckSeverity::Warning, "missing-device-id", device,
                         "this DEVICE has no DEVICEID: the device lookup of DIR_removeDevice, "
                         "DIR_createService and the other calls takes its identifier to be empty",
                         Names(kDeviceLookups));
        // As with services, a missing DEVICEID claims the empty identifier. A duplicate is not
        // skipped afterwards: its lists are still checked below.
        const int earlier = first.Claim(identity.text, device);
        if (earlier >= 0)
            findings.Add(CheckSeverity::Error, "duplicate-device-id", device,
                         "a second device with " + Quoted(identity.text) +
                             ": DIR_removeDevice, DIR_createService and every other lookup find "
                             "only the device on " +
                             LineOf(view, earlier),
                         Names(kDeviceLookups));

        const int services = CheckListReach(view, device, "SERVICELIST", "unreachable-service-list",
                                            "services", Names(kServiceCalls), findings);
        // A negative index means the device has no list the calls can use, so there are no entries
        // to compare.
        if (services >= 0) CheckServices(view, services, findings);
        const int settings =
            CheckListReach(view, device, "SETTINGSLIST", "unreachable-settings-list",
                           "settings entries", Names(kSettingsCalls), findings);
        if (settings >= 0) CheckSettingsEntries(view, settings, findings);
    }
}

// --- What the family reads, where -------------------------------------------

bool IsLeaf(std::string_view name) {
    return name == "DEVICEID" || name == "NAME" || name == "SERVICEID" || name == "SETTINGSID" ||
           name == "ACTION";
}

// Gives the role of child from its own name, its parent's and, for two cases, its grandparent's.
// Handled marks what CheckOutOfReach reports later. The tests on c come before those on p, so
// DEVICE, SETTINGS and SUBMENU are settled before the parent rules and must not be expected there.
Role DirectoryRole(const cursor::CheckView& view, int parent, int child) {
    const std::string_view p = At(view, parent).name;
    const std::string_view c = At(view, child).name;
    // Negative when parent is the root, which is why each use below tests it before calling At.
    const int grandparent = At(view, parent).parent;
    // Rules of their own: devices the lookup does not see, settings and
    // submenus out of reach, lists in another list's place.
    if (c == "DEVICE") return p == "DEVICES" ? Role::Known : Role::Handled;
    // Both places are known because a submenu holds SETTINGS entries of its own.
    if (c == "SETTINGS") return p == "SETTINGSLIST" || p == "SUBMENU" ? Role::Known : Role::Handled;
    if (c == "SUBMENU") {
        // Only a SUBMENU inside SETTINGS can become Handled. In SETTINGSLIST, SETTINGS, SUBMENU it
        // is Known; one step deeper, in SUBMENU, SETTINGS, SUBMENU, the grandparent is the outer
        // SUBMENU and the inner one is Handled.
        if (p != "SETTINGS") return Role::Unread;
        return grandparent >= 0 && At(view, grandparent).name == "SETTINGSLIST" ? Role::Known
                                                                                : Role::Handled;
    }
    // DEVICE elements in this DEVICES are Known by the rule above, so CheckOutOfReach passes over
    // them and CheckDirectory reports them itself.
    if (p == "VERSION") return c == "DEVICES" ? Role::Known : Role::Unread;
    if (p == "DEVICE")
        return c == "DEVICEID" || c == "NAME" || c == "SERVICELIST" || c == "SETTINGSLIST" ||
                       c == "STATUS"
                   ? Role::Known
                   : Role::Unread;
    if (p == "SERVICELIST") return c == "SERVICE" ? Role::Known : Role::Unread;
    if (p == "SERVICE")
        return c == "SERVICEID" || c == "ACTION" || c == "STATUS" ? Role::Known : Role::Unread;
    if (p == "SETTINGS") return c == "SETTINGSID" || c == "ACTION" ? Role::Known : Role::Unread;
    // The grandparent tells a device's STATUS from a service's: an ACTION inside a service's
    // STATUS falls through to Unread.
    if (p == "STATUS" && grandparent >= 0 && At(view, grandparent).name == "DEVICE")
        return c == "ACTION" ? Role::Known : Role::Unread;
    // Also reached for a parent without a rule of its own, such as a NAME placed directly in
    // DEVICES.
    return Role::Unread;
}

bool DirectoryAttribute(const cursor::CheckView& view, int element, std::string_view name) {
    const std::string_view e = At(view, element).name;
    if (e == "DEVICE") return name == "deviceType" || name == "deviceStatus";
    // NUMBER counts only on the root; a VERSION further down has no known attribute.
    if (e == "VERSION") return element == 0 && name == "NUMBER";
    return false;
}

bool DirectoryText(const cursor::CheckView& view, int element) {
    const std::string_view e = At(view, element).name;
    if (IsLeaf(e)) return true;
    // A service's STATUS holds text; a device's holds actions.
    const int parent = At(view, element).parent;
    // STATUS cannot join IsLeaf, because the answer depends on the parent.
    return e == "STATUS" && parent >= 0 && At(view, parent).name == "SERVICE";
}

// What the vocabulary left to these rules: elements in places no call
// reaches.
void CheckOutOfReach(const cursor::CheckView& view, const std::vector<Role>& roles,
                     Findings& findings) {
    // roles is indexed in step with elements, so both must come from the same view.
    const auto& elements = view.elements();
    // Starts at 1 because the root stands inside nothing and cannot be misplaced.
    for (std::size_t i = 1; i < elements.size(); ++i) {
        if (roles[i] != Role::Handled) continue;
        const int element = static_cast<int>(i);
        // Only the outermost of a subtree out of reach is reported, but a
        // device wherever it stands.
        const bool inside = InsideOutOfReach(view, roles, element);
        const std::string_view name = elements[i].name;
        // A SETTINGS directly in a DEVICE is Handled, and so is a SUBMENU in it, but only the
        // SETTINGS is reported. A DEVICE inside that SETTINGS would still get its own finding,
        // since each lost device matters separately.
        if (inside && name != "DEVICE") continue;
        if (name == "DEVICE")
            findings.Add(CheckSeverity::Error, "unreachable-device", element,
                         "the device lookup sees only DEVICE elements directly inside the root "
                         "DEVICES: no call finds this device",
                         Names(kDeviceLookups));
        else if (name == "SETTINGS")
            findings.Add(CheckSeverity::Error, "unreachable-settings", element,
                         "the settings lookup sees only SETTINGS inside a device's SETTINGSLIST: "
                         "DIR_createSubmenu2 never finds this entry",
                         Names(kSubmenuCalls));
        else
            findings.Add(CheckSeverity::Error, "deep-submenu", element,
                         "submenus are one level deep: DIR_createSubmenu2 never reaches this "
                         "SUBMENU of a submenu entry",
                         Names(kSubmenuCalls));
    }
}

}  // namespace

void CheckDirectory(const cursor::CheckView& view, Findings& findings) {
    const cursor::ViewElement& root = At(view, 0);
    if (root.name == "VERSION") {
        if (!HasAttribute(view, 0, "NUMBER"))
            findings.Add(CheckSeverity::Warning, "missing-version-number", 0,
                         "this VERSION has no NUMBER: DIR_getVersion gives an empty version",
                         {"DIR_getVersion"});
        // A VERSION without DEVICES gives no finding here. When DEVICES is found, the root has at
        // least one child, so reading root.firstChild for the message is valid.
        const int devices = FirstChildNamed(view, 0, "DEVICES");
        if (devices >= 0 && devices != root.firstChild)
            findings.Add(CheckSeverity::Error, "versioned-devices-misplaced", devices,
                         "the status form of DIR_createDevice and DIR_createDeviceWithStatus "
                         "takes a DEVICES only as the first element inside VERSION, where <" +
                             std::string(At(view, root.firstChild).name) + "> (" +
                             LineOf(view, root.firstChild) +
                             ") stands: it finds no place for a device and returns -1",
                         Names(kStatusForms));
        // The lookups look only inside a root DEVICES.
        for (const int list : ChildrenOf(view, 0)) {
            // Goes through every DEVICES, not just the first found above. CheckDevices is not run
            // on them, so their devices get this finding instead of identifier and list checks.
            if (At(view, list).name != "DEVICES") continue;
            for (const int device : ChildrenOf(view, list))
                if (At(view, device).name == "DEVICE")
                    findings.Add(CheckSeverity::Error, "unreachable-device", device,
                                 "the device lookup looks only inside a root DEVICES: in a "
                                 "versioned document DIR_removeDevice, DIR_createService and "
                                 "every other lookup never find this device",
                                 Names(kDeviceLookups));
        }
    } else {
        // Any root not named VERSION comes here, whether or not it is DEVICES.
        CheckDevices(view, 0, findings);
    }
    // The vocabulary pass adds findings of its own and yields one role per element, so it has to
    // precede CheckOutOfReach.
    const std::vector<Role> roles =
        CheckVocabulary(view, {&DirectoryRole, &DirectoryAttribute, &DirectoryText}, findings);
    CheckOutOfReach(view, roles, findings);
}

}  // namespace zevxmlul::check
