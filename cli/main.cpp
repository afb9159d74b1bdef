// zevxmlul: calls the exports of libzevxmlul from the command line, and
// shows and walks the files they keep.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "call.h"
#include "check_command.h"
#include "command_words.h"
#include "errors.h"
#include "failure_report.h"
#include "help.h"
#include "numbers.h"
#include "process.h"
#include "standard_files.h"
#include "tree.h"
#include "walk.h"

namespace zevxmlul::tool {

namespace {

constexpr const char* kLockTimeoutOption = "--lock-timeout";
constexpr const char* kCodePageOption = "--code-page";
// A day: more than anyone waits for a file, and well inside an int of
// milliseconds.
constexpr double kLongestLockTimeoutSeconds = 86400.0;
constexpr const char* kCacheLimitOption = "--cache-limit";
// A terabyte of parsed documents: more than any machine holds.
constexpr double kLargestCacheLimitMegabytes = 1048576.0;

// How results are printed: lines, or one JSON object, indented or compact.
struct Format {
    bool json = false;
    bool compact = false;

    std::string dump(const Json& value) const {
        constexpr int kIndent = 2;
        return value.dump(compact ? -1 : kIndent, ' ', false, Json::error_handler_t::replace) +
               "\n";
    }

    // With --json, prints the object of one outcome, its exit status last;
    // returns the status.
    int finish(Json object, int status) const {
        if (json) {
            object["exitStatus"] = status;
            std::cout << dump(object);
        }
        return status;
    }
};

// The files of one command given as "-", and the names messages give them.
class StandardFiles {
public:
    void add(std::string& path, FileUse use) {
        if (path != "-") return;
        if (use != FileUse::Write && m_readsInput)
            throw UsageError("standard input can stand for one file only");
        m_readsInput = m_readsInput || use != FileUse::Write;
        m_files.push_back(std::make_unique<StandardFile>(path, use, std::cin));
    }
    bool writeOutput() const {
        for (const auto& file : m_files)
            if (file->writesOutput()) return true;
        return false;
    }
    // Copies every file written to "-" to standard output.
    void copyOut() const {
        for (const auto& file : m_files)
            if (file->writesOutput() && !file->copyTo(std::cout))
                throw std::runtime_error("cannot copy the file written to - to standard output");
    }
    std::string nameFor(const std::string& path) const {
        std::string name = path;
        for (const auto& file : m_files) name = file->nameFor(name);
        return name;
    }
    void rename(FailureReport& report) const { report.file = nameFor(report.file); }

private:
    std::vector<std::unique_ptr<StandardFile>> m_files;
    bool m_readsInput = false;
};

// The command line, parsed by CLI11 into one subcommand per export plus the
// tool's own commands.
class CommandLine {
public:
    CommandLine() : m_arguments(AllExports().size()) {
        m_app.set_help_flag("-h,--help");
        // Options are "--name" everywhere: on Windows, where CLI11 would
        // read "/name" as an option too, a rooted path ("/data/devices.xml")
        // stays an argument. Subcommands inherit the setting.
        m_app.allow_windows_style_options(false);
        // Taken here so that the parser accepts them; the tool reads them
        // from the words before parsing (CommandWords), to answer even a
        // line that cannot be parsed as asked.
        m_app.add_flag("--json", m_format.json, "print one JSON object");
        m_app.add_flag("--compact", m_format.compact, "with --json: the object on one line");
        // Numbers are taken as words and read by the tool, which words its
        // own refusal.
        m_app.add_option(kLockTimeoutOption, m_lockTimeoutText,
                         "seconds a write waits for its file");
        m_app.add_option(kCodePageOption, m_codePage,
                         "the code page of arguments, outputs and profile texts");
        m_app.add_option(kCacheLimitOption, m_cacheLimitText,
                         "megabytes of parsed documents kept (0: none)");
        m_app.add_flag("--version", "the versions of the tool and of the library");
        m_app.require_subcommand(1);
        for (std::size_t i = 0; i < AllExports().size(); ++i)
            addExport(AllExports()[i], m_arguments[i]);

        m_help = m_app.add_subcommand("help", "the parameters and results of an export");
        m_help->add_option("COMMAND", m_helpTopic);
        m_show = m_app.add_subcommand("show", "an XML file as an indented tree");
        m_show->add_option("FILE", m_file)->required();
        m_walk = m_app.add_subcommand("walk", "every profile of a destination profile file");
        m_walk->add_option("FILE", m_file)->required();
        m_walk->add_option("KEY", m_key);
        for (CLI::App* own : {m_help, m_show, m_walk}) own->fallthrough();
    }

