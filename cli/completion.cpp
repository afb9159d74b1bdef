/*
 * Builds the bash script that completes the tool's command line and returns it as one string.
 * Fixed shell text is joined with lists drawn from the tables of exports and options, so a new
 * entry there is completed without a change here. When run, the script finds the command among the
 * words before the cursor, then offers option values, command names, options or file names. Names
 * go unescaped into case patterns and double-quoted strings, so they must not contain characters
 * that are special to the shell.
 */
#include "completion.h"

#include "help.h"

namespace zevxmlul::tool {

namespace {

// The words bash offers after `command`: its options and the tool's.
std::string OptionWordsAfter(const Export* exported) {
    std::string words;
    std::vector<ToolOption> options = GlobalOptions();
    // With null, only the tool's own options are listed.
    if (exported) {
        const std::vector<ToolOption> own = OptionsOf(*exported);
        options.insert(options.end(), own.begin(), own.end());
    }
    for (const ToolOption& option : options) {
        words += (words.empty() ? "" : " ") + std::string(option.name);
        if (option.shortName) words += std::string(" ") + option.shortName;
    }
    return words;
}

// Joins the options that take a value into a bash case pattern, such as "--from|--name". The "|"
// in the search makes it compare up to the end of a name, so that "--flag" is not thought present
// because of "--flags".
std::string ValuedOptions() {
    std::string words;
    for (const Export& exported : AllExports())
        for (const ToolOption& option : OptionsOf(exported))
            if (option.valueName && words.find(std::string(option.name) + "|") == std::string::npos)
                words += std::string(option.name) + "|";
    for (const ToolOption& option : GlobalOptions())
        if (option.valueName) words += std::string(option.name) + "|";
    // A bar at the end would leave the case pattern without its last alternative, which bash
    // refuses.
    if (!words.empty()) words.pop_back();
    return words;
}

// The word being completed as the shell will read it: quotes and
// backslashes taken off, so that compgen looks for the name itself. No eval:
// the word is the user's text. Readline quotes what it inserts
// (-o filenames), in the quoting the user began with.
constexpr const char* kUnquote = R"(_zevxmlul_unquote() {
    local word=$1 quote= c i
    _zevxmlul_word=
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=; else _zevxmlul_word+=$c; fi
        elif [[ $c == '\' ]]; then
            ((++i < ${#word})) || break
            c=${word:i:1}
            if [[ $quote == '"' ]]; then
                case $c in '$' | '`' | '"' | '\') ;; *) _zevxmlul_word+='\' ;; esac
            fi
            _zevxmlul_word+=$c
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then quote=; else _zevxmlul_word+=$c; fi
        elif [[ $c == "'" || $c == '"' ]]; then
            quote=$c
        else
            _zevxmlul_word+=$c
        fi
    done
}
# File names, one a line, so that a name with spaces stays one offer.
_zevxmlul_files() {
    local IFS=$'\n'
    _zevxmlul_unquote "$1"
    compopt -o filenames 2>/dev/null || true  # only inside a completion
    COMPREPLY=($(compgen -f -- "$_zevxmlul_word"))
}
# Words of a fixed list.
_zevxmlul_words() {
    local IFS=$' \t\n'
    COMPREPLY=($(compgen -W "$1" -- "$2"))
}
)";

// After a command, an option word completes to the options that command
// takes.
std::string OptionCompletion() {
    std::string script =
        "    if [[ $cur == -* ]]; then\n"
        "        case $command in\n";
    for (const Export& exported : AllExports()) {
        // Exports without options of their own need no branch: the final "*" offers the same
        // global options.
        if (OptionsOf(exported).empty()) continue;
        script += "            " + std::string(exported.name) + ") _zevxmlul_words \"" +
                  OptionWordsAfter(&exported) + "\" \"$cur\" ;;\n";
    }
    script += "            *) _zevxmlul_words \"" + OptionWordsAfter(nullptr) +
              "\" \"$cur\" ;;\n"
              "        esac\n"
              "        return\n"
              "    fi\n";
    return script;
}

}  // namespace

std::string BashCompletion() {
    std::string commands;
    // Used twice in the script: where the command is expected, and after "help", whose argument is
    // a command.
    for (const std::string& name : CommandNames()) commands += (commands.empty() ? "" : " ") + name;
    const std::string valued = ValuedOptions();

    std::string script = "# bash completion of zevxmlul, written from its command table.\n";
    script += kUnquote;
    // The loop steps over the values of options: in "zevxmlul --code-page 1252 show" it goes from
    // word 1 to word 3 and takes "show" as the command.
    script +=
        "_zevxmlul() {\n"
        "    local cur prev command word i\n"
        "    cur=${COMP_WORDS[COMP_CWORD]}\n"
        "    prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    command=\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        word=${COMP_WORDS[i]}\n"
        "        case $word in\n"
        "            " +
        valued +
        ") ((i++)) ;;\n"
        "            -*) ;;\n"
        "            *) command=$word; break ;;\n"
        "        esac\n"
        "    done\n"
        "    case $prev in\n"
        "        --from) _zevxmlul_files \"$cur\"; return ;;\n";
    // Offers nothing for a value that cannot be guessed. Bash runs the first branch that matches,
    // so the one for --from has to come before this. An empty list would make a branch without a
    // pattern.
    if (!valued.empty()) script += "        " + valued + ") COMPREPLY=(); return ;;\n";
    script +=
        "    esac\n"
        "    if [[ -z $command ]]; then\n"
        "        if [[ $cur == -* ]]; then\n"
        "            _zevxmlul_words \"" +
        OptionWordsAfter(nullptr) +
        "\" \"$cur\"\n"
        "        else\n"
        "            _zevxmlul_words \"" +
        commands +
        "\" \"$cur\"\n"
        "        fi\n"
        "        return\n"
        "    fi\n"
        "    if [[ $command == help ]]; then\n"
        "        _zevxmlul_words \"" +
        commands +
        "\" \"$cur\"\n"
        "        return\n"
        "    fi\n";
    // Placed after the blocks for no command and for "help", which both return, so $command is
    // another word by then.
    script += OptionCompletion();
    // What is left is an argument of a command, which is completed as a file name.
    script +=
        "    _zevxmlul_files \"$cur\"\n"
        "}\n"
        "complete -F _zevxmlul zevxmlul\n";
    return script;
}

}  // namespace zevxmlul::tool
