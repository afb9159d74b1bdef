// zevxmlul: calls the exports of libzevxmlul from the command line, and
// shows and walks the files they keep.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "call.h"
#include "errors.h"
#include "help.h"
#include "tree.h"
#include "walk.h"

namespace zevxmlul::tool {

namespace {

constexpr int kJsonIndent = 2;

std::string dump(const Json& json) {
    return json.dump(kJsonIndent, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// The command line, parsed by CLI11 into one subcommand per export plus the
// tool's own commands.
class CommandLine {
public:
    CommandLine() : m_arguments(allExports().size()) {
        m_app.set_help_flag("-h,--help");
        m_app.add_flag("--json", m_json, "print one JSON object");
        m_app.require_subcommand(1);
        for (std::size_t i = 0; i < allExports().size(); ++i) addExport(allExports()[i], m_arguments[i]);

        m_help = m_app.add_subcommand("help", "the parameters and results of an export");
        m_help->add_option("EXPORT", m_helpTopic);
        m_show = m_app.add_subcommand("show", "an XML file as an indented tree");
        m_show->add_option("FILE", m_file)->required();
        m_walk = m_app.add_subcommand("walk", "every profile of a destination profile file");
        m_walk->add_option("FILE", m_file)->required();
        m_walk->add_option("KEY", m_key);
        for (CLI::App* own : {m_help, m_show, m_walk}) own->fallthrough();
    }

    void parse(int argc, char** argv) { m_app.parse(argc, argv); }

    bool json() const { return m_json; }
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
        case Kind::OptionalText:
            sub.add_option(param.name, arguments.texts[p], param.help);
            break;
        case Kind::Integer:
        case Kind::InOutInteger:
            sub.add_option(param.name, arguments.integers[p], param.help)->required();
            break;
        case Kind::InRecords:
        case Kind::InOutRecords:
            sub.add_option("--from", arguments.from, "read the records from this print list")
                ->each([&arguments](const std::string&) { arguments.fromGiven = true; });
            break;
        case Kind::ParameterRecord:
            sub.add_option("--name", arguments.name, "the parameter's name attribute");
            sub.add_option("--value", arguments.value, "the parameter's text");
            sub.add_option("--flag", arguments.flags, "one flag; repeat for more")
                ->allow_extra_args(false);
            break;
        case Kind::FileRecord:
            sub.add_option("fileName", arguments.texts[p], "the file entry's text")->required();
            sub.add_option("--sequence", arguments.sequence, "the sequence attribute");
            sub.add_option("--type", arguments.type, "the type attribute");
            break;
        default:  // outputs take no argument
            break;
        }
    }

    CLI::App m_app{"calls the exports of libzevxmlul", "zevxmlul"};
    std::vector<Arguments> m_arguments;
    bool m_json = false;
    CLI::App* m_help = nullptr;
    CLI::App* m_show = nullptr;
    CLI::App* m_walk = nullptr;
    std::string m_helpTopic;
    std::string m_file;
    std::string m_key;
};

bool isToolCommand(const std::string& word) {
    return word == "help" || word == "show" || word == "walk";
}

// The first word that is not one of the tool's own options: the command.
const char* commandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word != "--json" && word != "-h" && word != "--help") return argv[i];
    }
    return nullptr;
}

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

int unknownCommand(const std::string& word) {
    std::string message = "unknown export \"" + word + "\"";
    const std::string suggestions = suggestionsFor(word);
    if (!suggestions.empty()) message += "; did you mean " + suggestions + "?";
    return usageError(message, nullptr);
}

int runExport(const Export& exported, const Arguments& arguments, bool json) {
    Call call(exported, arguments, std::cin, ::isatty(STDIN_FILENO) == 1);
    Outcome outcome;
    try {
        outcome = exported.handler(call);
    } catch (const _com_error& error) {
        std::string message = error.what();
        if (message.find(hex(error.Error())) == std::string::npos)
            message = "HRESULT " + hex(error.Error()) + ": " + message;
        std::cerr << exported.name << ": _com_error: " << message << "\n";
        if (json) std::cout << dump(Json{{"hresult", hex(error.Error())}, {"error", message}});
        return kExitComError;
    } catch (const StepFailed& failure) {
        std::cerr << exported.name << ": " << failure.what() << "\n";
        return kExitResult;
    } catch (const UsageError& error) {
        return usageError(error.what(), &exported);
    }

    if (json)
        std::cout << dump(call.out().asJson(outcome));
    else if (outcome.success)
        std::cout << call.out().lines();
    if (outcome.success) return kExitSuccess;

    const Meaning* meaning = exported.meaningOf(outcome.key);
    std::cerr << exported.name << ": result " << outcome.key << ": "
              << (meaning ? meaning->text : "a result this tool does not know") << "\n";
    return kExitResult;
}

int runHelp(const std::string& topic) {
    if (topic.empty()) {
        std::cout << overview();
        return kExitSuccess;
    }
    const Export* exported = findExport(topic);
    if (!exported) return unknownCommand(topic);
    std::cout << exportHelp(*exported);
    return kExitSuccess;
}

int runShow(const std::string& path, bool json) {
    const std::optional<TreeNode> tree = readTree(path);
    if (!tree) {
        std::cerr << "show: " << path << " did not load (missing, unreadable or not well-formed)\n";
        return kExitResult;
    }
    std::cout << (json ? dump(treeAsJson(*tree)) : renderTree(*tree));
    return kExitSuccess;
}

int runWalk(const std::string& path, const std::string& key, bool withValues, bool json) {
    const Walk walk = walkProfiles(path, key);
    std::cout << (json ? dump(walkAsJson(walk)) : renderWalk(walk, withValues));
    if (walk.failure.empty()) return kExitSuccess;
    std::cerr << "walk: " << walk.failure << "\n";
    return kExitResult;
}

// The export that the command word names, if it names one.
const Export* exportNamed(const char* word) { return word ? findExport(word) : nullptr; }

int run(int argc, char** argv) {
    const char* word = commandWord(argc, argv);
    if (word && word[0] == '-') return usageError(std::string("unknown option ") + word, nullptr);
    if (word && !findExport(word) && !isToolCommand(word)) return unknownCommand(word);

    CommandLine commandLine;
    try {
        commandLine.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        const Export* exported = exportNamed(word);
        std::cout << (exported ? exportHelp(*exported) : overview());
        return kExitSuccess;
    } catch (const CLI::ParseError& error) {
        if (!word) return usageError("an export or command is needed", nullptr);
        return usageError(error.what(), exportNamed(word));
    }

    const CLI::App* chosen = commandLine.chosen();
    const bool json = commandLine.json();
    try {
        if (commandLine.isHelp(chosen)) return runHelp(commandLine.helpTopic());
        if (commandLine.isShow(chosen)) return runShow(commandLine.file(), json);
        if (commandLine.isWalk(chosen))
            return runWalk(commandLine.file(), commandLine.key(), commandLine.keyGiven(), json);
    } catch (const _com_error& error) {
        std::cerr << chosen->get_name() << ": _com_error: " << error.what() << "\n";
        return kExitComError;
    }
    const Export& exported = *findExport(chosen->get_name());
    return runExport(exported, commandLine.argumentsOf(exported), json);
}

}  // namespace

}  // namespace zevxmlul::tool

int main(int argc, char** argv) {
    try {
        return zevxmlul::tool::run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "zevxmlul: unexpected failure: " << error.what() << "\n";
        return zevxmlul::tool::kExitInternal;
    }
}
