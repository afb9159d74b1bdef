#pragma once

// The tool's manual page and its bash completion, written from the same
// tables as its help: the exports, the tool's own commands and the options.

#include <string>

namespace zevxmlul::tool {

// zevxmlul(1) in man(7) format.
std::string manualPage();
// A bash script that completes commands, their options and file arguments;
// installed as share/bash-completion/completions/zevxmlul.
std::string bashCompletion();

}  // namespace zevxmlul::tool
