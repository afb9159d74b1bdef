// Bad input to the PM_ family. An update of a file that does not load starts
// a new print list and keeps the old bytes beside it as <file>.unreadable; a
// file that loads but has another shape is left alone.

#include <gtest/gtest.h>

#include <vector>

#include "bad_input_table.h"
#include "zevxmlul/printlist.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::test {
namespace {

// Checks how the PM_ calls treat unusable strings and files, with the outcome written as "true",
// "false" or a raised error. rows() lists the cases, and runRow carries each out in its own
// temporary folder. Where an update succeeds, the checks mostly read the file back through
// fileList(), so writing and reading are tested together. Rows whose old file had to be replaced
// use replacedKeeping(), which looks at the new list and at the saved copy.
const HRESULT kNotUtf8 = HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);

// The checks count on this content: the files a.pdf and b.ps, in that order, and one parameter, so
// whatever a row adds comes after them.
std::string printList() { return readFile(fixture("printlist.xml")); }

// Puts a semicolon after each name, giving "a.pdf;b.ps;" for two files. The prefix keeps a failed
// read apart from a list that was read and is empty, which gives an empty string.
std::string fileList(const std::string& path) {
    CStringList names;
    std::string listed = PM_GetFileList(path, names) ? "" : "(not read) ";
    for (const auto& name : names) listed += name + ";";
    return listed;
}

// The defaults are ordinary values, so a row that spoils one part of the entry knows that this
// part caused the outcome.
CpmFile file(const std::string& name, const std::string& sequence = "1",
             const std::string& type = "pdf") {
    return CpmFile{name, sequence, type};
}

// After an update replaced a file that did not load: the new print list
// holds the one entry, the old bytes are kept.
std::function<void(const std::string&)> replacedKeeping(const std::string& oldBytes,
                                                        const std::string& files) {
    // Both strings are captured by value because the returned function runs long after the
    // arguments are gone.
    return [oldBytes, files](const std::string& p) {
        // The comparison is exact, so an entry salvaged from the old bytes would fail it as much
        // as a missing new one.
        EXPECT_EQ(fileList(p), files);
        // The extra file is acceptable because runRow compares the folder listing for Unchanged
        // rows only. In those rows a copy like this one would be a failure.
        EXPECT_EQ(readFile(p + ".unreadable"), oldBytes);
    };
}

