#include "manual.h"

#include "help.h"

namespace zevxmlul::tool {

namespace {

// Text as roff reads it: backslashes and minus signs escaped, and a line
// that would begin with a control character kept as text.
std::string roff(const std::string& text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

std::string bold(const std::string& text) { return "\\fB" + roff(text) + "\\fR"; }

std::string optionTerm(const ToolOption& option) {
    std::string term =
        option.shortName ? bold(option.shortName) + ", " + bold(option.name) : bold(option.name);
    if (option.valueName) term += " \\fI" + roff(option.valueName) + "\\fR";
    return term;
}

std::string paragraph(const std::string& term, const std::string& text) {
    return ".TP\n" + term + "\n" + roff(text) + "\n";
}

std::string exportsOf(Family family) {
    std::string text = ".SS " + roff(familyTitle(family)) + "\n";
    for (const Export& exported : allExports()) {
        if (exported.family != family) continue;
        text += paragraph(bold(synopsis(exported)), exported.summary);
    }
    return text;
}

}  // namespace

std::string manualPage() {
    std::string page = ".TH ZEVXMLUL 1 \"\" \"zevxmlul " + roff(ZEVXMLUL_TOOL_VERSION) +
                       "\" \"User Commands\"\n"
                       ".SH NAME\n"
                       "zevxmlul \\- call the exports of libzevxmlul from the command line\n"
                       ".SH SYNOPSIS\n";
    page += ".B zevxmlul\n[\\fIOPTIONS\\fR] \\fIEXPORT\\fR [\\fIARGUMENTS\\fR...]\n.br\n";
    for (const ToolCommand& command : toolCommands())
        page += ".B zevxmlul\n[\\fIOPTIONS\\fR] " + bold(command.name) + " " +
                roff(command.arguments) + "\n.br\n";
    page +=
        ".SH DESCRIPTION\n" +
        roff(
            "zevxmlul calls any of the 39 exports of libzevxmlul, which keep device directories, "
            "print lists, file record lists and destination profiles as small XML files, with "
            "its arguments in the export's own parameter order, and prints its outputs one a "
            "line. Trailing strings shown in [brackets] may be left out and are then empty. "
            "Record lists are read from standard input (or from a print list with --from) and "
            "printed as sequence<TAB>type<TAB>fileName lines, so that the SB_ commands compose "
            "in pipes. An option's value may begin with a dash; put -- before arguments that "
            "begin with one.") +
        "\n.PP\n" +
        roff(
            "zevxmlul help EXPORT explains each parameter of an export and every result it can "
            "give.") +
        "\n.SH OPTIONS\n";
    for (const ToolOption& option : globalOptions())
        page += paragraph(optionTerm(option), option.help);
    page += ".SH COMMANDS\n";
    for (const ToolCommand& command : toolCommands())
        page += paragraph(bold(command.name) + " " + roff(command.arguments), command.description);
    page += ".SH EXPORTS\n";
    for (Family family : {Family::Directory, Family::PrintList, Family::CsbList, Family::Profiles})
        page += exportsOf(family);
    page += ".SS Options of the exports\n";
    std::string seen;
    for (const Export& exported : allExports()) {
        for (const ToolOption& option : optionsOf(exported)) {
            if (seen.find(std::string(option.name) + " ") != std::string::npos) continue;
            seen += std::string(option.name) + " ";
            page += paragraph(optionTerm(option), option.help);
        }
    }
    page += ".SH EXIT STATUS\n" +
            roff(
                "0 when the export reports success (1 or true); 1 when it reports another result, "
                "explained on standard error; 2 for a usage error; 3 when the library raised "
                "_com_error (its message and HRESULT on standard error); 4 only when the tool "
                "itself fails.") +
            "\n.SH EXAMPLES\n.nf\n" +
            roff(
                "zevxmlul DIR_createVersionAndDevices devices.xml\n"
                "zevxmlul DIR_createDevice devices.xml printer D1 \"Front desk\"\n"
                "zevxmlul PM_AddFiles job.xml body.ps --sequence 1 --type ps\n"
                "zevxmlul SB_getListOfFilesAndXMLCode job.xml | zevxmlul SB_sortListOfFileType ps\n"
                "zevxmlul --json --compact SJP_GetAllDestinations profiles.xml\n"
                "zevxmlul show devices.xml\n") +
            ".fi\n";
    return page;
}

}  // namespace zevxmlul::tool