    // words: the program's name, then the words to parse.
    void parse(const std::vector<std::string>& words) {
        std::vector<std::string> reversed(words.rbegin(), words.rend() - 1);
        m_app.parse(reversed);
    }

    // The --lock-timeout value in milliseconds, or -1 when none was given;
    // raises UsageError when it is not a number of seconds in range.
    int lockTimeoutMilliseconds() const {
        if (m_app.count(kLockTimeoutOption) == 0) return -1;
        const double seconds = AmountArgument(m_lockTimeoutText, kLockTimeoutOption, "seconds",
                                              kLongestLockTimeoutSeconds);
        return static_cast<int>(std::llround(seconds * 1000.0));
    }
    // The --code-page value, or null when none was given.
    const char* codePage() const {
        return m_app.count(kCodePageOption) == 0 ? nullptr : m_codePage.c_str();
    }
    // The --cache-limit value in bytes, or nothing when none was given;
    // raises UsageError when it is not a number of megabytes in range.
    std::optional<std::size_t> cacheLimitBytes() const {
        if (m_app.count(kCacheLimitOption) == 0) return std::nullopt;
        const double megabytes = AmountArgument(m_cacheLimitText, kCacheLimitOption, "megabytes",
                                                kLargestCacheLimitMegabytes);
        return static_cast<std::size_t>(std::llround(megabytes * 1048576.0));
    }
    CLI::App* chosen() const {
        auto parsed = m_app.get_subcommands();
        return parsed.empty() ? nullptr : parsed.front();
    }
    bool isHelp(const CLI::App* sub) const { return sub == m_help; }
    bool isShow(const CLI::App* sub) const { return sub == m_show; }
    bool isWalk(const CLI::App* sub) const { return sub == m_walk; }
    const std::string& helpTopic() const { return m_helpTopic; }
    const std::string& file() const { return m_file; }
    const std::string& key() const { return m_key; }
    bool keyGiven() const { return m_walk->count("KEY") > 0; }

    Arguments& argumentsOf(const Export& exported) {
        return m_arguments[static_cast<std::size_t>(&exported - AllExports().data())];
    }

private:
    void addExport(const Export& exported, Arguments& arguments) {
        CLI::App* sub = m_app.add_subcommand(exported.name, exported.summary);
        sub->fallthrough();
        arguments.texts.resize(exported.params.size());
        for (std::size_t p = 0; p < exported.params.size(); ++p)
            addParam(*sub, exported.params[p], arguments, p);
    }

    static void addParam(CLI::App& sub, const Param& param, Arguments& arguments, std::size_t p) {
        switch (param.kind) {
        case Kind::Text:
        case Kind::HandleIn:
            sub.add_option(ArgumentName(param), arguments.texts[p], param.help)->required();
            break;
        case Kind::OptionalText: sub.add_option(param.name, arguments.texts[p], param.help); break;
        case Kind::Integer:
        case Kind::InOutInteger:  // read by Call::integer, which words its own refusal
            sub.add_option(param.name, arguments.texts[p], param.help)->required();
            break;
        case Kind::FileRecord:
            sub.add_option("fileName", arguments.texts[p], "the file entry's text")->required();
            break;
        default:  // outputs take no argument
            break;
        }
        for (const ToolOption& option : OptionsOf(param)) addRecordOption(sub, option, arguments);
    }