std::vector<BadInputRow> rows() {
    const std::string big = bad::megabyte();
    // This text, like bomb and deep below, is used twice in its row: as the file before the call
    // and as the bytes expected in the copy.
    const std::string notXml = "printlist: a.pdf b.ps\n";
    // Ten levels of ten references would expand to 10^10 copies of "lol", some 30 GB, so the load
    // has to be refused before the text is expanded.
    const std::string bomb = bad::entityBomb("printlist");
    const std::string deep = bad::nested(300, "printlist");
    return {
        // Strings.
        {"FileNameNotUtf8", printList(),
         [](const std::string& p) { return result(PM_AddFiles(p, file(bad::notUtf8()))); },
         raisedText(kNotUtf8), FileAfter::Unchanged},
        {"TypeControlCharacter", printList(),
         [](const std::string& p) {
             // The name and the sequence are fine, so the error shows that the type is checked as
             // well, before the file is written.
             return result(PM_AddFiles(p, file("c.pdf", "3", bad::controlCharacter())));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"SequenceNonCharacter", printList(),
         [](const std::string& p) {
             return result(PM_AddFiles(p, file("c.pdf", bad::nonCharacter())));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"ParameterNameTruncatedUtf8", printList(),
         [](const std::string& p) {
             return result(PM_AddParameter(p, CpmParameter{bad::truncatedUtf8(), "v", {}}));
         },
         raisedText(kNotUtf8), FileAfter::Unchanged},
        {"FlagControlCharacter", printList(),
         [](const std::string& p) {
             // The good flag stands before the bad one to show that the check goes past the first
             // flag and that no half-finished parameter is saved.
             return result(
                 PM_AddParameter(p, CpmParameter{"n", "v", {"ok", bad::controlCharacter()}}));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"EmptyParameter", std::nullopt,
         [](const std::string& p) { return result(PM_AddParameter(p, CpmParameter{})); }, "false",
         FileAfter::Unchanged},
        {"EmptyFileName", printList(),
         [](const std::string& p) { return result(PM_AddFiles(p, file(""))); }, "false",
         FileAfter::Unchanged},
        {"EmptyFlags", printList(),
         [](const std::string& p) {
             // The name and value are empty as in EmptyParameter, yet this call succeeds: two
             // flags are present, even though both are empty strings.
             return result(PM_AddParameter(p, CpmParameter{"", "", {"", ""}}));
         },
         "true", FileAfter::Rewritten,
         [](const std::string& p) {
             CXmlCursor cursor;
             // A failed load ends the check here, so the steps below do not run on a cursor
             // without a document.
             ASSERT_TRUE(cursor.ReadFromFile(p.c_str()));
             // The second seek for "parameter" is deliberate: the first lands on the fixture's own
             // parameter, the second on the one just added. The && chain stops at the first step
             // that fails.
             EXPECT_TRUE(cursor.SeekElement("printlist") && cursor.SeekChildElement("parameters") &&
                         cursor.DescendIntoChild() && cursor.SeekChildElement("parameter") &&
                         cursor.SeekChildElement("parameter") && cursor.DescendIntoChild());
             // Each seek moves on to the next flag, so the two lines look at two different
             // elements. Both empty flags must have been kept, not dropped, and the further seek
             // after them must fail.
             EXPECT_TRUE(cursor.SeekChildElement("flag") && cursor.ChildElementText().empty());
             EXPECT_TRUE(cursor.SeekChildElement("flag") && cursor.ChildElementText().empty());
             EXPECT_FALSE(cursor.SeekChildElement(nullptr));
         }},
        {"MegabyteFileName", printList(),
         [big](const std::string& p) { return result(PM_AddFiles(p, file(big, big, big))); },
         "true", FileAfter::Rewritten,
         [big](const std::string& p) { EXPECT_EQ(fileList(p), "a.pdf;b.ps;" + big + ";"); }},
        {"MarkupInStrings", printList(),
         [](const std::string& p) {
             // The name must read back unescaped, with its "&amp;" still five characters. The
             // sequence and the type are only required to leave a file that loads.
             return result(PM_AddFiles(p, file("<x>&amp;]]>", "\"'", "<")));
         },
         "true", FileAfter::Rewritten,
         [](const std::string& p) { EXPECT_EQ(fileList(p), "a.pdf;b.ps;<x>&amp;]]>;"); }},

        // Files that do not load: replaced, with a copy kept.
        {"EmptyFile", std::string(),
         [](const std::string& p) { return result(PM_AddFiles(p, file("c.pdf"))); }, "true",
         FileAfter::Rewritten, replacedKeeping("", "c.pdf;")},
        {"NotXml", notXml,
         [](const std::string& p) { return result(PM_AddFiles(p, file("c.pdf"))); }, "true",
         FileAfter::Rewritten, replacedKeeping(notXml, "c.pdf;")},
        {"Nested300Levels", deep,
         [](const std::string& p) {
             // The new list holds a parameter but no file, so the expected file list is empty, and
             // it must lack the "(not read) " prefix.
             return result(PM_AddParameter(p, CpmParameter{"n", "v", {}}));
         },
         "true", FileAfter::Rewritten, replacedKeeping(deep, "")},
        {"EntityBomb", bomb,
         [](const std::string& p) { return result(PM_AddFiles(p, file("c.pdf"))); }, "true",
         FileAfter::Rewritten, replacedKeeping(bomb, "c.pdf;")},
        {"NotXmlFileList", notXml,
         [](const std::string& p) {
             // The list starts with an entry so that a size of 0 proves it was emptied although
             // the call fails. A query also must not replace the file or put a copy beside it,
             // which the Unchanged check covers.
             CStringList names{"stale"};
             // Kept in a variable so that the call is finished before names.size() is read. Within
             // one expression the order would not be fixed.
             const bool listed = PM_GetFileList(p, names);
             return result(listed) + " " + std::to_string(names.size());
         },
         "false 0", FileAfter::Unchanged},

        // Files that load but are no print list: left alone.
        {"WrongRoot", std::string("<DEVICES><DEVICE/></DEVICES>"),
         [](const std::string& p) { return result(PM_AddFiles(p, file("c.pdf"))); }, "false",
         FileAfter::Unchanged},
        {"NoParameters", std::string("<printlist><files/></printlist>"),
         [](const std::string& p) {
             // The right root is not enough: without a parameters element the call gives false and
             // does not create one. As the file loads, no copy is made either.
             return result(PM_AddParameter(p, CpmParameter{"n", "v", {}}));
         },
         "false", FileAfter::Unchanged},
        {"ExternalEntity", bad::externalEntity("printlist", fixture("secret.txt")),
         [](const std::string& p) { return result(PM_AddFiles(p, file("c.pdf"))); }, "false",
         FileAfter::Unchanged},

        // Other encodings load and are written back as UTF-8.
        {"Latin1",
         std::string(
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><printlist><parameters/><files>"
             "<file>caf\xe9.pdf</file></files></printlist>"),
         [](const std::string& p) { return result(PM_AddFiles(p, file("c.pdf"))); }, "true",
         FileAfter::Rewritten,
         [](const std::string& p) { EXPECT_EQ(fileList(p), "caf\xc3\xa9.pdf;c.pdf;"); }},
        {"Utf16", bad::utf16le("<printlist><parameters/><files/></printlist>"),
         [](const std::string& p) { return result(PM_AddFiles(p, file("c.pdf"))); }, "true",
         FileAfter::Rewritten, [](const std::string& p) { EXPECT_EQ(fileList(p), "c.pdf;"); }},
        {"Utf8Bom",
         bad::withBom("<printlist><parameters/><files><file>a</file></files></printlist>"),
         [](const std::string& p) { return result(PM_AddFiles(p, file("b"))); }, "true",
         FileAfter::Rewritten, [](const std::string& p) { EXPECT_EQ(fileList(p), "a;b;"); }},
    };
}

// The suite name has to differ from those of the other tables, because the prefix Rows and row
// names such as Latin1 are used in several of them.
class PrintListBadInput : public ::testing::TestWithParam<BadInputRow> {};

TEST_P(PrintListBadInput, GivesItsResultAndKeepsTheFile) { runRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Rows, PrintListBadInput, ::testing::ValuesIn(rows()), rowName);

}  // namespace
}  // namespace zevxmlul::test
