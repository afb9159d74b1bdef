#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "documents.h"

namespace zevxmlul::bench {

// One generated document in the temporary folder, with the bytes every
// editing iteration starts from.
struct PreparedFile {
    std::string family;
    Layout layout;
    std::string size;
    std::string path;
    std::string original;
    std::size_t records = 0;
};

// Generates every document into folder and registers the floor, the bare-DOM
// jobs and the library calls for each. The returned list lives as long as
// the program.
const std::vector<PreparedFile>& RegisterFileBenchmarks(const std::string& folder);

}  // namespace zevxmlul::bench
