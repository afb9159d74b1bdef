#pragma once

#include <string>
#include <utility>
#include <vector>

#include "export_table.h"

namespace zevxmlul::tool {

// How a parameter is written on the command line, e.g. "[deviceStatus]".
std::string ArgumentName(const Param& param);
// "DIR_createDevice xmlFilePath deviceType deviceId deviceName [deviceStatus]",
// followed by "-> outputs" when the export has outputs.
std::string Synopsis(const Export& exported);
// The usage lines of the tool.
std::string Usage();
// zevxmlul --help: every export by family, with its synopsis.
std::string Overview();
// zevxmlul help EXPORT: the parameters and every result, in words.
std::string ExportHelp(const Export& exported);
// An option of the tool or of one of its commands.
struct ToolOption {
    const char* name;       // "--from"
    const char* shortName;  // "-h", or null
    const char* valueName;  // "PRINTLIST.xml"; null for a flag
    const char* help;
};

// A command of the tool itself, beside the exports.
struct ToolCommand {
    const char* name;
    const char* arguments;  // "FILE [KEY]"
    const char* summary;    // one line
    const char* description;
};

// The exit statuses of the tool, each with when it is given.
const std::vector<std::pair<int, std::string>>& ExitStatuses();

// Options taken before or after any command.
const std::vector<ToolOption>& GlobalOptions();
// Options that carry a parameter of an export (--from, --name, --sequence...).
std::vector<ToolOption> OptionsOf(const Param& param);
std::vector<ToolOption> OptionsOf(const Export& exported);
const std::vector<ToolCommand>& ToolCommands();
const ToolCommand* FindToolCommand(const std::string& name);
// Every command word: the exports, then the tool's own commands.
std::vector<std::string> CommandNames();

// zevxmlul help COMMAND for a command of the tool.
std::string ToolCommandHelp(const ToolCommand& command);
// zevxmlul --version: the tool's version and the library's.
std::string VersionText();
// The commands near a mistyped one, as "A, B or C"; empty when none is near.
std::string SuggestionsFor(const std::string& name);
// 'unknown command "X"', with the suggestions when there are some.
std::string UnknownCommandMessage(const std::string& name);

}  // namespace zevxmlul::tool
