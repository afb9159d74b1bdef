// zevxmlul: calls the exports of libzevxmlul from the command line, and
// shows and walks the files they keep.

#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "call.h"
#include "command_words.h"
#include "errors.h"
#include "failure_report.h"
#include "help.h"
#include "process.h"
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
};

// The command line, parsed by CLI11 into one subcommand per export plus the
// tool's own commands.
class CommandLine {
public:
    CommandLine() : m_arguments(allExports().size()) {
        m_app.set_help_flag("-h,--help");
        // Options are "--name" everywhere: on Windows, where CLI11 would
        // read "/name" as an option too, a rooted path ("/data/devices.xml")
        // stays an argument. Subcommands inherit the setting.
        m_app.allow_windows_style_options(false);
        m_app.add_flag("--json", m_format.json, "print one JSON object");
        m_app.add_flag("--compact", m_format.compact, "with --json: the object on one line");
        m_app
            .add_option(kLockTimeoutOption, m_lockTimeoutSeconds,
                        "seconds a write waits for its file")
            ->check(CLI::Range(0.0, kLongestLockTimeoutSeconds));
        m_app.add_option(kCodePageOption, m_codePage,
                         "the code page of arguments, outputs and profile texts");
        m_app
            .add_option(kCacheLimitOption, m_cacheLimitMegabytes,
                        "megabytes of parsed documents kept (0: none)")
            ->check(CLI::Range(0.0, kLargestCacheLimitMegabytes));
        m_app.add_flag("--version", "the versions of the tool and of the library");
        m_app.require_subcommand(1);
        for (std::size_t i = 0; i < allExports().size(); ++i)
            addExport(allExports()[i], m_arguments[i]);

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

    const Format& format() const { return m_format; }
    // The --lock-timeout value in milliseconds, or -1 when none was given.
    int lockTimeoutMilliseconds() const {
        if (m_app.count(kLockTimeoutOption) == 0) return -1;
        return static_cast<int>(m_lockTimeoutSeconds * 1000.0 + 0.5);
    }
    // The --code-page value, or null when none was given.
    const char* codePage() const {
        return m_app.count(kCodePageOption) == 0 ? nullptr : m_codePage.c_str();
    }
    // The --cache-limit value in bytes, or nothing when none was given.
    std::optional<std::size_t> cacheLimitBytes() const {
        if (m_app.count(kCacheLimitOption) == 0) return std::nullopt;
        return static_cast<std::size_t>(m_cacheLimitMegabytes * 1048576.0 + 0.5);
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
        return m_arguments[static_cast<std::size_t>(&exported - allExports().data())];
    }

private:
    void addExport(const Export& exported, Arguments& arguments) {
        CLI::App* sub = m_app.add_subcommand(exported.name, exported.summary);
        sub->fallthrough();
        arguments.texts.resize(exported.params.size());
        arguments.integers.resize(exported.params.size());
        for (std::size_t p = 0; p < exported.params.size(); ++p)
            addParam(*sub, exported.params[p], arguments, p);
    }

    static void addParam(CLI::App& sub, const Param& param, Arguments& arguments, std::size_t p) {
        switch (param.kind) {
        case Kind::Text:
        case Kind::HandleIn:
            sub.add_option(argumentName(param), arguments.texts[p], param.help)->required();
            break;
        case Kind::OptionalText: sub.add_option(param.name, arguments.texts[p], param.help); break;
        case Kind::Integer:
        case Kind::InOutInteger:
            sub.add_option(param.name, arguments.integers[p], param.help)->required();
            break;
        case Kind::FileRecord:
            sub.add_option("fileName", arguments.texts[p], "the file entry's text")->required();
            break;
        default:  // outputs take no argument
            break;
        }
        for (const ToolOption& option : optionsOf(param)) addRecordOption(sub, option, arguments);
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
    double m_lockTimeoutSeconds = 0;
    std::string m_codePage;
    double m_cacheLimitMegabytes = 0;
    CLI::App* m_help = nullptr;
    CLI::App* m_show = nullptr;
    CLI::App* m_walk = nullptr;
    std::string m_helpTopic;
    std::string m_file;
    std::string m_key;
};

int usageError(const std::string& message, const Export* exported) {
    std::cerr << "zevxmlul: " << message << "\n";
    if (exported) {
        std::cerr << "usage: zevxmlul " << synopsis(*exported) << "\n"
                  << "(zevxmlul help " << exported->name << " explains each parameter)\n";
    } else {
        std::cerr << usage() << "(zevxmlul --help lists the exports)\n";
    }
    return kExitUsage;
}

int runExport(const Export& exported, const Arguments& arguments, const Format& format) {
    Call call(exported, arguments, std::cin, ::isatty(STDIN_FILENO) == 1);
    Outcome outcome;
    ClearLastError();
    try {
        const HeldSignals held;
        outcome = exported.handler(call);
    } catch (const _com_error& error) {
        std::string message = error.what();
        if (message.find(FormatHResult(error.Error())) == std::string::npos)
            message = "HRESULT " + FormatHResult(error.Error()) + ": " + message;
        const FailureReport report =
            RecordedFailure().value_or(FailureReport{"", message, "", 0, 0});
        std::cerr << DiagnosticLine(report, "error") << exported.name << ": _com_error: " << message
                  << "\n";
        if (format.json) {
            Json object{{"hresult", FormatHResult(error.Error())},
                        {"message", message},
                        {"error", error.what()}};
            AddFailureFields(object, report);
            std::cout << format.dump(object);
        }
        return kExitComError;
    } catch (const StepFailed& failure) {
        if (const auto report = RecordedFailure()) std::cerr << DiagnosticLine(*report, "error");
        std::cerr << exported.name << ": " << failure.what() << "\n";
        return kExitResult;
    } catch (const UsageError& error) {
        return usageError(error.what(), &exported);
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

    if (format.json) {
        Json object = call.out().asJson(outcome);
        if (report) AddFailureFields(object, *report);
        std::cout << format.dump(object);
    } else if (outcome.success) {
        std::cout << call.out().lines();
    }
    if (outcome.success && !loadFailed) return kExitSuccess;

    std::cerr << DiagnosticLine(*report, outcome.success ? "warning" : "error");
    if (!outcome.success)
        std::cerr << exported.name << ": result " << outcome.key << ": " << meaningText << "\n";
    return kExitResult;
}

int runHelp(const std::string& topic) {
    if (topic.empty()) {
        std::cout << overview();
        return kExitSuccess;
    }
    if (const Export* exported = findExport(topic)) {
        std::cout << exportHelp(*exported);
        return kExitSuccess;
    }
    if (const ToolCommand* command = findToolCommand(topic)) {
        std::cout << toolCommandHelp(*command);
        return kExitSuccess;
    }
    return usageError(unknownCommandMessage(topic), nullptr);
}

int runShow(const std::string& path, const Format& format) {
    ClearLastError();
    const std::optional<FileTree> tree = readTree(path);
    if (!tree) {
        const std::string message = path + " did not load (missing, unreadable or not well-formed)";
        const std::optional<FailureReport> failure = RecordedFailure();
        if (failure) std::cerr << DiagnosticLine(*failure, "error");
        std::cerr << "show: " << message << "\n";
        if (format.json) {
            Json object{{"result", false}, {"message", message}};
            if (failure) AddFailureFields(object, *failure);
            std::cout << format.dump(object);
        }
        return kExitResult;
    }
    std::cout << (format.json ? format.dump(treeAsJson(*tree)) : renderTree(*tree));
    return kExitSuccess;
}

int runWalk(const std::string& path, const std::string& key, bool withValues,
            const Format& format) {
    ClearLastError();
    const Walk walk = walkProfiles(path, key);
    std::cout << (format.json ? format.dump(walkAsJson(walk)) : renderWalk(walk, withValues));
    if (walk.failure.empty()) return kExitSuccess;
    if (const auto report = RecordedFailure()) std::cerr << DiagnosticLine(*report, "error");
    std::cerr << "walk: " << walk.failure << "\n";
    return kExitResult;
}

// The export that the command word names, if it names one.
const Export* exportNamed(const std::string& word) { return findExport(word); }

int run(int argc, char** argv) {
    const CommandWords line = prepareCommandWords(argc, argv);
    if (!line.error.empty()) return usageError(line.error, exportNamed(line.command));
    if (line.versionAsked) {
        std::cout << versionText();
        return kExitSuccess;
    }

    CommandLine commandLine;
    try {
        commandLine.parse(line.words);
    } catch (const CLI::CallForHelp&) {
        const Export* exported = exportNamed(line.command);
        const ToolCommand* command = findToolCommand(line.command);
        std::cout << (exported  ? exportHelp(*exported)
                      : command ? toolCommandHelp(*command)
                                : overview());
        return kExitSuccess;
    } catch (const CLI::ParseError& error) {
        if (line.command.empty()) return usageError("an export or command is needed", nullptr);
        return usageError(error.what(), exportNamed(line.command));
    }

    if (const int timeout = commandLine.lockTimeoutMilliseconds(); timeout >= 0)
        SetLockTimeout(timeout);
    if (const char* codePage = commandLine.codePage();
        codePage != nullptr && !SetCodePage(codePage))
        return usageError(std::string(LastErrorMessage()) + " (iconv --list names the known ones)",
                          exportNamed(line.command));
    if (const std::optional<std::size_t> limit = commandLine.cacheLimitBytes())
        SetDocumentCacheLimit(*limit);
    const CLI::App* chosen = commandLine.chosen();
    const Format& format = commandLine.format();
    try {
        if (commandLine.isHelp(chosen)) return runHelp(commandLine.helpTopic());
        if (commandLine.isShow(chosen)) return runShow(commandLine.file(), format);
        if (commandLine.isWalk(chosen))
            return runWalk(commandLine.file(), commandLine.key(), commandLine.keyGiven(), format);
    } catch (const _com_error& error) {
        if (const auto report = RecordedFailure()) std::cerr << DiagnosticLine(*report, "error");
        std::cerr << chosen->get_name() << ": _com_error: " << error.what() << "\n";
        return kExitComError;
    }
    const Export& exported = *findExport(chosen->get_name());
    return runExport(exported, commandLine.argumentsOf(exported), format);
}

}  // namespace

}  // namespace zevxmlul::tool

int main(int argc, char** argv) {
    zevxmlul::tool::SetUpSignals();
    int status;
    try {
        status = zevxmlul::tool::run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "zevxmlul: unexpected failure: " << error.what() << "\n";
        status = zevxmlul::tool::kExitInternal;
    }
    return zevxmlul::tool::FinishOutput(status);
}
