#pragma once

// The forms ending in 2, which stand beside their string forms: each makes a
// string of every argument (a null pointer reads as the empty string) and
// returns what its string form returns. Memory running out while it makes
// them raises E_OUTOFMEMORY against the path, as in every export.

#include <string_view>

#include "zevxmlul/types.h"

namespace zevxmlul::directory {

inline CString StringOf(const char* text) { return text != nullptr ? CString(text) : CString(); }

// The path a failure of a form ending in 2 names.
inline std::string_view PathOf(const char* xmlFilePath) {
    return xmlFilePath != nullptr ? xmlFilePath : "";
}

}  // namespace zevxmlul::directory
