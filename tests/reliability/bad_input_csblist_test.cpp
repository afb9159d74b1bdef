// Bad input to the SB_ readers: files that do not load give -5 and leave the
// caller's list alone; odd attribute values convert as atoi would, within the
// 32-bit range.

#include <gtest/gtest.h>

#include <vector>

#include "bad_input_table.h"
#include "zevxmlul/csblist.h"

namespace zevxmlul::test {
namespace {

// Writes each record as name/sequence/type, so a blank record reads "/0/;". Texts are expected in
// UTF-8 whatever the encoding of the file: in the Latin1 row the byte e9 comes back as c3 a9.
std::string records(const CsbFileList& list) {
    std::string text;
    for (const CsbFile& file : list)
        text += file.GetFileName() + "/" + std::to_string(file.sequenceNum) + "/" +
                file.GetFileType() + ";";
    return text;
}

// Reads the file into a list that already holds one record.
std::string readInto(const std::string& path) {
    // The list starts with one blank record. After a failed read it must be all there is, as in
    // "-5 /0/;"; after a good one the records read follow it, as in "1 /0/;a/1/;".
    CsbFileList list(1);
    const int code = SB_getListOfFilesAndXMLCode(path, list);
    return std::to_string(code) + " " + records(list);
}

// Starts from an empty list, so the text shows just the sorted records. A document that loads but
// has no file entries gives -6 here, while the plain reader gives 1 for the WrongShape row.
std::string readSorted(const std::string& path) {
    CsbFileList list;
    const int code = SB_getSortedCsbList(path, list);
    return std::to_string(code) + " " + records(list);
}

// In OddSequences the six entries read as 7, -3, the upper limit, the lower limit, 0 and 0. The
// pass with gap 3 swaps a with d, and c with the unnamed entry, giving d, b, unnamed, a, e, c. The
// pass with gap 1 then moves e before a. The unnamed entry so ends up ahead of e, though it came
// after it in the file: the sort does not keep the order of equal numbers.
std::vector<BadInputRow> rows() {
    return {
        {"MissingFile", std::nullopt, readInto, "-5 /0/;", FileAfter::Unchanged},
        {"EmptyFile", std::string(), readInto, "-5 /0/;", FileAfter::Unchanged},
        {"NotXml", std::string("a.pdf 1 pdf\n"), readInto, "-5 /0/;", FileAfter::Unchanged},
        {"Nested300Levels", bad::nested(300, "printlist"), readInto, "-5 /0/;",
         FileAfter::Unchanged},
        {"EntityBomb", bad::entityBomb("printlist"), readInto, "-5 /0/;", FileAfter::Unchanged},
        {"NoFileEntries", std::string("<printlist><parameters/><files/></printlist>"), readSorted,
         "-6 ", FileAfter::Unchanged},
        {"WrongShape", std::string("<DEVICES><DEVICE><DEVICEID>D1</DEVICEID></DEVICE></DEVICES>"),
         readInto, "1 /0/;", FileAfter::Unchanged},
        {"OddSequences",
         std::string(
             "<printlist><parameters/><files><file sequence=\"7x\">a</file><file sequence=\" "
             "-3\">b</file>"
             "<file sequence=\"99999999999\">c</file><file sequence=\"-99999999999\">d</file>"
             "<file sequence=\"x\" type=\"\">e</file><file/></files></printlist>"),
         // Saturated at the 32-bit limits; the Shell sort's own order for the
         // two zeros (gaps 3, 1).
         readSorted, "1 d/-2147483648/;b/-3/;/0/;e/0/;a/7/;c/2147483647/;", FileAfter::Unchanged},
        {"MegabyteName",
         std::string("<printlist><parameters/><files><file sequence=\"1\" type=\"t\">") +
             bad::megabyte() + "</file></files></printlist>",
         [](const std::string& p) {
             // Gives the size of the name in place of its text, which keeps the expected string
             // short and still shows that none of the 1048576 bytes were cut off.
             CsbFileList list;
             CString name;
             std::string results = std::to_string(SB_getListOfFilesAndXMLCode(p, list));
             results += " " + std::to_string(SB_getFilegivenSeq(list, 1, name));
             return results + " " + std::to_string(name.size());
         },
         "1 1 1048576", FileAfter::Unchanged},
        {"Latin1",
         std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><printlist><files><file "
                     "sequence=\"2\" "
                     "type=\"\xe9\">caf\xe9</file></files></printlist>"),
         readInto, "1 /0/;caf\xc3\xa9/2/\xc3\xa9;", FileAfter::Unchanged},
        {"Utf16",
         bad::utf16le("<printlist><files><file sequence=\"1\">a</file></files></printlist>"),
         readInto, "1 /0/;a/1/;", FileAfter::Unchanged},
        {"Utf8Bom", bad::withBom("<printlist><files><file>a</file></files></printlist>"), readInto,
         "1 /0/;a/0/;", FileAfter::Unchanged},
        {"LookupsOnEmptyLists", std::nullopt,
         [](const std::string&) {
             // Needs no file, so the path is ignored. The name starts as "stale", and the empty
             // brackets in the expected text show that a failed lookup by sequence number clears
             // it. Sorting by type and number accepts an empty list with 1, where the other sorts
             // give -6.
             CsbFileList empty;
             CsbFileList target;
             CString name = "stale";
             std::string results = std::to_string(SB_getFilegivenSeq(empty, 1, name));
             results += "[" + name + "]";
             results += " " + std::to_string(SB_sortListBySequenceNum(empty));
             results += " " + std::to_string(SB_listFilesOfType(empty, "pdf", target));
             results += " " + std::to_string(SB_sortListOfFileType(empty, "pdf", target));
             results += " " + std::to_string(SB_sortListByFileTypeAndSequenceNum(empty));
             return results + " " + std::to_string(SB_getFilegivenType(empty, "pdf", name));
         },
         "-6[] -6 -6 -6 1 -5", FileAfter::Unchanged},
    };
}

class CsbListBadInput : public ::testing::TestWithParam<BadInputRow> {};

TEST_P(CsbListBadInput, GivesItsResultAndKeepsTheFile) { runRow(GetParam()); }

// rowName supplies the last part of the test names, so row names must be unique and made of
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Rows, CsbListBadInput, ::testing::ValuesIn(rows()), rowName);

}  // namespace
}  // namespace zevxmlul::test
