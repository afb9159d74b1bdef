#include "tool_failures.h"

#include <iostream>
#include <sstream>
#include <utility>

#include "errors.h"
#include "failure_report.h"
#include "help.h"

namespace zevxmlul::tool {

// A command line or input the tool cannot use: the message and the usage
// on stderr, status 2.
int ReportUsageError(const std::string& message, const Export* exported, const std::string& command,
                     const Format& format) {
    std::cerr << "zevxmlul: " << message << "\n";
    std::string usageText;
    if (exported) {
        usageText = "zevxmlul " + Synopsis(*exported);
        std::cerr << "usage: " << usageText << "\n"
                  << "(zevxmlul help " << exported->name << " explains each parameter)\n";
    } else {
        std::cerr << Usage() << "(zevxmlul --help lists the exports)\n";
        // The same lines for JSON, each a command line without "usage:".
        std::istringstream lines(Usage());
        std::string line;
        while (std::getline(lines, line))
            usageText += (usageText.empty() ? "" : "\n") + line.substr(line.find("zevxmlul"));
    }
    Json object{{"result", nullptr}, {"message", message}, {"usage", usageText}};
    FailureReport report;
    report.kind = kUsageKind;
    report.message = message;
    AddFailureFields(object, report, command);
    return format.finish(std::move(object), kExitUsage);
}

// A failure of the tool itself (it could not copy a stream, it ran out of
// memory): status 4.
int ToolFailure(const std::string& message, const std::string& command, const Format& format) {
    std::cerr << "zevxmlul: " << message << "\n";
    Json object{{"result", nullptr}, {"message", message}};
    FailureReport report;
    report.kind = kToolKind;
    report.message = message;
    AddFailureFields(object, report, command);
    return format.finish(std::move(object), kExitInternal);
}

}  // namespace zevxmlul::tool
