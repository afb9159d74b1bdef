/*
 * Checks the raw command line word by word and rewrites it for the parser. prepareCommandWords
 * makes two passes over one shared index: until a command is found it accepts the tool's own
 * options, and after that the command's options too. takeOption joins an option and its value into
 * one word. The first unknown option or command ends the work with a message in error, so a caller
 * must look at error before using the words.
 */
#include "command_words.h"

#include <algorithm>
#include <cctype>

#include "help.h"
#include "suggest.h"

namespace zevxmlul::tool {

namespace {

constexpr const char* kEndOfOptions = "--";

// "-12" and "12" are numbers; "-" is not, since no digit follows, and "-1.5" is not, because of
// the point. For an empty word, word[0] is the terminating null and the size check gives false.
bool isNumber(const std::string& word) {
    const std::size_t digits = word[0] == '-' ? 1 : 0;
    return word.size() > digits &&
           std::all_of(word.begin() + static_cast<std::ptrdiff_t>(digits), word.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A word the parser would read as an option: a dash and more, but not a
// negative number.
bool looksLikeOption(const std::string& word) {
    // A lone "-" is a plain argument. "--" does pass this test, so callers must compare with
    // kEndOfOptions first.
    return word.size() > 1 && word[0] == '-' && !isNumber(word);
}

// The options a word may name after `command`: the tool's own, then the
// command's.
std::vector<ToolOption> optionsAfter(const std::string& command) {
    std::vector<ToolOption> options = globalOptions();
    // A command that is not an export keeps the tool's own options alone.
    if (const Export* exported = findExport(command)) {
        const std::vector<ToolOption> own = optionsOf(*exported);
        options.insert(options.end(), own.begin(), own.end());
    }
    return options;
}

const ToolOption* findOption(const std::vector<ToolOption>& options, const std::string& name) {
    // The result points into the vector passed in, so it must not be used after that vector is
    // gone. A null shortName is skipped before the comparison.
    for (const ToolOption& option : options)
        if (name == option.name || (option.shortName && name == option.shortName)) return &option;
    return nullptr;
}

std::string unknownOption(const std::string& word, const std::string& command,
                          const std::vector<ToolOption>& options) {
    std::vector<std::string> names;
    for (const ToolOption& option : options) names.emplace_back(option.name);
    std::string message = "unknown option " + word;
    if (!command.empty()) message += " for " + command;
    const std::string near = alternatives(nearestOf(word, names));
    if (!near.empty()) message += "; did you mean " + near + "?";
    if (!command.empty()) message += " (put -- before arguments that begin with a dash)";
    return message;
}

// Takes the option at words[i] and, when it has a value, the word after it;
// false when the option is unknown.
bool takeOption(const std::vector<std::string>& words, std::size_t& i,
                const std::vector<ToolOption>& options, CommandWords& line) {
    const std::string& word = words[i];
    const std::size_t equals = word.find('=');
    // For "--from=a.xml" this looks up "--from"; with no equals sign, substr takes the whole word.
    const ToolOption* option = findOption(options, word.substr(0, equals));
    if (!option) return false;
    // "--name" followed by "-x" becomes "--name=-x", and i moves on so that "-x" is not checked as
    // an option. As the last word, "--name" has nothing to join and is passed on alone.
    if (option->valueName && equals == std::string::npos && i + 1 < words.size()) {
        line.words.push_back(word + "=" + words[++i]);
        return true;
    }
    if (line.command.empty() && std::string(option->name) == "--version") line.versionAsked = true;
    line.words.push_back(word);
    return true;
}

}  // namespace

CommandWords prepareCommandWords(int argc, const char* const* argv) {
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    CommandWords line;
    line.words.emplace_back(argc > 0 ? argv[0] : "zevxmlul");

    std::size_t i = 0;
    // The increment still runs after the command is found, so i then stands just past it, where
    // the second loop starts.
    for (; i < words.size() && line.command.empty(); ++i) {
        const std::string& word = words[i];
        // Before the command a "--" is dropped, and later words are still checked as options.
        if (word == kEndOfOptions) continue;
        if (looksLikeOption(word)) {
            if (!takeOption(words, i, globalOptions(), line)) {
                line.error = unknownOption(word, "", globalOptions());
                return line;
            }
            continue;
        }
        if (!findExport(word) && !findToolCommand(word)) {
            line.error = unknownCommandMessage(word);
            return line;
        }
        line.command = word;
        line.words.push_back(word);
    }

    const std::vector<ToolOption> options = optionsAfter(line.command);
    for (; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == kEndOfOptions) {
            // The "--" is copied too, so the parser also stops reading options there.
            line.words.insert(line.words.end(), words.begin() + static_cast<std::ptrdiff_t>(i),
                              words.end());
            break;
        }
        if (!looksLikeOption(word)) {
            line.words.push_back(word);
        } else if (!takeOption(words, i, options, line)) {
            line.error = unknownOption(word, line.command, options);
            return line;
        }
    }
    return line;
}

}  // namespace zevxmlul::tool
