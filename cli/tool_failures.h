#pragma once

// The tool's answers to a command line it cannot use and to its own
// failures: a message on stderr (with the usage for the first), the JSON
// object when --json asked for one, and the exit status.

#include <string>

#include "export_table.h"
#include "output_format.h"

namespace zevxmlul::tool {

// A command line or input the tool cannot use: the message and the usage
// (of `exported`, or of the tool when null) on stderr; returns kExitUsage.
int ReportUsageError(const std::string& message, const Export* exported, const std::string& command,
                     const Format& format);

// A failure of the tool itself (it could not copy a stream, it ran out of
// memory); returns kExitInternal.
int ToolFailure(const std::string& message, const std::string& command, const Format& format);

}  // namespace zevxmlul::tool
