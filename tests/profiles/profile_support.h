#pragma once

#include <string>

#include "support/com_errors.h"
#include "support/test_files.h"
#include "zevxmlul/types.h"

namespace zevxmlul::test {

// path of a file in this folder's fixtures
std::string fixture(const std::string& name);

// A copy of a fixture in folder, under the fixture's own name.
std::string copyFixture(const TempDir& folder, const std::string& name);

// The document at path, read back through a cursor, in a compact form:
// `ROOT{A(k=v,k2=v2) B() c=v}`: each child of the root with its child
// elements and their texts, or with its own text when it has no child
// elements. "(not loaded)" when the file does not load.
std::string profilesIn(const std::string& path);

// Entries joined by '|'.
std::string joined(const CStringList& list);

inline constexpr char kRaisesInvalidArg[] = "0x80070057";
inline constexpr char kRaisesAccessDenied[] = "0x80070005";

// The bytes of a file, or "(missing)", with the folder's listing, so that a
// file left as it was and no stray temporary file show in one comparison.
std::string snapshot(const TempDir& folder, const std::string& path);

// Makes a file read-only for everyone.
void makeReadOnly(const std::string& path);

}  // namespace zevxmlul::test
