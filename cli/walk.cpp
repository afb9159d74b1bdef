/*
 * Steps through a profile file with SJP_NextDestination, handing each name found back as the start
 * of the next step, and shows the result as text or JSON. WalkProfiles keeps the profiles gathered
 * before a failure, so both output forms can show a partial walk.
 */
#include "walk.h"

#include <set>

#include "call.h"

namespace zevxmlul::tool {

namespace {

// Builds the key under which the export table describes an outcome: a changed status of 7 looks up
// "false, status 7". The export name must be one FindExport knows, since its result is used at
// once.
std::string StepFailure(bool statusKept, int status) {
    const Export* step = FindExport("SJP_NextDestination");
    const std::string key =
        statusKept ? "false, status unchanged" : "false, status " + std::to_string(status);
    const Meaning* meaning = step->meaningOf(key);
    return std::string(step->name) + ": result " + key + ": " +
           (meaning ? meaning->text : "a status word the tool does not know");
}

}  // namespace

Walk WalkProfiles(const std::string& path, const std::string& key) {
    Walk walk;
    walk.status = SJP_STATUS_FIRST;
    std::string current;
    std::set<std::string> seen;
    for (;;) {
        WatchedString next;
        WatchedString value;
        // Saved first because the call may overwrite walk.status, and a status left alone has a
        // key of its own.
        const int statusBefore = walk.status;
        if (!SJP_NextDestination(path, current, next.target(), walk.status, key, value.target())) {
            // The last status is the normal end, so failure stays empty.
            if (walk.status != SJP_STATUS_LAST)
                walk.failure = StepFailure(walk.status == statusBefore, walk.status);
            return walk;
        }
        // For names A, B, A the walk stops here on the third step with two profiles kept.
        current = next.value();
        // Stepping from a name that two profiles share always continues after
        // the first of them, so the walk would go round for ever.
        if (!seen.insert(current).second) {
            walk.failure = "InternalName \"" + current +
                           "\" belongs to two profiles; a walk by name cannot get past it";
            return walk;
        }
        walk.profiles.push_back(
            {current, value.touched() ? std::optional(value.value()) : std::nullopt});
        walk.status = 0;  // any status but 44 asks for the profile after `current`
    }
}

// A missing value prints like an empty one here; the JSON form keeps them apart with null.
std::string RenderWalk(const Walk& walk, bool withValues) {
    std::string out;
    for (const WalkedProfile& profile : walk.profiles) {
        out += profile.internalName;
        if (withValues) out += '\t' + profile.value.value_or("");
        out += '\n';
    }
    return out;
}

Json WalkAsJson(const Walk& walk) {
    Json profiles = Json::array();
    for (const WalkedProfile& profile : walk.profiles)
        profiles.push_back({{"internalName", profile.internalName},
                            {"value", profile.value ? Json(*profile.value) : Json(nullptr)},
                            {"internal_name", profile.internalName}});
    const std::string message = walk.failure.empty() ? "every profile was reached" : walk.failure;
    return Json{{"result", walk.failure.empty()},
                {"message", message},
                {"profiles", profiles},
                {"status", walk.status}};
}

}  // namespace zevxmlul::tool
