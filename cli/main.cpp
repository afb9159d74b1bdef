// zevxmlul: calls the exports of libzevxmlul from the command line, and
// shows and walks the files they keep.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "call.h"
#include "check_command.h"
#include "command_line.h"
#include "command_words.h"
#include "errors.h"
#include "failure_report.h"
#include "help.h"
#include "output_format.h"
#include "process.h"
#include "standard_files.h"
#include "tool_failures.h"
#include "tree.h"
#include "walk.h"

namespace zevxmlul::tool {

namespace {

// Standard input or output in place of the export's files given as "-".
void OpenStandardFiles(const Export& exported, Arguments& arguments, StandardFiles& files) {
    // texts runs parallel to params, so one index picks both a parameter and the word given for
    // it. A parameter that is neither a file by name nor a HandleIn is left as typed.
    for (std::size_t p = 0; p < exported.params.size(); ++p) {
        const Param& param = exported.params[p];
        const std::string name = param.name;
        // sjpFilePath is opened for reading whatever the export does with its main file, while the
        // files in the next branch follow exported.fileUse. A HandleIn parameter counts as a file
        // under any name.
        if (name == "sjpFilePath")
            files.add(arguments.texts[p], FileUse::Read);
        else if (name == "xmlFilePath" || param.kind == Kind::HandleIn)
            files.add(arguments.texts[p], exported.fileUse);
    }
    // The --from file is no parameter of the export, so the loop above cannot reach it.
    if (arguments.fromGiven) files.add(arguments.from, FileUse::Read);
}

// A _com_error the export raised: the message with its HRESULT; returns
// kExitComError.
int ReportComError(const _com_error& error, const Export& exported, const StandardFiles& files,
                   const Format& format) {
    std::string message = error.what();
    // The code is put in front only when the text lacks it: "busy" raised with code C becomes
    // "HRESULT C: busy", while a text that already holds C stays as it is.
    if (message.find(FormatHResult(error.Error())) == std::string::npos)
        message = "HRESULT " + FormatHResult(error.Error()) + ": " + message;
    // A failure the library recorded wins over the one built here, which knows only the message
    // and the HRESULT and leaves the other fields empty or 0.
    FailureReport report = RecordedFailure().value_or(
        FailureReport{"", message, "", 0, 0, FormatHResult(error.Error())});
    files.rename(report);
    std::cerr << DiagnosticLine(report, "error") << exported.name << ": _com_error: " << message
              << "\n";
    // "message" may carry the HRESULT prefix added above, whereas "error" keeps the raised text
    // unchanged. A null result marks that the export returned nothing, as opposed to a failed
    // result.
    Json object{{"result", nullptr},
                {"message", message},
                {"hresult", FormatHResult(error.Error())},
                {"error", error.what()}};
    AddFailureFields(object, report, exported.name);
    return format.finish(std::move(object), kExitComError);
}

// A step before the export (reading --from) failed; returns kExitResult.
int ReportStepFailed(const StepFailed& failure, const Export& exported, const StandardFiles& files,
                     const Format& format) {
    // Kept optional because the two outputs differ: the diagnostic line is printed only for a
    // recorded failure, while the JSON object gets failure fields either way, built from the
    // message if need be.
    std::optional<FailureReport> report = RecordedFailure();
    if (report) {
        files.rename(*report);
        std::cerr << DiagnosticLine(*report, "error");
    }
    // The text may hold the path that stands in for "-", so it goes through nameFor before anyone
    // sees it, as the recorded report goes through rename.
    const std::string message = files.nameFor(failure.what());
    std::cerr << exported.name << ": " << message << "\n";
    Json object{{"result", nullptr}, {"message", message}};
    AddFailureFields(object, report.value_or(FailureReport{"", message, "", 0, 0, ""}),
                     exported.name);
    return format.finish(std::move(object), kExitResult);
}

// Prints what the export gave, and tells a failed result (or a success
// whose file did not load) on stderr; returns the status.
int FinishExport(const Export& exported, const Arguments& arguments, Call& call,
                 const Outcome& outcome, const StandardFiles& files, const Format& format) {
    // meaningOf gives null for a key the export's table does not list; the result is still
    // reported, with a general text.
    const Meaning* meaning = exported.meaningOf(outcome.key);
    const std::string meaningText = meaning ? meaning->text : "a result this tool does not know";
    // A success whose file did not load (an empty version read from a
    // missing file) keeps its result but is no success to a script.
    const std::optional<FailureReport> recorded = RecordedFailure();
    const bool loadFailed = outcome.success && recorded && IsLoadFailure(*recorded);
    // Holds a value exactly when status below is not kExitSuccess: a failed result fills it from
    // the recorded failure or from ResultFailure, and a load failure fills it from recorded. The
    // dereferences further down rest on this, so change the conditions together.
    std::optional<FailureReport> report;
    if (!outcome.success)
        report = recorded.value_or(ResultFailure(exported, arguments, meaningText));
    if (loadFailed) report = recorded;
    if (report) files.rename(*report);
    // A success with a load failure ends as kExitResult, the same status as a failed result; only
    // the word "warning" instead of "error" on stderr tells them apart.
    const int status = outcome.success && !loadFailed ? kExitSuccess : kExitResult;

    if (format.json) {
        Json object = call.out().asJson(outcome);
        if (report) AddFailureFields(object, *report, exported.name);
        format.finish(std::move(object), status);
    } else if (outcome.success) {
        // In text mode a failed result prints nothing on standard output, so a pipe gets no
        // partial data. A success with a load failure still prints its lines, and the file meant
        // for standard output follows them.
        std::cout << call.out().lines();
        files.copyOut();
    }
    if (status == kExitSuccess) return status;

    std::cerr << DiagnosticLine(*report, outcome.success ? "warning" : "error");
    if (!outcome.success)
        std::cerr << exported.name << ": result " << outcome.key << ": " << meaningText << "\n";
    return status;
}

// Runs one export from its arguments to an exit status: integers are checked, "-" files are set
// up, the handler runs, and either a catch clause or FinishExport reports. Failures of the three
// types caught here do not reach the caller.
int RunExport(const Export& exported, Arguments& arguments, const Format& format) {
    // Declared outside the try, like outcome, because the catch clauses and FinishExport need it
    // to turn paths back into the names given.
    StandardFiles files;
    Call call(exported, arguments, std::cin, ::isatty(STDIN_FILENO) == 1);
    Outcome outcome;
    // The reports read RecordedFailure after the handler, so an older record must be gone before
    // the run starts or it would be told as this export's failure.
    ClearLastError();
    try {
        // Numbers and files first: a word that is no number fails before any
        // file is touched.
        for (const Param& param : exported.params)
            if (param.kind == Kind::Integer || param.kind == Kind::InOutInteger)
                call.integer(param.name);
        OpenStandardFiles(exported, arguments, files);
        // This can be asked only once the files are added, and it comes before the handler so that
        // a refused command does no work. The throw lands in the UsageError clause below.
        if (format.json && files.writeOutput())
            throw UsageError(
                "--json prints its object on standard output, where the file "
                "written to - would go");
        // Lives to the end of the try block, so it spans the handler. When the handler throws, it
        // is destroyed before the catch clause runs, and the reports are written without it.
        const HeldSignals held;
        outcome = exported.handler(call);
    } catch (const _com_error& error) {
        return ReportComError(error, exported, files, format);
    } catch (const StepFailed& failure) {
        return ReportStepFailed(failure, exported, files, format);
    } catch (const UsageError& error) {
        return ReportUsageError(error.what(), &exported, exported.name, format);
    }
    return FinishExport(exported, arguments, call, outcome, files, format);
}

// Help, as text or as the "help" member of one object.
int PrintHelp(const std::string& text, const std::string& topic, const Format& format) {
    if (!format.json) {
        std::cout << text;
        return kExitSuccess;
    }
    return format.finish(Json{{"result", true},
                              {"message", topic.empty() ? "the exports and commands of the tool"
                                                        : "what " + topic + " does"},
                              {"help", text}},
                         kExitSuccess);
}

// Looks a topic up among the exports first and the tool's own commands second, so an export would
// win a shared name. An empty topic gives the overview, and an unknown one is a usage error.
int RunHelp(const std::string& topic, const Format& format) {
    if (topic.empty()) return PrintHelp(Overview(), topic, format);
    if (const Export* exported = FindExport(topic))
        return PrintHelp(ExportHelp(*exported), topic, format);
    if (const ToolCommand* command = FindToolCommand(topic))
        return PrintHelp(ToolCommandHelp(*command), topic, format);
    return ReportUsageError(UnknownCommandMessage(topic), nullptr, "help", format);
}

// The tool's version is fixed when the tool is built and the library's is asked from the library
// at run time, so the two can differ.
int PrintVersion(const Format& format) {
    if (!format.json) {
        std::cout << VersionText();
        return kExitSuccess;
    }
    return format.finish(Json{{"result", true},
                              {"message", "the versions of the tool and of the library"},
                              {"tool", ZEVXMLUL_TOOL_VERSION},
                              {"library", Version()}},
                         kExitSuccess);
}

// The path is taken by value because add receives it as a modifiable string; nameFor and rename
// bring the messages back to the name the user typed.
int RunShow(std::string path, const Format& format) {
    StandardFiles files;
    try {
        files.add(path, FileUse::Read);
    } catch (const UsageError& error) {
        return ReportUsageError(error.what(), nullptr, "show", format);
    }
    ClearLastError();
    const std::optional<FileTree> tree = ReadTree(path);
    if (!tree) {
        const std::string message =
            files.nameFor(path) + " did not load (missing, unreadable or not well-formed)";
        // Without a recorded failure, stderr gets only the "show:" line and the JSON fields are
        // filled from the message.
        std::optional<FailureReport> failure = RecordedFailure();
        if (failure) {
            files.rename(*failure);
            std::cerr << DiagnosticLine(*failure, "error");
        }
        std::cerr << "show: " << message << "\n";
        Json object{{"result", false}, {"message", message}};
        AddFailureFields(object, failure.value_or(FailureReport{"", message, "", 0, 0, ""}),
                         "show");
        return format.finish(std::move(object), kExitResult);
    }
    if (!format.json) {
        std::cout << RenderTree(*tree);
        return kExitSuccess;
    }
    Json object{{"result", true}, {"message", "the file loaded"}};
    // Kept in a named variable because items() refers to the object it is called on; a temporary
    // in the loop header could be gone before the first pass.
    const Json shown = TreeAsJson(*tree);
    // The tree's members are laid beside "result" and "message" at the top level, not nested, so a
    // member with one of those names would replace it.
    for (const auto& [key, value] : shown.items()) object[key] = value;
    return format.finish(std::move(object), kExitSuccess);
}

// An empty walk.failure means success. Whatever the walk holds is printed even when it failed,
// before the failure is told on stderr. withValues shapes the text form only; the JSON form does
// not look at it.
int RunWalk(std::string path, const std::string& key, bool withValues, const Format& format) {
    StandardFiles files;
    try {
        files.add(path, FileUse::Read);
    } catch (const UsageError& error) {
        return ReportUsageError(error.what(), nullptr, "walk", format);
    }
    ClearLastError();
    const Walk walk = WalkProfiles(path, key);
    const int status = walk.failure.empty() ? kExitSuccess : kExitResult;
    std::optional<FailureReport> report;
    if (!walk.failure.empty()) {
        // The fallback is given the path itself, which is why rename runs on both kinds of report.
        report = RecordedFailure().value_or(FailureReport{"", walk.failure, path, 0, 0, ""});
        files.rename(*report);
    }
    if (format.json) {
        Json object = WalkAsJson(walk);
        if (report) AddFailureFields(object, *report, "walk");
        format.finish(std::move(object), status);
    } else {
        std::cout << RenderWalk(walk, withValues);
    }
    if (status == kExitSuccess) return status;
    // report is set here in any case, but the diagnostic line is kept for failures the library
    // recorded; for others the "walk:" line below says it all.
    if (RecordedFailure()) std::cerr << DiagnosticLine(*report, "error");
    std::cerr << "walk: " << walk.failure << "\n";
    return status;
}

// The export that the command word names, if it names one.
const Export* ExportNamed(const std::string& word) { return FindExport(word); }

// Goes from the prepared words to a status in a fixed order: word errors, version, parsing,
// library settings, then the command. The settings must come before the dispatch so that they hold
// for the calls the command makes.
int RunCommand(const CommandWords& line, const Format& format) {
    if (!line.error.empty())
        return ReportUsageError(line.error, ExportNamed(line.command), line.command, format);
    // Answered before parsing, so --version needs no command beside it.
    if (line.versionAsked) return PrintVersion(format);

    CommandLine commandLine;
    try {
        commandLine.parse(line.words);
    } catch (const CLI::CallForHelp&) {
        // CLI11 derives CallForHelp from ParseError, so this clause has to stay ahead of the
        // general one; the other way round, a request for help would be reported as a usage error.
        const Export* exported = ExportNamed(line.command);
        const ToolCommand* command = FindToolCommand(line.command);
        return PrintHelp(exported  ? ExportHelp(*exported)
                         : command ? ToolCommandHelp(*command)
                                   : Overview(),
                         line.command, format);
    } catch (const CLI::ParseError&) {
        // The words were checked before; what the parser still refuses gets
        // the tool's words too.
        if (line.command.empty())
            return ReportUsageError("an export or command is needed", nullptr, "", format);
        return ReportUsageError("the arguments of " + line.command + " cannot be read as given",
                                ExportNamed(line.command), line.command, format);
    }

    try {
        // A negative value means no timeout to set and leaves the library's own in force; 0 is
        // passed on like any other. The getters sit inside the try because a bad value raises
        // UsageError.
        if (const int timeout = commandLine.lockTimeoutMilliseconds(); timeout >= 0)
            SetLockTimeout(timeout);
        if (const std::optional<std::size_t> limit = commandLine.cacheLimitBytes())
            SetDocumentCacheLimit(*limit);
    } catch (const UsageError& error) {
        return ReportUsageError(error.what(), ExportNamed(line.command), line.command, format);
    }
    // A null pointer means no code page was asked for, and the && then skips SetCodePage. A page
    // it refuses ends the command before any file is opened.
    if (const char* codePage = commandLine.codePage();
        codePage != nullptr && !SetCodePage(codePage))
        return ReportUsageError(
            std::string(LastErrorMessage()) + " (iconv --list names the known ones)",
            ExportNamed(line.command), line.command, format);
    const CLI::App* chosen = commandLine.chosen();
    try {
        if (commandLine.isHelp(chosen)) return RunHelp(commandLine.helpTopic(), format);
        if (commandLine.isShow(chosen)) return RunShow(commandLine.file(), format);
        if (commandLine.isWalk(chosen))
            return RunWalk(commandLine.file(), commandLine.key(), commandLine.keyGiven(), format);
    } catch (const _com_error& error) {
        // Only help, show and walk get here, since RunExport handles its own _com_error. With
        // nothing recorded, the fields come from an empty report and the HRESULT from the error
        // itself.
        const std::optional<FailureReport> report = RecordedFailure();
        if (report) std::cerr << DiagnosticLine(*report, "error");
        std::cerr << chosen->get_name() << ": _com_error: " << error.what() << "\n";
        Json object{{"result", nullptr},
                    {"message", error.what()},
                    {"hresult", FormatHResult(error.Error())},
                    {"error", error.what()}};
        AddFailureFields(object, report.value_or(FailureReport{}), chosen->get_name());
        return format.finish(std::move(object), kExitComError);
    }
    // With help, show and walk ruled out, the chosen name must be that of an export, as the
    // pointer is used without a test. A new command of the tool needs its own branch above.
    const Export& exported = *FindExport(chosen->get_name());
    return RunExport(exported, commandLine.argumentsOf(exported), format);
}

int Run(int argc, char** argv) {
    // min keeps the range valid when argc is 0: the list is then empty, while argc 3 gives argv[1]
    // and argv[2]. The check command is taken out here, before the words are prepared for the
    // others.
    if (const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
        AsksForCheck(words))
        return RunCheckCommand(words);
    // Prepared outside the try because the last handler needs both line and format; an exception
    // raised here goes to main instead.
    const CommandWords line = PrepareCommandWords(argc, argv);
    const Format format{line.jsonAsked, line.compactAsked};
    try {
        return RunCommand(line, format);
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception too, so without this clause the next one would catch it
        // and build a string.
        throw;  // told by main without building any text
    } catch (const std::exception& error) {
        return ToolFailure(std::string("unexpected failure: ") + error.what(), line.command,
                           format);
    }
}

}  // namespace

}  // namespace zevxmlul::tool

// Signals are set up before any work, and each way to a status leads through FinishOutput, whose
// return value is what the process exits with.
int main(int argc, char** argv) {
    zevxmlul::tool::SetUpSignals();
    int status;
    try {
        status = zevxmlul::tool::Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Memory ran out in the tool itself, around a call that raised or
        // after it: the status of a raised E_OUTOFMEMORY, told without
        // building any text.
        std::fputs("zevxmlul: error: out of memory (HRESULT 0x8007000E)\n", stderr);
        status = zevxmlul::tool::kExitComError;
    } catch (const std::exception& error) {
        // Reached by exceptions from outside the try in Run, such as those of the check command or
        // of preparing the words.
        std::cerr << "zevxmlul: unexpected failure: " << error.what() << "\n";
        status = zevxmlul::tool::kExitInternal;
    }
    return zevxmlul::tool::FinishOutput(status);
}
