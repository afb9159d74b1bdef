/*
 * Makes a uniquely named temporary folder; removing it is left to the caller.
 */
#include "work_folder.h"

#include <unistd.h>

#include <stdexcept>

namespace zevxmlul::bench {

std::filesystem::path MakeWorkFolder(const std::string& name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("zevxmlul-" + name + "-XXXXXX")).string();
    // Replaces the XXXXXX in place, so pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

}  // namespace zevxmlul::bench
