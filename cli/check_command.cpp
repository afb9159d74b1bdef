// zevxmlul check: the library's CheckFile over files and folders.

#include "check_command.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "errors.h"
#include "export_table.h"
#include "failure_report.h"
#include "zevxmlul/check.h"
#include "zevxmlul/code_page.h"
#include "zevxmlul/last_error.h"

namespace zevxmlul::tool {

namespace {

// Both AsksForCheck and ParseCheckOptions compare with this word: the first to recognise the
// command, the second to take it out before CLI11 could read it as a path.
constexpr const char* kCommand = "check";

// The global options that take a value, as the tool's other commands do.
bool TakesValue(const std::string& word) {
    // Matches only the form with the value in the next word. In "--code-page=1252" the value is
    // part of the word itself, so nothing after it has to be skipped.
    return word == "--code-page" || word == "--lock-timeout" || word == "--cache-limit";
}

// Applied only to files found while walking a folder; a file named on the command line is checked
// whatever its extension.
bool IsXmlName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The case is levelled so that "A.XML" counts too. The lambda takes an unsigned char because
    // std::tolower is undefined for negative values, which a plain char can hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".xml";
}

// Shared by the whole run: FilesToCheck adds unreadable folders to `errors`, TellFindings adds the
// findings, and `files` grows only when CheckFile has returned.
struct Totals {
    std::size_t files = 0;
    std::size_t errors = 0;
    std::size_t warnings = 0;
};

struct Options {
    std::vector<std::string> paths;
    bool json = false;
    bool compact = false;
    bool werror = false;
    std::string codePage;
    // Both --lock-timeout and --cache-limit write here and nothing reads it. Because it is a
    // number, CLI11 still refuses a value that is not one.
    double ignoredNumber = 0;
};

// The files to check: each file named, and the .xml files below each folder
// named, in the order of their paths. A folder that cannot be read is told
// on stderr and counts as an error.
std::vector<std::string> FilesToCheck(const std::vector<std::string>& paths, Totals& totals) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code error;
        // A path that does not exist is no directory either, so it goes into the list like a file
        // and is left to CheckFile.
        if (!std::filesystem::is_directory(path, error)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> found;
        // If the folder cannot be opened, `error` is set and the loop below does not run.
        std::filesystem::recursive_directory_iterator walk(path, error), end;
        // increment(error) reports a failure through `error` where ++ would throw. The walk then
        // stops, but the files found up to there are still checked.
        for (; !error && walk != end; walk.increment(error)) {
            // Kept apart from `error`, so that one entry whose kind cannot be read is passed over
            // without ending the walk.
            std::error_code kind;
            if (walk->is_regular_file(kind) && IsXmlName(walk->path()))
                found.push_back(walk->path().string());
        }
        if (error) {
            std::cerr << path << ": error: the folder cannot be read: " << error.message()
                      << " [unreadable-folder]\n";
            ++totals.errors;
        }
        // Directory iteration has no fixed order, so sorting makes the output repeatable. It works
        // folder by folder: the named paths keep the command line's order, and a file reached
        // through two of them is checked twice.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

const char* SeverityShown(const CheckFinding& finding, bool werror) {
    return werror ? "error" : CheckSeverityName(finding.severity);
}

Json FindingAsJson(const CheckFinding& finding, bool werror) {
    // Made an array from the start, so that a finding without exports shows [] and not null.
    Json exports = Json::array();
    for (const std::string& name : finding.exports) exports.push_back(name);
    return Json{{"severity", SeverityShown(finding, werror)},
                {"code", finding.code},
                {"file", finding.file},
                {"line", finding.line},
                {"column", finding.column},
                {"message", finding.message},
                {"exports", exports}};
}

// 0 gives "0 files", 1 gives "1 file", 2 gives "2 files".
std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

bool AsksForCheck(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.rfind("--", 0) != 0) return word == kCommand;
        // Steps over the value, which would otherwise be taken for the command: in "--code-page
        // 1252 check" the index goes from 0 to 2, and "check" is found.
        if (TakesValue(word)) ++i;
    }
    return false;
}

