#pragma once

// The XML Schemas of the formats, as installed under
// share/zevxmlul/schemas/ and built into the library from the same files.

#include <string_view>

namespace zevxmlul::check {

struct Schema {
    const char* name;  // the installed file's name, "directory.xsd"
    std::string_view text;
};

const Schema& DirectorySchema();
const Schema& PrintListSchema();
const Schema& ProfilesSchema();

}  // namespace zevxmlul::check
