/*
 * Builds the tool's manual page as a single roff string, each function giving one or more sections
 * and ManualPage joining them in order. Options, commands, exports and exit statuses come from the
 * same tables as the help texts, so an entry added there shows up here, while the description,
 * examples and file notes are written out in place. Plain text passes through Roff exactly once;
 * macros and font changes are added around it, never inside it. The functions share no state.
 */
#include "manual.h"

#include <utility>
#include <vector>

#include "help.h"

namespace zevxmlul::tool {

namespace {

// Text as roff reads it: backslashes and minus signs escaped, and a line
// that would begin with a control character kept as text.
std::string Roff(const std::string& text) {
    std::string out;
    // The start of the text counts as a line start even if the caller puts it in mid-line; the \&
    // added then has no width and prints nothing.
    bool lineStart = true;
    for (char c : text) {
        // ".FILE.lock" becomes "\&.FILE.lock": only the first dot could be taken for a macro, so
        // the second stays bare.
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        // Each character of the input is looked at once, so a backslash added here is not escaped
        // again: "--json" becomes "\-\-json".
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

// Takes plain text and escapes it itself; text already passed through Roff would have its
// backslashes printed.
std::string Bold(const std::string& text) { return "\\fB" + Roff(text) + "\\fR"; }

// With no short name, "--from" and the value name "PRINTLIST.xml" give "\fB\-\-from\fR
// \fIPRINTLIST.xml\fR". A null valueName marks a flag and adds nothing.
std::string OptionTerm(const ToolOption& option) {
    std::string term =
        option.shortName ? Bold(option.shortName) + ", " + Bold(option.name) : Bold(option.name);
    if (option.valueName) term += " \\fI" + Roff(option.valueName) + "\\fR";
    return term;
}

// The term must be finished roff on a single line, because .TP takes just the next line as its
// tag; the text must be plain, as it is escaped here.
std::string Paragraph(const std::string& term, const std::string& text) {
    return ".TP\n" + term + "\n" + Roff(text) + "\n";
}

std::string ExportsOf(Family family) {
    std::string text = ".SS " + Roff(FamilyTitle(family)) + "\n";
    for (const Export& exported : AllExports()) {
        // Filtering the full list keeps the exports in table order within their family.
        if (exported.family != family) continue;
        text += Paragraph(Bold(Synopsis(exported)), exported.summary);
    }
    return text;
}

// The files a command touches beside the one it is given.
std::vector<std::pair<std::string, std::string>> FilesTouched() {
    // These pairs are plain text that FilesAndSeeAlso escapes, so names with a leading dot need no
    // care here. They describe what the library does with files and have to be changed along with
    // it.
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

// NAME and SYNOPSIS: the export form and each command of the tool.
std::string TitleAndSynopsis() {
    // .TH has to be the first macro of a man page. The quotes keep an argument with spaces in one
    // piece, and the literals here are already roff, hence the "\\-" written by hand.
    std::string page = ".TH ZEVXMLUL 1 \"" + Roff(ZEVXMLUL_MANUAL_DATE) + "\" \"zevxmlul " +
                       Roff(ZEVXMLUL_TOOL_VERSION) +
                       "\" \"User Commands\"\n"
                       ".SH NAME\n"
                       "zevxmlul \\- call the exports of libzevxmlul from the command line\n"
                       ".SH SYNOPSIS\n";
    // The .br ends each form on its own line; without it roff would fill them all into one
    // paragraph.
    page += ".B zevxmlul\n[\\fIOPTIONS\\fR] \\fIEXPORT\\fR [\\fIARGUMENTS\\fR...]\n.br\n";
    for (const ToolCommand& command : ToolCommands())
        page += ".B zevxmlul\n[\\fIOPTIONS\\fR] " + Bold(command.name) + " " +
                Roff(command.arguments) + "\n.br\n";
    return page;
}

// DESCRIPTION, OPTIONS and COMMANDS.
std::string DescriptionAndCommands() {
    std::string page;
    // .PP and .SH stay outside the Roff calls, since inside them the leading dot would be escaped
    // and the macro printed as text.
    page +=
        ".SH DESCRIPTION\n" +
        Roff(
            "zevxmlul calls any one of the exports of libzevxmlul, which keep device directories, "
            "print lists, file record lists and destination profiles as small XML files, with "
            "its arguments in the export's own parameter order, and prints its outputs one a "
            "line. Trailing strings shown in [brackets] may be left out and are then empty. "
            "Record lists are read from standard input (or from a print list with --from) and "
            "printed as sequence<TAB>type<TAB>fileName lines, so that the SB_ commands compose "
            "in pipes. An option's value may begin with a dash; put -- before arguments that "
            "begin with one.") +
        "\n.PP\n" +
        Roff(
            "zevxmlul help EXPORT explains each parameter of an export and every result it can "
            "give.") +
        "\n.SH OPTIONS\n";
    for (const ToolOption& option : GlobalOptions())
        page += Paragraph(OptionTerm(option), option.help);
    page += ".SH COMMANDS\n";
    for (const ToolCommand& command : ToolCommands())
        page += Paragraph(Bold(command.name) + " " + Roff(command.arguments), command.description);
    return page;
}

// EXPORTS by family, then the options the exports take.
std::string ExportsSection() {
    std::string page;
    page += ".SH EXPORTS\n";
    // The families are listed by hand: one left out here would lose its exports from the page,
    // though their options would still appear below.
    for (Family family : {Family::Directory, Family::PrintList, Family::CsbList, Family::Profiles})
        page += ExportsOf(family);
    page += ".SS Options of the exports\n";
    // Holds the option names already printed, each with a space after it, so that an option shared
    // by several exports is listed once. The space stops a prefix from matching: "--name " is not
    // found in "--names ".
    std::string seen;
    for (const Export& exported : AllExports()) {
        for (const ToolOption& option : OptionsOf(exported)) {
            if (seen.find(std::string(option.name) + " ") != std::string::npos) continue;
            seen += std::string(option.name) + " ";
            page += Paragraph(OptionTerm(option), option.help);
        }
    }
    return page;
}

// EXIT STATUS and EXAMPLES.
std::string StatusesAndExamples() {
    std::string page;
    page += ".SH EXIT STATUS\n";
    for (const auto& [status, meaning] : ExitStatuses())
        page += ".TP\n.B " + std::to_string(status) + "\n" + Roff(meaning) + "\n";
    // .nf turns filling off so that each example keeps its own line. The example text ends with a
    // newline, which puts .fi at a line start, where roff reads it as a macro.
    page += ".PP\n" + Roff("With --json the object printed holds the status too, as exitStatus.") +
            "\n.SH EXAMPLES\n.nf\n" +
            Roff(
                "zevxmlul DIR_createVersionAndDevices devices.xml\n"
                "zevxmlul DIR_createDevice devices.xml printer D1 \"Front desk\"\n"
                "zevxmlul PM_AddFiles job.xml body.ps --sequence 1 --type ps\n"
                "zevxmlul SB_getListOfFilesAndXMLCode job.xml | zevxmlul SB_sortListOfFileType ps\n"
                "zevxmlul --json --compact SJP_GetAllDestinations profiles.xml\n"
                "zevxmlul show devices.xml\n"
                "zevxmlul DIR_createDevice - printer D2 Back < devices.xml > new.xml\n") +
            ".fi\n";
    return page;
}

// FILES and SEE ALSO.
std::string FilesAndSeeAlso() {
    std::string page;
    page += ".SH FILES\n";
    for (const auto& [name, meaning] : FilesTouched())
        page += ".TP\n.I " + Roff(name) + "\n" + Roff(meaning) + "\n";
    page += ".SH SEE ALSO\n" +
            Roff(
                "iconv(1) (iconv --list names the code pages), fcntl(2), bash(1); the library's "
                "README and guide: /usr/share/doc/libzevxmlul-dev/README.md.gz and guide.md.gz; "
                "its headers, /usr/include/zevxmlul/zevxmlul.h first.") +
            "\n";
    return page;
}

}  // namespace

// Each part ends with a newline, so the next one starts with its macro at the beginning of a line;
// a new part must do the same.
std::string ManualPage() {
    return TitleAndSynopsis() + DescriptionAndCommands() + ExportsSection() +
           StatusesAndExamples() + FilesAndSeeAlso();
}

}  // namespace zevxmlul::tool
