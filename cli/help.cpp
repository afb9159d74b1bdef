/*
 * Produces the texts the tool shows about itself: overview, usage, help for one export or command,
 * version and the message for an unknown command. Most of it is generated from the export table
 * and from the static lists of options, commands and exit statuses kept here, so an entry added to
 * one of those shows up without further text. Synopsis builds the line that both Overview and
 * ExportHelp use. Wrap and Padded do the layout in two columns, and depend on the caller passing
 * the same width to both.
 */
#include "help.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "errors.h"
#include "suggest.h"

// The library tells its own version once it has a getter for it; before
// that, tool and library come from one build.
#if __has_include("zevxmlul/version.h")
#include "zevxmlul/version.h"
// The leading :: names the outer namespace whatever scope the macro is expanded in.
#define ZEVXMLUL_LIBRARY_VERSION (::zevxmlul::Version())
#else
// Without that header both lines of VersionText show the same number.
#define ZEVXMLUL_LIBRARY_VERSION ZEVXMLUL_TOOL_VERSION
#endif

namespace zevxmlul::tool {

namespace {

// Applies to text that goes through Wrap. Synopsis and usage lines are not wrapped and may run
// longer.
constexpr std::size_t kWidth = 80;

// The longest of these phrases has 23 characters, and ExportHelp sets 26 aside for the column. A
// longer phrase would push that row's help text out of line. There is no default label, so a
// compiler that checks enum switches can point out a new Kind that has no words yet.
const char* KindWords(Kind kind) {
    switch (kind) {
    case Kind::Text: return "string";
    case Kind::OptionalText: return "string, may be left out";
    case Kind::Integer: return "integer";
    case Kind::InOutInteger: return "integer, in and out";
    case Kind::OutText: return "output string";
    case Kind::OutList: return "output list";
    case Kind::OutPairs: return "output list";
    case Kind::InRecords: return "record list";
    case Kind::InOutRecords: return "record list, in and out";
    case Kind::OutRecords: return "record list, out";
    case Kind::Cursor: return "cursor by value";
    case Kind::HandleIn: return "cursor handle";
    case Kind::HandleOut: return "cursor handle, out";
    case Kind::ParameterRecord: return "CpmParameter";
    case Kind::FileRecord: return "CpmFile";
    }
    return "";
}

bool ReadsRecords(Kind kind) { return kind == Kind::InRecords || kind == Kind::InOutRecords; }

// Words of `text` laid out in lines of at most kWidth, each after `indent`.
std::string Wrap(const std::string& text, std::size_t indent) {
    // Reading word by word drops the original spacing: line breaks and double spaces in the text
    // become single spaces or new breaks.
    std::istringstream words(text);
    std::string word;
    std::string out;
    // Starts at indent, not 0, because the caller has already written that many characters on the
    // first line. Only the lines after it get their indent from here.
    std::size_t column = indent;
    bool first = true;
    while (words >> word) {
        // The 1 is the space before the word. At column 70 a word of 9 letters ends at 80 and
        // fits; one of 10 would end at 81 and moves to the next line. The first word is exempt,
        // and a word too long for any line is kept whole and sticks out. Sizes are in bytes, so
        // characters outside ASCII count as more than one.
        if (!first && column + 1 + word.size() > kWidth) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
        } else if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
    }
    return out;
}

// At least one space follows the text even when it fills or exceeds the width, so two columns
// cannot run together: "abc" to width 5 gets two spaces, to width 3 gets one.
std::string Padded(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 1, ' ');
}

std::string OptionWords(const ToolOption& option) {
    // A null shortName or valueName means the option has none. --help, which has a short form,
    // becomes "-h, --help"; --lock-timeout, which takes a value, becomes "--lock-timeout SECONDS".
    std::string words =
        option.shortName ? std::string(option.shortName) + ", " + option.name : option.name;
    if (option.valueName) words += std::string(" ") + option.valueName;
    return words;
}

std::string ExitStatusText() {
    std::string text = "Exit status:";
    const auto statuses = ExitStatuses();
    // The first status follows the colon after a space, the others after "; ", as in "Exit status:
    // 0 when ...; 1 when ...". The texts in ExitStatuses must therefore read on from a number and
    // carry no full stop.
    for (std::size_t i = 0; i < statuses.size(); ++i)
        text += std::string(i == 0 ? " " : "; ") + std::to_string(statuses[i].first) + " " +
                statuses[i].second;
    return text + ".";
}

}  // namespace

