#pragma once

#include <filesystem>
#include <string>

namespace zevxmlul::bench {

// A new folder of the benchmark's own under the temporary folder, named
// zevxmlul-NAME-XXXXXX; raises std::runtime_error when it cannot be made.
std::filesystem::path MakeWorkFolder(const std::string& name);

}  // namespace zevxmlul::bench
