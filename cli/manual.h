#pragma once

// The tool's manual page, written from the same tables as its help: the
// exports, the tool's own commands and the options.

#include <string>

namespace zevxmlul::tool {

// zevxmlul(1) in man(7) format.
std::string ManualPage();

}  // namespace zevxmlul::tool