// The last two entries follow the shell convention of 128 plus the signal number: 130 for SIGINT
// (2) and 143 for SIGTERM (15). They are written as plain numbers, while the others use the
// constants of errors.h.
const std::vector<std::pair<int, std::string>>& ExitStatuses() {
    static const std::vector<std::pair<int, std::string>> statuses{
        {kExitSuccess, "when the export reports success (1 or true)"},
        {kExitResult,
         "when it reports another result, explained on standard error, or a command "
         "of the tool fails"},
        {kExitUsage, "for a usage error: the command line or the records read cannot be used"},
        {kExitComError,
         "when the library raised _com_error (its message and HRESULT on standard "
         "error) or memory ran out"},
        {kExitInternal, "when the tool itself fails (its output lost and the like)"},
        {130, "after SIGINT, once the call in progress has left its file whole"},
        {143, "after SIGTERM, likewise"},
    };
    return statuses;
}

// The order here is the order in the overview. Longer terms widen the shared column there, so a
// long valueName narrows the help text of every row.
const std::vector<ToolOption>& GlobalOptions() {
    static const std::vector<ToolOption> options{
        {"--json", nullptr, nullptr,
         "print one JSON object: the result and its message, then every output by its name"},
        {"--compact", nullptr, nullptr, "with --json: the object on one line"},
        {"--lock-timeout", nullptr, "SECONDS",
         "how long a write waits for another writer of the same file (default 10; 0: no wait)"},
        {"--code-page", nullptr, "NAME",
         "the code page of arguments, outputs and profile text files (default UTF-8; e.g. "
         "windows-1252)"},
        {"--cache-limit", nullptr, "MB",
         "megabytes of parsed documents kept between the calls of a walk (default a 32nd of the "
         "memory, at least 64; 0: none)"},
        {"--version", nullptr, nullptr, "the versions of the tool and of the library"},
        {"--help", "-h", nullptr, "this list; after a command, that command's help"},
    };
    return options;
}

// Options follow from the kind alone, so a parameter of one of these kinds brings its options into
// the export's help without anything in the table entry. The other kinds have none.
std::vector<ToolOption> OptionsOf(const Param& param) {
    switch (param.kind) {
    case Kind::InRecords:
    case Kind::InOutRecords:
        return {{"--from", nullptr, "PRINTLIST.xml", "read the records from this print list"}};
    case Kind::ParameterRecord:
        return {{"--name", nullptr, "N", "the parameter's name attribute"},
                {"--value", nullptr, "V", "the parameter's text"},
                {"--flag", nullptr, "F", "one flag; repeat for more"}};
    case Kind::FileRecord:
        return {{"--sequence", nullptr, "S", "the sequence attribute"},
                {"--type", nullptr, "T", "the type attribute"}};
    default: return {};
    }
}

// Options come in parameter order and are not merged: two parameters of kinds that share an option
// would list it twice.
std::vector<ToolOption> OptionsOf(const Export& exported) {
    std::vector<ToolOption> options;
    for (const Param& param : exported.params)
        for (const ToolOption& option : OptionsOf(param)) options.push_back(option);
    return options;
}

// Static, so the pointers from FindToolCommand stay valid. These texts state behaviour that is not
// generated from any table, and have to be changed by hand when a command changes.
const std::vector<ToolCommand>& ToolCommands() {
    static const std::vector<ToolCommand> commands{
        {"help", "[COMMAND]", "the parameters of an export and every result it can give",
         "Without a command, lists every export by family with its synopsis. With an export, "
         "explains each of its parameters in the export's order and every result it can give. "
         "With a command of the tool, says what the command does."},
        {"show", "FILE", "any XML file as an indented tree of every node it holds",
         "Prints the file's root element and, indented below it, every node it holds (and the "
         "comments and processing instructions around the root): "
         "elements with all their attributes and their own text, comments (#comment), "
         "processing instructions (#pi), CDATA sections (#cdata) and text between child elements "
         "(#text). An attribute that none of the four formats defines is marked \"(not in the "
         "format)\". With --json, one object per element (name, attributes, unknownAttributes, "
         "text, children) and one per other node (node, name, text); the root's object begins "
         "with result and message and ends with exitStatus. FILE may be -, standard input."},
        {"walk", "FILE [KEY]", "every profile of a destination profile file, one a line",
         "Calls SJP_NextDestination from status 44 until it reports 55 and prints each "
         "profile's InternalName, one a line; with KEY, followed by a tab and the profile's "
         "value of that key. Stops with an error at an InternalName that two profiles share, "
         "since a walk by name cannot get past it. With --json, one object: result, message, "
         "profiles (internalName and value), status and exitStatus."},
        {"check", "[--werror] FILE|FOLDER...",
         "files checked against every rule the exports follow",
         "Reads each file (and each .xml file below each folder) as the exports do, without "
         "changing it or taking a lock, and prints one line per finding in the form compilers "
         "use, \"file:line:column: severity: message [code]\", then a summary. A finding says "
         "what an export will do with that part of the file: an identifier that hides another, "
         "an entry no lookup reaches, a value read as something else (errors), or an element "
         "no export reads, an encoding the next write changes (warnings). Exits 0 when no "
         "file has an error, 1 when one has; --werror counts warnings as errors. With --json, "
         "one object: files (file, format, findings with severity, code, file, line, column, "
         "message, exports), checked, errors, warnings."},
    };
    return commands;
}

