#pragma once

// How the tool tells what went wrong: the library's record of the last
// failure as one line in the form compilers use, and as JSON fields.

#include <optional>
#include <string>

#include "call.h"
#include "export_table.h"

namespace zevxmlul::tool {

struct FailureReport {
    std::string kind;  // ErrorKindName(), or the tool's own kUsageKind or kToolKind; empty
                       // when nothing was recorded
    std::string message;
    std::string file;
    int line = 0;
    int column = 0;
    std::string hresult;  // "0x80070002"; empty when none applies
};

// The kinds of the tool's own failures: a command line it cannot use, and a
// failure of the tool itself.
constexpr const char* kUsageKind = "usage";
constexpr const char* kToolKind = "tool-failure";

// What the library recorded since the last ClearLastError(), if anything.
std::optional<FailureReport> RecordedFailure();

// A failed result the library recorded no reason for: told by the result's
// meaning, about the file the export was given.
FailureReport ResultFailure(const Export& exported, const Arguments& arguments,
                            const std::string& meaning);

// Whether a recorded failure is a file that did not load.
bool IsLoadFailure(const FailureReport& report);

// "file:line:column: severity: reason", leaving out what is not known; with
// no file, the tool's name stands first.
std::string DiagnosticLine(const FailureReport& report, const char* severity);

// Adds a "failure" object (kind, message, file, line, column; then under the
// Python package's names reason, hresult and function; null where not known)
// to a JSON object, whose own "message" is the result's meaning. `function`
// is the export or command that failed.
void AddFailureFields(Json& object, const FailureReport& report, const std::string& function);

}  // namespace zevxmlul::tool
