/*
 * Brings failures into one form, FailureReport, and writes that form as a diagnostic line or as
 * JSON. RecordedFailure fills it from the library's last error; ResultFailure fills it from the
 * result's meaning and the file argument when no error was recorded. Both writers treat an empty
 * string, or a line or column of 0, as not known.
 */
#include "failure_report.h"

#include <cstring>

#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::tool {

namespace {

// The file an export is about: the profile text a conversion reads, else
// the XML file, else the print list the records come from.
std::string FileArgument(const Export& exported, const Arguments& arguments) {
    // The order of the names decides: an export with both parameters is reported under
    // sjpFilePath.
    for (const char* name : {"sjpFilePath", "xmlFilePath"}) {
        // texts is indexed by parameter position; the size test passes over a parameter that has
        // no entry there.
        for (std::size_t p = 0; p < exported.params.size(); ++p)
            if (std::strcmp(exported.params[p].name, name) == 0 && p < arguments.texts.size())
                return arguments.texts[p];
    }
    return arguments.fromGiven ? arguments.from : std::string();
}

}  // namespace

std::optional<FailureReport> RecordedFailure() {
    const ErrorRecord& record = LastError();
    if (record.kind == ErrorKind::None) return std::nullopt;
    // S_OK means no HRESULT belongs to the failure, so the field stays empty and becomes null in
    // JSON.
    return FailureReport{ErrorKindName(record.kind),
                         record.message,
                         record.file,
                         record.line,
                         record.column,
                         record.hr == S_OK ? std::string() : FormatHResult(record.hr)};
}

FailureReport ResultFailure(const Export& exported, const Arguments& arguments,
                            const std::string& meaning) {
    FailureReport report;
    report.message = meaning;
    report.file = FileArgument(exported, arguments);
    return report;
}

// The report keeps its kind only as text, hence the comparison by name. The tool's own kinds and
// an empty kind give false.
bool IsLoadFailure(const FailureReport& report) {
    return report.kind == ErrorKindName(ErrorKind::FileMissing) ||
           report.kind == ErrorKindName(ErrorKind::NotReadable) ||
           report.kind == ErrorKindName(ErrorKind::NotWellFormed);
}

std::string DiagnosticLine(const FailureReport& report, const char* severity) {
    std::string where = report.file.empty() ? "zevxmlul" : report.file;
    if (!report.file.empty() && report.line > 0) {
        where += ":" + std::to_string(report.line);
        if (report.column > 0) where += ":" + std::to_string(report.column);
    }
    return where + ": " + severity + ": " + report.message + "\n";
}

void AddFailureFields(Json& object, const FailureReport& report, const std::string& function) {
    Json failure = Json::object();
    // Json() is null, so every key is present even when its value is not known.
    failure["kind"] = report.kind.empty() ? Json() : Json(report.kind);
    failure["message"] = report.message;
    failure["file"] = report.file.empty() ? Json() : Json(report.file);
    failure["line"] = report.line > 0 ? Json(report.line) : Json();
    failure["column"] = report.column > 0 ? Json(report.column) : Json();
    failure["reason"] = report.message;
    failure["hresult"] = report.hresult.empty() ? Json() : Json(report.hresult);
    failure["function"] = function.empty() ? Json() : Json(function);
    object["failure"] = std::move(failure);
}

}  // namespace zevxmlul::tool