// The name must match exactly; nullptr tells the caller that it is not a command of the tool,
// though it may still be an export.
const ToolCommand* FindToolCommand(const std::string& name) {
    for (const ToolCommand& command : ToolCommands())
        if (name == command.name) return &command;
    return nullptr;
}

// Exports and tool commands together, since both are typed in the same place on the command line.
// SuggestionsFor picks its near matches from this list.
std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const Export& exported : AllExports()) names.emplace_back(exported.name);
    for (const ToolCommand& command : ToolCommands()) names.emplace_back(command.name);
    return names;
}

// Only the description is wrapped; the first line repeats the command as the user would type it.
std::string ToolCommandHelp(const ToolCommand& command) {
    return std::string("zevxmlul ") + command.name + ' ' + command.arguments + "\n\n" +
           Wrap(command.description, 0) + "\n";
}

std::string VersionText() {
    return std::string("zevxmlul ") + ZEVXMLUL_TOOL_VERSION + "\nlibzevxmlul " +
           ZEVXMLUL_LIBRARY_VERSION + "\n";
}

// Gives what the user types, which is not always the declared name. Kinds not listed here, outputs
// among them, keep their bare name.
std::string ArgumentName(const Param& param) {
    switch (param.kind) {
    case Kind::OptionalText: return std::string("[") + param.name + "]";
    // The export takes a cursor handle, but on the command line the user names the file that is
    // loaded to get one.
    case Kind::HandleIn: return "xmlFilePath";
    case Kind::FileRecord: return "fileName [--sequence S] [--type T]";
    case Kind::ParameterRecord: return "[--name N] [--value V] [--flag F]...";
    case Kind::InRecords:
    // Ends in a shell redirection, which is why Synopsis puts this text after all the arguments.
    case Kind::InOutRecords: return "[--from PRINTLIST.xml] < records";
    default: return param.name;
    }
}

// Collects three parts in one pass and joins them at the end, so the line reads as a shell command
// even where the export's order differs. SB_getFilegivenSeq declares its list first, yet gives
// "SB_getFilegivenSeq sequenceNum [--from PRINTLIST.xml] < records -> fileName".
std::string Synopsis(const Export& exported) {
    std::string line = exported.name;
    std::string records;
    std::string outputs;
    for (const Param& param : exported.params) {
        // ParameterRecord is not positional, since it consists of options only, but it still needs
        // its place in the line.
        if (IsPositional(param.kind) || param.kind == Kind::ParameterRecord)
            line += ' ' + ArgumentName(param);
        // Assigned, not appended: the line has room for one record list, as there is only one
        // standard input.
        if (ReadsRecords(param.kind)) records = ' ' + ArgumentName(param);
        // Not an else branch, because a parameter can be input and output at once: an InOutInteger
        // shows up among the arguments and again after the arrow. The first output brings the
        // arrow, later ones a comma.
        if (IsOutput(param.kind))
            outputs += (outputs.empty() ? " -> " : ", ") + std::string(param.name);
    }
    return line + records + outputs;
}

// The seven spaces before each command match the length of "usage: ", which lines up the program
// names.
std::string Usage() {
    std::string text = "usage: zevxmlul [OPTIONS] EXPORT ARGUMENTS...\n";
    for (const ToolCommand& command : ToolCommands())
        text += std::string("       zevxmlul [OPTIONS] ") + command.name + ' ' + command.arguments +
                "\n";
    return text;
}