    // The options that fill a record or name the records' source.
    static void addRecordOption(CLI::App& sub, const ToolOption& option, Arguments& arguments) {
        const std::string name = option.name;
        if (name == "--from") {
            sub.add_option(name, arguments.from, option.help)
                ->each([&arguments](const std::string&) { arguments.fromGiven = true; });
        } else if (name == "--flag") {
            sub.add_option(name, arguments.flags, option.help)->allow_extra_args(false);
        } else {
            std::string& target = name == "--name"       ? arguments.name
                                  : name == "--value"    ? arguments.value
                                  : name == "--sequence" ? arguments.sequence
                                                         : arguments.type;
            sub.add_option(name, target, option.help);
        }
    }

    CLI::App m_app{"calls the exports of libzevxmlul", "zevxmlul"};
    std::vector<Arguments> m_arguments;
    Format m_format;
    std::string m_lockTimeoutText;
    std::string m_codePage;
    std::string m_cacheLimitText;
    CLI::App* m_help = nullptr;
    CLI::App* m_show = nullptr;
    CLI::App* m_walk = nullptr;
    std::string m_helpTopic;
    std::string m_file;
    std::string m_key;
};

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

// Standard input or output in place of the export's files given as "-".
void OpenStandardFiles(const Export& exported, Arguments& arguments, StandardFiles& files) {
    for (std::size_t p = 0; p < exported.params.size(); ++p) {
        const Param& param = exported.params[p];
        const std::string name = param.name;
        if (name == "sjpFilePath")
            files.add(arguments.texts[p], FileUse::Read);
        else if (name == "xmlFilePath" || param.kind == Kind::HandleIn)
            files.add(arguments.texts[p], exported.fileUse);
    }
    if (arguments.fromGiven) files.add(arguments.from, FileUse::Read);
}

int RunExport(const Export& exported, Arguments& arguments, const Format& format) {
    StandardFiles files;
    Call call(exported, arguments, std::cin, ::isatty(STDIN_FILENO) == 1);
    Outcome outcome;
    ClearLastError();
    try {
        // Numbers and files first: a word that is no number fails before any
        // file is touched.
        for (const Param& param : exported.params)
            if (param.kind == Kind::Integer || param.kind == Kind::InOutInteger)
                call.integer(param.name);
        OpenStandardFiles(exported, arguments, files);
        if (format.json && files.writeOutput())
            throw UsageError(
                "--json prints its object on standard output, where the file "
                "written to - would go");
        const HeldSignals held;
        outcome = exported.handler(call);
    } catch (const _com_error& error) {
        std::string message = error.what();
        if (message.find(FormatHResult(error.Error())) == std::string::npos)
            message = "HRESULT " + FormatHResult(error.Error()) + ": " + message;
        FailureReport report = RecordedFailure().value_or(
            FailureReport{"", message, "", 0, 0, FormatHResult(error.Error())});
        files.rename(report);
        std::cerr << DiagnosticLine(report, "error") << exported.name << ": _com_error: " << message
                  << "\n";
        Json object{{"result", nullptr},
                    {"message", message},
                    {"hresult", FormatHResult(error.Error())},
                    {"error", error.what()}};
        AddFailureFields(object, report, exported.name);
        return format.finish(std::move(object), kExitComError);
    } catch (const StepFailed& failure) {
        std::optional<FailureReport> report = RecordedFailure();
        if (report) {
            files.rename(*report);
            std::cerr << DiagnosticLine(*report, "error");
        }
        const std::string message = files.nameFor(failure.what());
        std::cerr << exported.name << ": " << message << "\n";
        Json object{{"result", nullptr}, {"message", message}};
        AddFailureFields(object, report.value_or(FailureReport{"", message, "", 0, 0, ""}),
                         exported.name);
        return format.finish(std::move(object), kExitResult);
    } catch (const UsageError& error) {
        return ReportUsageError(error.what(), &exported, exported.name, format);
    }

    const Meaning* meaning = exported.meaningOf(outcome.key);
    const std::string meaningText = meaning ? meaning->text : "a result this tool does not know";
    // A success whose file did not load (an empty version read from a
    // missing file) keeps its result but is no success to a script.
    const std::optional<FailureReport> recorded = RecordedFailure();
    const bool loadFailed = outcome.success && recorded && IsLoadFailure(*recorded);
    std::optional<FailureReport> report;
    if (!outcome.success)
        report = recorded.value_or(ResultFailure(exported, arguments, meaningText));
    if (loadFailed) report = recorded;
    if (report) files.rename(*report);
    const int status = outcome.success && !loadFailed ? kExitSuccess : kExitResult;

    if (format.json) {
        Json object = call.out().asJson(outcome);
        if (report) AddFailureFields(object, *report, exported.name);
        format.finish(std::move(object), status);
    } else if (outcome.success) {
        std::cout << call.out().lines();
        files.copyOut();
    }
    if (status == kExitSuccess) return status;

    std::cerr << DiagnosticLine(*report, outcome.success ? "warning" : "error");
    if (!outcome.success)
        std::cerr << exported.name << ": result " << outcome.key << ": " << meaningText << "\n";
    return status;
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

int RunHelp(const std::string& topic, const Format& format) {
    if (topic.empty()) return PrintHelp(Overview(), topic, format);
    if (const Export* exported = FindExport(topic))
        return PrintHelp(ExportHelp(*exported), topic, format);
    if (const ToolCommand* command = FindToolCommand(topic))
        return PrintHelp(ToolCommandHelp(*command), topic, format);
    return ReportUsageError(UnknownCommandMessage(topic), nullptr, "help", format);
}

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
    const Json shown = TreeAsJson(*tree);
    for (const auto& [key, value] : shown.items()) object[key] = value;
    return format.finish(std::move(object), kExitSuccess);
}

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
    if (RecordedFailure()) std::cerr << DiagnosticLine(*report, "error");
    std::cerr << "walk: " << walk.failure << "\n";
    return status;
}

// The export that the command word names, if it names one.
const Export* ExportNamed(const std::string& word) { return FindExport(word); }

int RunCommand(const CommandWords& line, const Format& format) {
    if (!line.error.empty())
        return ReportUsageError(line.error, ExportNamed(line.command), line.command, format);
    if (line.versionAsked) return PrintVersion(format);

    CommandLine commandLine;
    try {
        commandLine.parse(line.words);
    } catch (const CLI::CallForHelp&) {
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
        if (const int timeout = commandLine.lockTimeoutMilliseconds(); timeout >= 0)
            SetLockTimeout(timeout);
        if (const std::optional<std::size_t> limit = commandLine.cacheLimitBytes())
            SetDocumentCacheLimit(*limit);
    } catch (const UsageError& error) {
        return ReportUsageError(error.what(), ExportNamed(line.command), line.command, format);
    }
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
    const Export& exported = *FindExport(chosen->get_name());
    return RunExport(exported, commandLine.argumentsOf(exported), format);
}

int Run(int argc, char** argv) {
    if (const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
        AsksForCheck(words))
        return RunCheckCommand(words);
    const CommandWords line = PrepareCommandWords(argc, argv);
    const Format format{line.jsonAsked, line.compactAsked};
    try {
        return RunCommand(line, format);
    } catch (const std::bad_alloc&) {
        throw;  // told by main without building any text
    } catch (const std::exception& error) {
        return ToolFailure(std::string("unexpected failure: ") + error.what(), line.command,
                           format);
    }
}

}  // namespace

}  // namespace zevxmlul::tool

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
        std::cerr << "zevxmlul: unexpected failure: " << error.what() << "\n";
        status = zevxmlul::tool::kExitInternal;
    }
    return zevxmlul::tool::FinishOutput(status);
}
