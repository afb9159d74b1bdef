// PM_: the 3 print list exports.

#include "handlers.h"

namespace zevxmlul::tool {

namespace {

// Shared by the two exports that edit the file. PM_GetFileList has an entry of its own, whose help
// promises no fresh start for a missing file.
constexpr Param kFile{"xmlFilePath", Kind::Text,
                      "the print list file (a missing or unreadable one is started anew)"};

Outcome AddParameter(Call& call) {
    return Outcome::flag(PM_AddParameter(call.text("xmlFilePath"), call.parameter()));
}

Outcome AddFiles(Call& call) {
    return Outcome::flag(PM_AddFiles(call.text("xmlFilePath"), call.file()));
}

// The names are handed to the output before the flag is returned, so whatever the call left in the
// list is reported for a false result too.
Outcome GetFileList(Call& call) {
    CStringList names;
    const bool done = PM_GetFileList(call.text("xmlFilePath"), names);
    call.out().list("fileNames", names);
    return Outcome::flag(done);
}

}  // namespace

// The handlers ask for arguments by the names given here, so renaming a parameter means changing
// both places. The two appending exports are marked FileUse::Edit since they take in the old file
// and write it back.
std::vector<Export> PrintListExports() {
    return {
        {"PM_AddParameter",
         Family::PrintList,
         "Appends a parameter with its flags to the print list's parameters.",
         {kFile,
          {"parameter", Kind::ParameterRecord,
           "--name N: the name attribute; --value V: the parameter's text; --flag F, once per "
           "flag, in order; at least one of them"}},
         AddParameter,
         FileUse::Edit},
        {"PM_AddFiles",
         Family::PrintList,
         "Appends a file entry to the print list's files.",
         {kFile,
          {"file", Kind::FileRecord,
           "fileName: the entry's text (not empty); --sequence S and --type T: its attributes"}},
         AddFiles,
         FileUse::Edit},
        {"PM_GetFileList",
         Family::PrintList,
         "Lists the file names of a print list.",
         {{"xmlFilePath", Kind::Text, "the print list file"},
          {"fileNames", Kind::OutList, "the text of every file element, in order"}},
         GetFileList},
    };
}

}  // namespace zevxmlul::tool