std::string Overview() {
    std::string text =
        "zevxmlul calls the exports of libzevxmlul from the command line.\n\n" + Usage();
    // The families are listed by hand. A new Family has to be added here and in FamilyTitle, or
    // its exports would work without appearing in the overview.
    for (Family family :
         {Family::Directory, Family::PrintList, Family::CsbList, Family::Profiles}) {
        text += std::string("\n") + FamilyTitle(family) + "\n";
        for (const Export& exported : AllExports())
            if (exported.family == family) text += "  " + Synopsis(exported) + "\n";
    }
    // One column for the texts of both lists, after the longest term.
    std::size_t width = 0;
    // The 1 is the space between name and arguments, as the rows below print it. The longest term
    // is "check [--werror] FILE|FOLDER..." with 31 characters.
    for (const ToolCommand& command : ToolCommands())
        width = std::max(width, std::strlen(command.name) + 1 + std::strlen(command.arguments));
    for (const ToolOption& option : GlobalOptions())
        width = std::max(width, OptionWords(option).size());
    // Leaves two spaces after the longest term. With 31 the width becomes 33, and as each row
    // starts with two spaces, the texts begin after 35 characters, the 2 + width passed to Wrap.
    width += 2;
    text += "\nCommands of the tool:\n";
    for (const ToolCommand& command : ToolCommands())
        text += "  " + Padded(std::string(command.name) + ' ' + command.arguments, width) +
                Wrap(command.summary, 2 + width) + "\n";
    text += "\nOptions:\n";
    for (const ToolOption& option : GlobalOptions())
        text += "  " + Padded(OptionWords(option), width) + Wrap(option.help, 2 + width) + "\n";
    text +=
        "\n" +
        Wrap(
            "Arguments are the export's inputs in its own parameter order; trailing strings "
            "shown in [brackets] may be left out and are then empty. Outputs are printed one "
            "a line; nothing is printed on stdout when the export reports a failure. --json "
            "prints one object for every outcome, usage errors included, with the exit status "
            "as exitStatus. Record lists are read and printed as sequence<TAB>type<TAB>fileName "
            "lines, so that the SB_ commands compose in pipes. A file given as - is standard "
            "input where the command reads it and standard output where it writes it. An "
            "option's value may begin with a dash; put -- before arguments that begin with one: "
            "every word after it is an argument.",
            0) +
        "\n\n" + Wrap(ExitStatusText(), 0) + "\n";
    return text;
}

// Lays out parameters, options and results as separate lists. Parameters appear in the export's
// order, which can differ from the order in the synopsis line above them.
std::string ExportHelp(const Export& exported) {
    std::string text = Synopsis(exported) + "\n\n" + Wrap(exported.summary, 0) + "\n\n";

    text += "Parameters, in the export's order:\n";
    std::size_t nameWidth = 0;
    for (const Param& param : exported.params)
        nameWidth = std::max(nameWidth, std::strlen(param.name));
    nameWidth += 2;
    // Wide enough for the longest phrase of KindWords with three spaces after it.
    const std::size_t kindWidth = 26;
    for (const Param& param : exported.params) {
        text += "  " + Padded(param.name, nameWidth) + Padded(KindWords(param.kind), kindWidth) +
                Wrap(param.help, 2 + nameWidth + kindWidth) + "\n";
    }

    // The heading is printed only when there is something under it. Each option takes the name and
    // kind columns together, so its help text starts in the same column as that of the parameters.
    const std::vector<ToolOption> options = OptionsOf(exported);
    if (!options.empty()) {
        text += "\nOptions:\n";
        for (const ToolOption& option : options)
            text += "  " + Padded(OptionWords(option), nameWidth + kindWidth) +
                    Wrap(option.help, 2 + nameWidth + kindWidth) + "\n";
    }

    // This list has its own, usually narrower, first column, measured from the outcome keys. Keys
    // such as "false, status 55" need more room than a plain code.
    text += "\nResults:\n";
    std::size_t resultWidth = 0;
    // meanings() returns a new vector on each call, so both loops work on a copy; the entries
    // themselves come from the library's table in its order.
    for (const Meaning& meaning : exported.meanings())
        resultWidth = std::max(resultWidth, std::strlen(meaning.outcome));
    resultWidth += 2;
    for (const Meaning& meaning : exported.meanings())
        text += "  " + Padded(meaning.outcome, resultWidth) + Wrap(meaning.text, 2 + resultWidth) +
                "\n";
    return text;
}

std::string SuggestionsFor(const std::string& name) {
    return Alternatives(NearestOf(name, CommandNames()));
}

// An empty suggestion means that no name is close enough. The question is then left out, and the
// message ends after the quoted name.
std::string UnknownCommandMessage(const std::string& name) {
    std::string message = "unknown command \"" + name + "\"";
    const std::string near = SuggestionsFor(name);
    if (!near.empty()) message += "; did you mean " + near + "?";
    return message;
}

}  // namespace zevxmlul::tool
