#pragma once

// zevxmlul walk: every profile of a destination profile file, reached the
// way a host walks them, with SJP_NextDestination from status 44 to 55.

#include <optional>
#include <string>
#include <vector>

#include "export_table.h"

namespace zevxmlul::tool {

struct WalkedProfile {
    std::string internalName;
    std::optional<std::string> value;  // none when no key was asked or the profile lacks it
};

struct Walk {
    std::vector<WalkedProfile> profiles;
    int status = 0;       // the status word after the last step
    std::string failure;  // empty when the walk reached status 55
};

Walk WalkProfiles(const std::string& path, const std::string& key);

std::string RenderWalk(const Walk& walk, bool withValues);
Json WalkAsJson(const Walk& walk);

}  // namespace zevxmlul::tool
