#include "command_line.h"

#include <cmath>

#include "help.h"
#include "numbers.h"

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

}  // namespace

CommandLine::CommandLine() : m_arguments(AllExports().size()) {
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
    m_app.add_option(kLockTimeoutOption, m_lockTimeoutText, "seconds a write waits for its file");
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

void CommandLine::parse(const std::vector<std::string>& words) {
    std::vector<std::string> reversed(words.rbegin(), words.rend() - 1);
    m_app.parse(reversed);
}

int CommandLine::lockTimeoutMilliseconds() const {
    if (m_app.count(kLockTimeoutOption) == 0) return -1;
    const double seconds = AmountArgument(m_lockTimeoutText, kLockTimeoutOption, "seconds",
                                          kLongestLockTimeoutSeconds);
    return static_cast<int>(std::llround(seconds * 1000.0));
}

const char* CommandLine::codePage() const {
    return m_app.count(kCodePageOption) == 0 ? nullptr : m_codePage.c_str();
}

std::optional<std::size_t> CommandLine::cacheLimitBytes() const {
    if (m_app.count(kCacheLimitOption) == 0) return std::nullopt;
    const double megabytes = AmountArgument(m_cacheLimitText, kCacheLimitOption, "megabytes",
                                            kLargestCacheLimitMegabytes);
    return static_cast<std::size_t>(std::llround(megabytes * 1048576.0));
}

void CommandLine::addExport(const Export& exported, Arguments& arguments) {
    CLI::App* sub = m_app.add_subcommand(exported.name, exported.summary);
    sub->fallthrough();
    arguments.texts.resize(exported.params.size());
    for (std::size_t p = 0; p < exported.params.size(); ++p)
        addParam(*sub, exported.params[p], arguments, p);
}

void CommandLine::addParam(CLI::App& sub, const Param& param, Arguments& arguments, std::size_t p) {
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

void CommandLine::addRecordOption(CLI::App& sub, const ToolOption& option, Arguments& arguments) {
    const std::string name = option.name;
    if (name == "--from") {
        sub.add_option(name, arguments.from, option.help)->each([&arguments](const std::string&) {
            arguments.fromGiven = true;
        });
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

}  // namespace zevxmlul::tool
