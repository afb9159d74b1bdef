#pragma once

#include <string>

#include "export_table.h"

namespace zevxmlul::tool {

// How a parameter is written on the command line, e.g. "[deviceStatus]".
std::string argumentName(const Param& param);
// "DIR_createDevice xmlFilePath deviceType deviceId deviceName [deviceStatus]",
// followed by "-> outputs" when the export has outputs.
std::string synopsis(const Export& exported);
// The usage lines of the tool.
std::string usage();
// zevxmlul --help: every export by family, with its synopsis.
std::string overview();
// zevxmlul help EXPORT: the parameters and every result, in words.
std::string exportHelp(const Export& exported);
// Exports whose names differ from `name` only in letter case or that start
// with it, for "did you mean".
std::string suggestionsFor(const std::string& name);

}  // namespace zevxmlul::tool
