#pragma once

// The tool's bash completion, written from the same tables as its help.

#include <string>

namespace zevxmlul::tool {

// A bash script that completes commands, their options and file arguments,
// file names with spaces, quotes and glob characters included; installed as
// share/bash-completion/completions/zevxmlul.
std::string BashCompletion();

}  // namespace zevxmlul::tool