namespace {

// Reads the command's options and paths into `options`; returns the status
// when the command ends there (help asked for, a line it cannot use).
std::optional<int> ParseCheckOptions(const std::vector<std::string>& words, Options& options) {
    CLI::App app{"checks files against every rule the exports follow", "zevxmlul check"};
    app.add_option("PATH", options.paths, "files, and folders whose .xml files are checked")
        ->required();
    app.add_flag("--json", options.json, "print one JSON object");
    app.add_flag("--compact", options.compact, "with --json: the object on one line");
    app.add_flag("--werror", options.werror, "count warnings as errors");
    app.add_option("--code-page", options.codePage, "the code page of the messages");
    app.add_option("--lock-timeout", options.ignoredNumber, "accepted; a check takes no lock");
    app.add_option("--cache-limit", options.ignoredNumber, "accepted; a check uses no cache");
    std::vector<std::string> arguments;
    bool dropped = false;
    for (const std::string& word : words) {
        // Only the first match is dropped: in "check check" the second word stays and is a path.
        if (!dropped && word == kCommand) {
            dropped = true;
            continue;
        }
        arguments.push_back(word);
    }
    // CLI11 takes a vector of words in reverse order and reads it from the back.
    std::reverse(arguments.begin(), arguments.end());
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to stand first; otherwise asking
        // for help would end as a usage error.
        std::cout << app.help();
        return kExitSuccess;
    } catch (const CLI::ParseError& error) {
        std::cerr << "zevxmlul: check: " << error.what() << "\n"
                  << "usage: zevxmlul check [--json [--compact]] [--werror] FILE|FOLDER...\n";
        return kExitUsage;
    }
    // Done before any file is checked, because the option governs the messages. An empty value is
    // treated like no option.
    if (!options.codePage.empty() && !SetCodePage(options.codePage.c_str())) {
        std::cerr << "zevxmlul: check: " << LastErrorMessage() << "\n";
        return kExitUsage;
    }
    // No status means that RunCheckCommand goes on to the files.
    return std::nullopt;
}

// Counts one file's findings and prints them as lines, or returns them as
// JSON with --json.
Json TellFindings(const CheckReport& report, const Options& options, Totals& totals) {
    Json findings = Json::array();
    for (const CheckFinding& finding : report.findings) {
        const bool error = options.werror || finding.severity == CheckSeverity::Error;
        // The conditional yields the counter itself, not a copy, so ++ changes the total. With
        // --werror, one error and two warnings give 3 errors and 0 warnings.
        ++(error ? totals.errors : totals.warnings);
        if (options.json) {
            findings.push_back(FindingAsJson(finding, options.werror));
        } else {
            std::cout << finding.file << ':' << finding.line << ':' << finding.column << ": "
                      << SeverityShown(finding, options.werror) << ": " << finding.message << " ["
                      << finding.code << "]\n";
        }
    }
    // Empty without --json, where the findings have already been printed as lines.
    return findings;
}

// The last line, or the one JSON object with every file's findings.
void PrintTotals(const Json& files, const Totals& totals, const Options& options) {
    if (options.json) {
        const Json object{{"files", files},
                          {"checked", totals.files},
                          {"errors", totals.errors},
                          {"warnings", totals.warnings}};
        // An indent of -1 puts the object on one line. The replace handler matters for paths or
        // messages that are not valid UTF-8: by default dump would throw on them.
        std::cout << object.dump(options.compact ? -1 : 2, ' ', false,
                                 Json::error_handler_t::replace)
                  << "\n";
    } else {
        std::cout << "checked " << Counted(totals.files, "file", "files") << ": "
                  << Counted(totals.errors, "error", "errors") << ", "
                  << Counted(totals.warnings, "warning", "warnings") << "\n";
    }
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& words) {
    Options options;
    if (const std::optional<int> status = ParseCheckOptions(words, options)) return *status;

    Totals totals;
    Json files = Json::array();
    for (const std::string& path : FilesToCheck(options.paths, totals)) {
        CheckReport report;
        try {
            report = CheckFile(path.c_str());
        } catch (const _com_error& error) {
            // Memory ran out: no verdict on this file or the ones after it.
            if (const auto failure = RecordedFailure())
                std::cerr << DiagnosticLine(*failure, "error");
            std::cerr << "check: _com_error: " << error.what() << "\n";
            // Leaves without PrintTotals, so with --json nothing is written to stdout.
            return kExitComError;
        }
        ++totals.files;
        const Json findings = TellFindings(report, options, totals);
        if (options.json)
            files.push_back(Json{{"file", path},
                                 {"format", CheckedFormatName(report.format)},
                                 {"findings", findings}});
    }
    PrintTotals(files, totals, options);
    // Unreadable folders are among the errors, so they alone are enough for kExitResult.
    return totals.errors > 0 ? kExitResult : kExitSuccess;
}

}  // namespace zevxmlul::tool
