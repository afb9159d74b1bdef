#include "help.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

namespace zevxmlul::tool {

namespace {

constexpr std::size_t kWidth = 80;

const char* kindWords(Kind kind) {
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

bool readsRecords(Kind kind) { return kind == Kind::InRecords || kind == Kind::InOutRecords; }

// Words of `text` laid out in lines of at most kWidth, each after `indent`.
std::string wrap(const std::string& text, std::size_t indent) {
    std::istringstream words(text);
    std::string word;
    std::string out;
    std::size_t column = indent;
    bool first = true;
    while (words >> word) {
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

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string padded(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 1, ' ');
}

}  // namespace

std::string argumentName(const Param& param) {
    switch (param.kind) {
    case Kind::OptionalText: return std::string("[") + param.name + "]";
    case Kind::HandleIn: return "xmlFilePath";
    case Kind::FileRecord: return "fileName [--sequence S] [--type T]";
    case Kind::ParameterRecord: return "[--name N] [--value V] [--flag F]...";
    case Kind::InRecords:
    case Kind::InOutRecords: return "[--from PRINTLIST.xml] < records";
    default: return param.name;
    }
}

std::string synopsis(const Export& exported) {
    std::string line = exported.name;
    std::string records;
    std::string outputs;
    for (const Param& param : exported.params) {
        if (isPositional(param.kind) || param.kind == Kind::ParameterRecord)
            line += ' ' + argumentName(param);
        if (readsRecords(param.kind)) records = ' ' + argumentName(param);
        if (isOutput(param.kind)) outputs += (outputs.empty() ? " -> " : ", ") + std::string(param.name);
    }
    return line + records + outputs;
}

std::string usage() {
    return "usage: zevxmlul [--json] EXPORT ARGUMENTS...\n"
           "       zevxmlul help [EXPORT]\n"
           "       zevxmlul [--json] show FILE\n"
           "       zevxmlul [--json] walk FILE [KEY]\n";
}

std::string overview() {
    std::string text =
        "zevxmlul calls the exports of libzevxmlul from the command line.\n\n" + usage();
    for (Family family : {Family::Directory, Family::PrintList, Family::CsbList, Family::Profiles}) {
        text += std::string("\n") + familyTitle(family) + "\n";
        for (const Export& exported : allExports())
            if (exported.family == family) text += "  " + synopsis(exported) + "\n";
    }
    text +=
        "\nCommands of the tool:\n"
        "  help [EXPORT]     the parameters of an export and every result it can give\n"
        "  show FILE         any XML file as an indented tree of elements, attributes and text\n"
        "  walk FILE [KEY]   every profile of a destination profile file, one a line, with\n"
        "                    SJP_NextDestination from status 44 to 55\n"
        "\nOptions:\n"
        "  --json            print one JSON object: the result, then every output by its name\n"
        "  -h, --help        this list; after an export, that export's help\n"
        "\n" +
        wrap("Arguments are the export's inputs in its own parameter order; trailing strings "
             "shown in [brackets] may be left out and are then empty. Outputs are printed one "
             "a line; nothing is printed on stdout when the export reports a failure (--json "
             "always prints). Record lists are read and printed as sequence<TAB>type<TAB>fileName "
             "lines, so that the SB_ commands compose in pipes. Put -- before arguments that "
             "start with a dash.",
             0) +
        "\n\n" +
        wrap("Exit status: 0 when the export reports success (1 or true); 1 when it reports "
             "another result, explained on stderr; 2 for a usage error; 3 when the library "
             "raised _com_error (its message and HRESULT on stderr); 4 only when the tool itself "
             "fails (out of memory and the like).",
             0) +
        "\n";
    return text;
}

std::string exportHelp(const Export& exported) {
    std::string text = synopsis(exported) + "\n\n" + wrap(exported.summary, 0) + "\n\n";

    text += "Parameters, in the export's order:\n";
    std::size_t nameWidth = 0;
    for (const Param& param : exported.params) nameWidth = std::max(nameWidth, std::strlen(param.name));
    nameWidth += 2;
    const std::size_t kindWidth = 26;
    for (const Param& param : exported.params) {
        text += "  " + padded(param.name, nameWidth) + padded(kindWords(param.kind), kindWidth) +
                wrap(param.help, 2 + nameWidth + kindWidth) + "\n";
    }

    text += "\nResults:\n";
    std::size_t resultWidth = 0;
    for (const Meaning& meaning : exported.meanings())
        resultWidth = std::max(resultWidth, std::strlen(meaning.outcome));
    resultWidth += 2;
    for (const Meaning& meaning : exported.meanings())
        text += "  " + padded(meaning.outcome, resultWidth) +
                wrap(meaning.text, 2 + resultWidth) + "\n";
    return text;
}

std::string suggestionsFor(const std::string& name) {
    const std::string wanted = lower(name);
    std::string found;
    for (const Export& exported : allExports()) {
        const std::string candidate = lower(exported.name);
        if (candidate == wanted) return exported.name;
        if (wanted.size() >= 3 && candidate.rfind(wanted, 0) == 0)
            found += (found.empty() ? "" : ", ") + std::string(exported.name);
    }
    return found;
}

}  // namespace zevxmlul::tool
