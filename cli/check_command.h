#pragma once

// zevxmlul check FILE|FOLDER...: CheckFile on every file named and every
// .xml file in the folders named, with compiler-style lines or one JSON
// object.

#include <string>
#include <vector>

namespace zevxmlul::tool {

// Whether the command line (argv without the program's name) asks for the
// check command: "check" is its first word that is not an option.
bool AsksForCheck(const std::vector<std::string>& words);

// Runs the check command on those words; returns the exit status: 0 when no
// file has an error, 1 when one has (or, with --werror, a warning), 2 for a
// command line it cannot use.
int RunCheckCommand(const std::vector<std::string>& words);

}  // namespace zevxmlul::tool
