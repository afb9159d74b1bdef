// SB_: the 8 file record list exports. Record lists come from standard input
// or --from and go back out in the same form.

#include "handlers.h"

namespace zevxmlul::tool {

namespace {

// Being InRecords, this parameter makes OptionsOf list --from and Synopsis show "< records", but
// it is no positional argument.
constexpr Param kRecords{"csbList", Kind::InRecords,
                         "records from standard input or --from PRINTLIST.xml"};
// The name must stay "csbList", the one ReorderRecords gives the output it prints. The
// InOutRecords kind counts as input and output, so the synopsis shows the list on both sides of
// the arrow.
constexpr Param kRecordsInOut{"csbList", Kind::InOutRecords,
                              "records from standard input or --from PRINTLIST.xml; printed "
                              "in their new order"};
constexpr Param kSource{"sourceList", Kind::InRecords,
                        "records from standard input or --from PRINTLIST.xml"};
// SelectRecords fetches this argument by the literal "fileType", so renaming it here alone would
// break that lookup.
constexpr Param kType{"fileType", Kind::Text, "the file type, compared exactly"};
constexpr Param kTarget{"targetList", Kind::OutRecords, "the records selected, printed"};
constexpr Param kPrintList{"xmlFilePath", Kind::Text, "the print list file"};
// Shares the name "csbList" with the input lists above but is OutRecords: ReadRecords starts from
// an empty list and fills it from the file, so neither standard input nor --from is involved.
constexpr Param kReadList{"csbList", Kind::OutRecords, "the records read, printed"};

// Needs a handler of its own because it mixes a record list, an integer and an output string, a
// shape none of the shared templates covers. The file name goes to the output whatever the code
// is; only the outcome says whether the lookup succeeded, and Outcome::code takes 1 alone as
// success.
Outcome FileGivenSequence(Call& call) {
    CsbFileList list = call.records();
    CString fileName;
    const int code = SB_getFilegivenSeq(list, call.integer("sequenceNum"), fileName);
    call.out().text("fileName", fileName);
    return Outcome::code(code);
}

// Same steps as FileGivenSequence, with a text key in place of the integer.
Outcome FileGivenType(Call& call) {
    CsbFileList list = call.records();
    CString fileName;
    const int code = SB_getFilegivenType(list, call.text("fileType"), fileName);
    call.out().text("fileName", fileName);
    return Outcome::code(code);
}

}  // namespace

// The shared handlers take the export as a template argument, so an export whose signature does
// not fit the shape fails to compile. No entry sets fileUse, which leaves each at FileUse::Read:
// these exports take a print list as input at most, and their results go to the output.
std::vector<Export> CsbListExports() {
    return {
        {"SB_sortListBySequenceNum",
         Family::CsbList,
         "Sorts records by sequence number (Shell sort; not stable).",
         {kRecordsInOut},
         ReorderRecords<&SB_sortListBySequenceNum>},
        {"SB_listFilesOfType",
         Family::CsbList,
         "Copies the records of one file type, in their order.",
         {kSource, kType, kTarget},
         SelectRecords<&SB_listFilesOfType>},
        {"SB_sortListOfFileType",
         Family::CsbList,
         "Copies the records of one file type and sorts them by sequence number.",
         {kSource, kType, kTarget},
         SelectRecords<&SB_sortListOfFileType>},
        {"SB_sortListByFileTypeAndSequenceNum",
         Family::CsbList,
         "Groups records by file type in ascending order, each group sorted by sequence number.",
         {kRecordsInOut},
         ReorderRecords<&SB_sortListByFileTypeAndSequenceNum>},
        {"SB_getListOfFilesAndXMLCode",
         Family::CsbList,
         "Reads the file entries of a print list as records.",
         {kPrintList, kReadList},
         ReadRecords<&SB_getListOfFilesAndXMLCode>},
        {"SB_getSortedCsbList",
         Family::CsbList,
         "Reads the file entries of a print list and sorts them by sequence number.",
         {kPrintList, kReadList},
         ReadRecords<&SB_getSortedCsbList>},
        {"SB_getFilegivenSeq",
         Family::CsbList,
         "Gives the file name of the first record with the sequence number.",
         {kRecords,
          {"sequenceNum", Kind::Integer, "the sequence number, a 32-bit integer"},
          {"fileName", Kind::OutText, "the file name found"}},
         FileGivenSequence},
        {"SB_getFilegivenType",
         Family::CsbList,
         "The lookup by file type, which the library does not provide.",
         {kRecords,
          {"fileType", Kind::Text, "the file type (not read)"},
          {"fileName", Kind::OutText, "left empty"}},
         FileGivenType},
    };
}

}  // namespace zevxmlul::tool
