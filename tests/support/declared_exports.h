#pragma once

// The exports the public headers declare, as the build read them
// (cmake/exports.cmake): what the tool, the meanings table and the packages
// are checked against.

#include <iterator>
#include <set>
#include <string>

#include "exported_names.h"

namespace zevxmlul::test {

inline std::set<std::string> declaredExports() {
    return {std::begin(zevxmlul_family_exports), std::end(zevxmlul_family_exports)};
}

}  // namespace zevxmlul::test
