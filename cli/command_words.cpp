/*
 * Checks the words of argv and rewrites them for the parser, so that a line that cannot be used is
 * answered with the tool's own messages. PrepareCommandWords first looks for the output options,
 * then reads up to the command, then reads the command's options and arguments, and last compares
 * their number with what the command takes. The order matters because the options allowed after a
 * command depend on which command it is. All results gather in one CommandWords; an unknown
 * command or a bad option ends the reading at once, with `words` holding only what was taken so
 * far.
 */
#include "command_words.h"

#include <algorithm>
#include <cctype>

#include "help.h"
#include "suggest.h"

namespace zevxmlul::tool {

namespace {

// After the command it makes every later word an argument, even one that begins with a dash.
constexpr const char* kEndOfOptions = "--";

// Accepts whole numbers with at most one minus: "-12" is a number, while "-", "-1.5" and the empty
// word are not.
bool IsNumber(const std::string& word) {
    const std::size_t digits = word[0] == '-' ? 1 : 0;
    return word.size() > digits &&
           std::all_of(word.begin() + static_cast<std::ptrdiff_t>(digits), word.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A word the parser would read as an option: a dash and more, but not a
// negative number.
bool LooksLikeOption(const std::string& word) {
    // A lone "-" counts as an argument. "--" passes this test too, so the callers compare with
    // kEndOfOptions first.
    return word.size() > 1 && word[0] == '-' && !IsNumber(word);
}

// The options a word may name after `command`: the tool's own, then the
// command's.
std::vector<ToolOption> OptionsAfter(const std::string& command) {
    // When `command` is not an export, as with "show" or an empty name, these are all the options
    // there are.
    std::vector<ToolOption> options = GlobalOptions();
    if (const Export* exported = FindExport(command)) {
        const std::vector<ToolOption> own = OptionsOf(*exported);
        options.insert(options.end(), own.begin(), own.end());
    }
    return options;
}

// The result points into `options`, so it must not be used after that vector is gone. Null means
// that no option has the name.
const ToolOption* FindOption(const std::vector<ToolOption>& options, const std::string& name) {
    for (const ToolOption& option : options)
        if (name == option.name || (option.shortName && name == option.shortName)) return &option;
    return nullptr;
}

std::string UnknownOption(const std::string& word, const std::string& command,
                          const std::vector<ToolOption>& options) {
    std::vector<std::string> names;
    for (const ToolOption& option : options) names.emplace_back(option.name);
    std::string message = "unknown option " + word;
    if (!command.empty()) message += " for " + command;
    const std::string near = Alternatives(NearestOf(word, names));
    if (!near.empty()) message += "; did you mean " + near + "?";
    // This hint is given only after a command, because before one "--" is passed over and would
    // not help.
    if (!command.empty()) message += " (put -- before arguments that begin with a dash)";
    return message;
}

// Takes the option at words[i] and, when it has a value, the word after it;
// false when the option is unknown.
bool TakeOption(const std::vector<std::string>& words, std::size_t& i,
                const std::vector<ToolOption>& options, CommandWords& line) {
    const std::string& word = words[i];
    // Without a '=' this is npos, and substr(0, npos) is the whole word, so the same lookup serves
    // "--name" and "--name=x".
    const std::size_t equals = word.find('=');
    const ToolOption* option = FindOption(options, word.substr(0, equals));
    if (!option) return false;
    if (!option->valueName && equals != std::string::npos) {
        // True only says that the option is known. Callers must look at line.error as well before
        // they go on.
        line.error = "option " + word.substr(0, equals) + " takes no value";
        return true;
    }
    if (option->valueName && equals == std::string::npos) {
        if (i + 1 == words.size()) {
            line.error = "option " + word + " needs a value (" + option->valueName + ")";
            return true;
        }
        // Moves `i` onto the value, and the caller's loop then steps past it. The value is taken
        // whatever it looks like: "--name" and "-x" become "--name=-x".
        line.words.push_back(word + "=" + words[++i]);
        return true;
    }
    if (line.command.empty() && std::string(option->name) == "--version") line.versionAsked = true;
    // Compares the option's name and not the word typed, so that a short form sets the flag as
    // well.
    if (std::string(option->name) == "--help") line.helpAsked = true;
    line.words.push_back(word);
    return true;
}

// Every option any command takes.
std::vector<ToolOption> AllOptions() {
    std::vector<ToolOption> options = GlobalOptions();
    for (const Export& exported : AllExports()) {
        const std::vector<ToolOption> own = OptionsOf(exported);
        options.insert(options.end(), own.begin(), own.end());
    }
    return options;
}

// Whether --json and --compact are given, looked for before anything else,
// so that even a line that cannot be used gets its answer as JSON.
void FindOutputOptions(const std::vector<std::string>& words, CommandWords& line) {
    // The command is not known yet, so the options of every export are needed to tell which words
    // are values: in "--name --json" the second word is the name and does not ask for JSON.
    const std::vector<ToolOption> options = AllOptions();
    for (std::size_t i = 0; i < words.size() && words[i] != kEndOfOptions; ++i) {
        if (!LooksLikeOption(words[i])) continue;
        // A word with its value joined, like "--name=x", is not found here and is passed over,
        // which is right because no value follows it.
        const ToolOption* option = FindOption(options, words[i]);
        if (!option) continue;
        if (option->valueName) {
            ++i;  // its value, whatever it looks like
        } else if (words[i] == "--json") {
            line.jsonAsked = true;
        } else if (words[i] == "--compact") {
            line.compactAsked = true;
        }
    }
}

// names.size() is the most arguments a command takes, `required` the fewest.
struct ArgumentCount {
    std::vector<std::string> names;  // in order
    std::size_t required = 0;
};

ArgumentCount ArgumentsOf(const std::string& command) {
    ArgumentCount count;
    if (const Export* exported = FindExport(command)) {
        for (const Param& param : exported->params) {
            if (!IsPositional(param.kind)) continue;
            count.names.emplace_back(param.kind == Kind::FileRecord ? "fileName" : param.name);
            // Set to the position of the last parameter that is not optional, so an optional one
            // standing before it must be given too: text, optional text, integer makes 3.
            if (param.kind != Kind::OptionalText) count.required = count.names.size();
        }
    } else if (command == "show") {
        count = {{"FILE"}, 1};
    } else if (command == "walk") {
        count = {{"FILE", "KEY"}, 1};
    } else if (command == "help") {
        count = {{"COMMAND"}, 0};
    }
    return count;
}

// Starts at `from`, so that only the surplus words are shown: a, b, c from 1 gives "b" "c" in
// quotes.
std::string QuotedWords(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i)
        text += (text.empty() ? "\"" : " \"") + words[i] + "\"";
    return text;
}

// The message for a command given too few or too many arguments; empty
// when the count is right.
std::string CountMessage(const std::string& command, const std::vector<std::string>& given) {
    const ArgumentCount count = ArgumentsOf(command);
    // The count of given words is also the index of the first missing name: "walk" with none lacks
    // names[0], FILE. The index is in range because `required` is never above names.size().
    if (given.size() < count.required)
        return "missing argument " + count.names[given.size()] + " of " + command;
    if (given.size() > count.names.size()) {
        const std::size_t most = count.names.size();
        // A range when some arguments are optional: for "walk" it reads "1 to 2", otherwise a
        // single number.
        const std::string takes =
            count.required == most ? std::to_string(most)
                                   : std::to_string(count.required) + " to " + std::to_string(most);
        return "too many arguments for " + command + ": " + QuotedWords(given, most) +
               " (it takes " + takes + ")";
    }
    return "";
}

}  // namespace

CommandWords PrepareCommandWords(int argc, const char* const* argv) {
    // With an argc of 0 both ends are argv and the list is empty; otherwise the program's name is
    // left out.
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    CommandWords line;
    line.words.emplace_back(argc > 0 ? argv[0] : "zevxmlul");
    FindOutputOptions(words, line);

    std::size_t i = 0;
    // The step after the command's word still runs, so the second loop begins at the word behind
    // it.
    for (; i < words.size() && line.command.empty(); ++i) {
        const std::string& word = words[i];
        if (word == kEndOfOptions) continue;
        if (LooksLikeOption(word)) {
            if (!TakeOption(words, i, GlobalOptions(), line)) {
                line.error = UnknownOption(word, "", GlobalOptions());
                return line;
            }
            if (!line.error.empty()) return line;
            continue;
        }
        if (!FindExport(word) && !FindToolCommand(word)) {
            line.error = UnknownCommandMessage(word);
            return line;
        }
        line.command = word;
        line.words.push_back(word);
    }

    const std::vector<ToolOption> options = OptionsAfter(line.command);
    std::vector<std::string> arguments;
    for (; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == kEndOfOptions) {
            // The "--" is handed on with the rest, so that the parser also stops looking for
            // options; the +1 below keeps it out of the counted arguments.
            line.words.insert(line.words.end(), words.begin() + static_cast<std::ptrdiff_t>(i),
                              words.end());
            arguments.insert(arguments.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             words.end());
            break;
        }
        if (!LooksLikeOption(word)) {
            line.words.push_back(word);
            arguments.push_back(word);
        } else if (!TakeOption(words, i, options, line)) {
            line.error = UnknownOption(word, line.command, options);
            return line;
        } else if (!line.error.empty()) {
            return line;
        }
    }
    // Asking for help excuses missing arguments: "show --help" is no error. A line without a
    // command is not an error here either; `command` stays empty.
    if (!line.command.empty() && !line.helpAsked)
        line.error = CountMessage(line.command, arguments);
    return line;
}

}  // namespace zevxmlul::tool
