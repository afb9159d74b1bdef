#pragma once

// The words of a command line, checked and put in the form CLI11 reads
// without guessing: every option is one the tool knows, and an option's value
// is joined to it ("--name=-x"), so that a value may begin with a dash.

#include <string>
#include <vector>

namespace zevxmlul::tool {

struct CommandWords {
    std::vector<std::string> words;  // the program's name, then the words to parse
    std::string command;             // the export or tool command; empty when none is given
    bool versionAsked = false;       // --version came before any command
    bool jsonAsked = false;          // --json is among the options, wherever it stands
    bool compactAsked = false;       // --compact likewise
    bool helpAsked = false;          // -h or --help is among the options
    std::string error;  // why the line cannot be used, with a suggestion; empty when it can
};

// Checks the words as well as the command's arguments: every option known
// and given its value, and as many arguments as the command takes. The
// messages are the tool's own, so that the parser never has to explain.

CommandWords PrepareCommandWords(int argc, const char* const* argv);

}  // namespace zevxmlul::tool
