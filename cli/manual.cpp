#include "manual.h"

#include <utility>
#include <vector>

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

// The files a command touches beside the one it is given.
std::vector<std::pair<std::string, std::string>> filesTouched() {
    return {
        {"FILE",
         "the file of the command; - stands for standard input where it is read and "
         "standard output where it is written (through a file in a private folder of "
         "TMPDIR, gone when the command ends)"},
        {".FILE.lock",
         "beside a file that does not exist yet, or on a FUSE file system (sshfs): the writers' "
         "lock while a call holds it, removed when the call ends; elsewhere the lock is a "
         "byte-range lock on FILE itself"},
        {".FILE.tmp",
         "beside every file written: its new content until it replaces the file; one left by a "
         "writer that was killed is removed by the next writer"},
        {".FILE.journal",
         "beside a file with more than one hard link while it is rewritten in place: its old "
         "bytes, put back by the next writer after a writer that was killed"},
        {"FILE.unreadable, FILE.unreadable.1, ...",
         "beside a print list that was not well-formed XML: its bytes, kept when the list is "
         "started anew; each under a name of its own"},
        {"/usr/share/bash-completion/completions/zevxmlul", "the bash completion"},
    };
}

}  // namespace

std::string manualPage() {
    std::string page = ".TH ZEVXMLUL 1 \"" + roff(ZEVXMLUL_MANUAL_DATE) + "\" \"zevxmlul " +
                       roff(ZEVXMLUL_TOOL_VERSION) +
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
            "zevxmlul calls any one of the exports of libzevxmlul, which keep device directories, "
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
    page += ".SH EXIT STATUS\n";
    for (const auto& [status, meaning] : exitStatuses())
        page += ".TP\n.B " + std::to_string(status) + "\n" + roff(meaning) + "\n";
    page += ".PP\n" + roff("With --json the object printed holds the status too, as exitStatus.") +
            "\n.SH EXAMPLES\n.nf\n" +
            roff(
                "zevxmlul DIR_createVersionAndDevices devices.xml\n"
                "zevxmlul DIR_createDevice devices.xml printer D1 \"Front desk\"\n"
                "zevxmlul PM_AddFiles job.xml body.ps --sequence 1 --type ps\n"
                "zevxmlul SB_getListOfFilesAndXMLCode job.xml | zevxmlul SB_sortListOfFileType ps\n"
                "zevxmlul --json --compact SJP_GetAllDestinations profiles.xml\n"
                "zevxmlul show devices.xml\n"
                "zevxmlul DIR_createDevice - printer D2 Back < devices.xml > new.xml\n") +
            ".fi\n";
    page += ".SH FILES\n";
    for (const auto& [name, meaning] : filesTouched())
        page += ".TP\n.I " + roff(name) + "\n" + roff(meaning) + "\n";
    page += ".SH SEE ALSO\n" +
            roff(
                "iconv(1) (iconv --list names the code pages), fcntl(2), bash(1); the library's "
                "README and guide: /usr/share/doc/libzevxmlul-dev/README.md.gz and guide.md.gz; "
                "its headers, /usr/include/zevxmlul/zevxmlul.h first.") +
            "\n";
    return page;
}

}  // namespace zevxmlul::tool
