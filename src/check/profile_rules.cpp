// The rules of destination profile files: every walk identifies each
// profile by its first InternalName and stops at one without it; a key is
// read through the first element of its name.

#include <algorithm>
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

// Reports what keeps the exports from finding a destination profile or one of its keys.
// CheckProfiles walks the root's children twice: the first pass claims each InternalName, passes
// profiles that have one to CheckKeys and counts what lies behind the first profile without one;
// the second pass reports the profiles that lack it. Last comes the vocabulary walk, where the
// callbacks judge mostly by depth: profiles at 1, keys at 2. The arrays name the exports that each
// finding lists as affected.
constexpr std::array kWalks{"SJP_GetAllDestinationsFromFile",
                            "SJP_GetAllDestinations",
                            "SJP_GetValueFromFile",
                            "SJP_GetValue",
                            "SJP_GetAllValues",
                            "SJP_NextDestination",
                            "SJP_AddNewProfile",
                            "SJP_ModifyXMLFile"};
constexpr std::array kByName{"SJP_GetValueFromFile", "SJP_GetValue", "SJP_GetAllValues",
                             "SJP_NextDestination", "SJP_ModifyXMLFile"};
constexpr std::array kKeyReaders{"SJP_GetValueFromFile", "SJP_GetValue", "SJP_NextDestination",
                                 "SJP_ModifyXMLFile"};

// Remembers the first element of each key name and measures every repeat against it. With the keys
// A, B, A, A, the third and the fourth are both reported against the first, because a repeat is
// never added to the list.
void CheckKeys(const cursor::CheckView& view, int profile, Findings& findings) {
    // A profile holds a few keys: a list searched from the start serves.
    std::vector<std::pair<std::string_view, int>> first;
    // Set together with the first InternalName entry in the list, so it is a real element by the
    // time a second InternalName needs its line.
    int firstInternalName = -1;
    for (const int key : ChildrenOf(view, profile)) {
        const std::string_view keyName = At(view, key).name;
        const auto seen = std::find_if(first.begin(), first.end(), [keyName](const auto& entry) {
            return entry.first == keyName;
        });
        if (seen == first.end()) {
            first.emplace_back(keyName, key);
            if (keyName == "InternalName") firstInternalName = key;
            continue;
        }
        const std::string name(keyName);
        if (name == "InternalName")
            findings.Add(CheckSeverity::Error, "second-internal-name", key,
                         "a second InternalName in this profile: the walks identify the profile "
                         "by the one on " +
                             LineOf(view, firstInternalName) +
                             " only, and SJP_ModifyXMLFile changes only that one",
                         Names(kWalks));
        else
            findings.Add(CheckSeverity::Error, "unreachable-key", key,
                         "a second " + name +
                             " in this profile: SJP_GetValue, SJP_GetValueFromFile and "
                             "SJP_ModifyXMLFile reach only the one on " +
                             LineOf(view, seen->second),
                         Names(kKeyReaders));
    }
}

// The child's name plays no part, since profile and key names are open. A child of the root or of
// a profile is Known; anything deeper is Unread.
Role ProfileRole(const cursor::CheckView& view, int parent, int) {
    // Every element of the root is a profile, every element of a profile a
    // key; what a key holds is read only as part of its text.
    return parent == 0 || At(view, parent).parent == 0 ? Role::Known : Role::Unread;
}

// No attribute is known on any element of a profile file.
bool ProfileAttribute(const cursor::CheckView&, int, std::string_view) { return false; }

// Keys hold text; the root and the profiles hold only elements.
bool ProfileText(const cursor::CheckView& view, int element) {
    // The root has depth 0, a profile 1 and a key 2. Elements inside a key pass too, because their
    // text is part of the key's text.
    return At(view, element).depth >= 2;
}

}  // namespace

void CheckProfiles(const cursor::CheckView& view, Findings& findings) {
    // Holds views of the InternalName texts, not copies, so those texts must stay in place until
    // this function ends.
    FirstByIdentifier<std::string_view> first;
    int stopped = -1;  // the first profile without InternalName: every walk ends there
    int unreached = 0;
    for (const int profile : ChildrenOf(view, 0)) {
        const std::string name(At(view, profile).name);
        if (!cursor::IsCreatableName(name))
            findings.Add(CheckSeverity::Warning, "unconvertible-profile-name", profile,
                         "no export writes a profile named " + name +
                             ": the library refuses it as an element name (it is no qualified "
                             "XML name), so SJP_ConvertsSJPtoXML and SJP_AddNewProfile cannot "
                             "make this profile again",
                         {"SJP_ConvertsSJPtoXML", "SJP_AddNewProfile"});
        // Counted before this profile's own InternalName is looked up, so the profile that stops
        // the walks is not counted but later ones without InternalName are. With five profiles and
        // the second lacking it, unreached ends at 3.
        if (stopped >= 0) ++unreached;
        const int internalName = FirstChildNamed(view, profile, "InternalName");
        if (internalName < 0) {
            if (stopped < 0) stopped = profile;
            // Without an identity there is nothing to claim, and the keys of such a profile are
            // not checked for repeats.
            continue;
        }
        const std::string_view identity = view.TextOf(internalName);
        // Profiles behind the stopping one still claim their names, so duplicates there are
        // reported as well. An InternalName that is present but empty claims the empty text.
        const int earlier = first.Claim(identity, profile);
        if (earlier >= 0)
            findings.Add(CheckSeverity::Error, "duplicate-internal-name", profile,
                         "a second profile with the InternalName " + Quoted(identity) +
                             ": SJP_GetValueFromFile, SJP_GetAllValues, SJP_ModifyXMLFile and "
                             "SJP_NextDestination find only the profile on " +
                             LineOf(view, earlier),
                         Names(kByName));
        CheckKeys(view, profile, findings);
    }
    // Each profile without InternalName, with what the walks then miss.
    for (const int profile : ChildrenOf(view, 0)) {
        // A second pass is needed because the message for the stopping profile carries a count
        // that is complete only once the first pass has ended.
        if (FirstChildNamed(view, profile, "InternalName") >= 0) continue;
        std::string message = "this profile <" + std::string(At(view, profile).name) +
                              "> has no InternalName: SJP_GetAllDestinationsFromFile, "
                              "SJP_NextDestination, SJP_GetValueFromFile and SJP_AddNewProfile "
                              "stop here";
        // Only the first profile without InternalName gets the count, and only if something
        // follows it; later ones get the plain message.
        if (profile == stopped && unreached > 0)
            message += ", and never reach the " + std::to_string(unreached) + " profile" +
                       (unreached == 1 ? "" : "s") + " after it";
        findings.Add(CheckSeverity::Error, "missing-internal-name", profile, message,
                     Names(kWalks));
    }
    // The returned roles are dropped: ProfileRole never answers Handled, so there is no follow-up
    // like the one print lists have for flags.
    CheckVocabulary(view, {&ProfileRole, &ProfileAttribute, &ProfileText}, findings);
}

}  // namespace zevxmlul::check
