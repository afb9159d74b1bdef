// Bad input to the SJP_ family: names the DOM refuses, strings that are not
// UTF-8 or hold characters XML cannot carry, empty and very long strings,
// profile text files with broken lines, and destination profile files that
// do not load or have another shape.

#include <gtest/gtest.h>

#include <vector>

#include "bad_input_table.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul::test {
namespace {

// Runs the SJP_ calls on bad names, values, profile texts and destination files, and compares what
// they report with a fixed text. The small helpers turn a query or an update into a call that
// rows() can list, and the same queries serve as checks after an update. runRow gives each case
// its own folder and decides whether the file was left alone or rewritten. The calls report
// failure in different ways, through a raised error, a number or false, so the expected texts
// differ between calls even for the same broken file.
const HRESULT kNotUtf8 = HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);

// Holds destinations with the internal names FOLDER1 and MAIL1. Most rows that change a value aim
// at MAIL1, so renaming it in the fixture would turn them into tests of a missing profile.
std::string profiles() { return readFile(fixture("profiles.xml")); }

// Writes the returned number and then a space before each name: "1 P1" is one destination, "1 "
// one destination with an empty name, and a bare "2" or "0" none at all. Its signature fits the
// call field of a row, so several rows use it directly.
std::string destinations(const std::string& path) {
    CStringList names;
    std::string listed = std::to_string(SJP_GetAllDestinationsFromFile(names, path));
    for (const auto& name : names) listed += " " + name;
    return listed;
}

// The text "(none)" keeps a value that was not found apart from one that was found and is empty.
std::string value(const std::string& path, const std::string& internalName,
                  const std::string& key) {
    CString found;
    return SJP_GetValueFromFile(path, internalName, key, found) ? found : "(none)";
}

// One text fills the six arguments that the rows do not vary. It defaults to a non-empty "x", so
// the outcome depends on the two names alone.
int addProfile(const std::string& path, const std::string& profileName,
               const std::string& internalName, const std::string& text = "x") {
    return SJP_AddNewProfile(path, profileName, text, text, internalName, text, text, text, text);
}

// Converts a profile text, written beside the output, over the output file.
std::function<std::string(const std::string&)> convert(const std::string& profileText) {
    // The text is captured by value, since the returned function is called only when the row runs.
    return [profileText](const std::string& p) {
        // The input gets a folder of its own. In the row's folder it would add a file to the
        // listing that runRow compares, and rows expecting Unchanged would fail.
        TempDir inputFolder;
        const std::string input = inputFolder.file("profiles.sjp");
        // The text is a std::string because it may contain a zero byte. ConvertZeroByte passes its
        // length for that reason: 4 bytes for the title line, 13 up to the equals sign and 4 for
        // the rest make 21.
        writeFile(input, profileText);
        return result(SJP_ConvertsSJPtoXML(input, p));
    };
}

std::vector<BadInputRow> rows() {
    const std::string big = bad::megabyte();
    return {
        // Names the DOM refuses.
        {"ProfileNameStartsWithDigit", profiles(),
         [](const std::string& p) { return result(addProfile(p, "1Fax", "FAX1")); },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"ProfileNameWithMarkup", profiles(),
         [](const std::string& p) { return result(addProfile(p, "Fax<1>", "FAX1")); },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"ProfileNameSpacesBecomeUnderscores", profiles(),
         [](const std::string& p) { return result(addProfile(p, "Fax To/Office", "FAX1")); }, "1",
         FileAfter::Rewritten,
         [](const std::string& p) {
             // The profile name becomes an element name, in which neither a space nor a slash may
             // stand. The space turns into an underscore and the slash into a hyphen. Other
             // refused characters are not replaced, as the two rows before this one show.
             EXPECT_NE(readFile(p).find("<Fax_To-Office>"), std::string::npos);
         }},
        {"KeyWithSpace", profiles(),
         [](const std::string& p) { return result(SJP_ModifyXMLFile(p, "MAIL1", "New Key", "v")); },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"KeyNotUtf8", profiles(),
         [](const std::string& p) {
             // A key becomes an element name too, but this one fails as badly encoded text, with
             // the other error than KeyWithSpace.
             return result(SJP_ModifyXMLFile(p, "MAIL1", bad::notUtf8(), "v"));
         },
         raisedText(kNotUtf8), FileAfter::Unchanged},
        {"NewProfileFileBadName", std::nullopt,
         [](const std::string& p) {
             // A hyphen may stand inside an XML name but not at its start. No file exists before
             // the call, and none may be left behind when the name is refused.
             return result(
                 SJP_AddNewProfile2NewXMLFile(p, "-Fax", "d", "1", "FAX1", "k", "m", "c", "t"));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},

        // Strings.
        {"ValueNotUtf8", profiles(),
         [](const std::string& p) {
             return result(SJP_ModifyXMLFile(p, "MAIL1", "Category", bad::notUtf8()));
         },
         raisedText(kNotUtf8), FileAfter::Unchanged},
        {"ValueControlCharacter", profiles(),
         [](const std::string& p) {
             // The key is valid and present, so the value alone causes the error, and the old
             // value must still be in the file.
             return result(SJP_ModifyXMLFile(p, "MAIL1", "Category", bad::controlCharacter()));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"InternalNameNonCharacter", profiles(),
         [](const std::string& p) { return result(addProfile(p, "Fax", bad::nonCharacter())); },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"NewProfileFileControlCharacter", std::nullopt,
         [](const std::string& p) {
             // The profile name is good here and the text after it is not, so the error arises
             // over content, and still no new file may appear.
             return result(
                 SJP_AddNewProfile2NewXMLFile(p, "Fax", "d\x02", "1", "FAX1", "k", "m", "c", "t"));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"EmptyArgument", profiles(),
         [](const std::string& p) { return result(SJP_ModifyXMLFile(p, "MAIL1", "Category", "")); },
         "0", FileAfter::Unchanged},
        {"EmptyProfileName", profiles(),
         [](const std::string& p) { return result(addProfile(p, "", "FAX1")); }, "0",
         FileAfter::Unchanged},
        {"MegabyteValue", profiles(),
         [big](const std::string& p) {
             // The check reads the value back and compares the whole 1,048,576 bytes, so a
             // fixed-size buffer on the way in or out would show.
             return result(SJP_ModifyXMLFile(p, "MAIL1", "Category", big));
         },
         "1", FileAfter::Rewritten,
         [big](const std::string& p) { EXPECT_EQ(value(p, "MAIL1", "Category"), big); }},
        {"MegabyteInternalName", profiles(),
         [big](const std::string& p) { return result(addProfile(p, "Fax", big)); }, "1",
         FileAfter::Rewritten,
         [big](const std::string& p) {
             // The new profile is expected between the two from the fixture, not at the end, so
             // the check covers its position as well as its full name.
             EXPECT_EQ(destinations(p), "1 FOLDER1 " + big + " MAIL1");
         }},
        {"QueriesWithBadStrings", profiles(),
         [](const std::string& p) {
             // The starting text shows what a failed query does to the output. An unknown internal
             // name leaves it empty, while a known one with an unknown key leaves a single space,
             // hence "[]" and then "[ ]".
             CString found = "untouched";
             std::string results =
                 result(SJP_GetValueFromFile(p, bad::notUtf8(), "Category", found));
             // Taken down before the second query, which overwrites found.
             results += " [" + found + "]";
             results +=
                 " " + result(SJP_GetValueFromFile(p, "MAIL1", bad::controlCharacter(), found));
             return results + " [" + found + "]";
         },
         "false [] false [ ]", FileAfter::Unchanged},

        // Profile text files.
        {"ConvertBadSectionTitle", profiles(), convert("[1bad]\nInternalName=x\n"),
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"ConvertKeyWithSpace", profiles(), convert("[P]\nName =x\n"), raisedText(E_INVALIDARG),
         FileAfter::Unchanged},
        {"ConvertValueNotUtf8", profiles(), convert("[P]\nInternalName=caf\xe9\n"),
         raisedText(kNotUtf8), FileAfter::Unchanged},
        {"ConvertValueControlCharacter", profiles(),
         convert("[P]\nInternalName=a\x01"
                 "b\n"),
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"ConvertZeroByte", profiles(), convert(std::string("[P]\nInternalName=a\0b\n", 21)),
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"ConvertLineTooLong", profiles(),
         convert("[P]\nInternalName=" + std::string(150, 'v') + "\n"), "false",
         FileAfter::Unchanged},
        {"ConvertThreeBrackets", profiles(), convert("[P]]\nInternalName=x\n"), "false",
         FileAfter::Unchanged},
        {"ConvertEmptyValue", profiles(), convert("[P]\nInternalName=\n"), "false",
         FileAfter::Unchanged},
        {"ConvertBinaryFile", profiles(),
         convert("\x7f"
                 "ELF\x02\x01\x01\n\x00\x00\x00"),
         "false", FileAfter::Unchanged},
        {"ConvertMissingInput", profiles(),
         [](const std::string& p) { return result(SJP_ConvertsSJPtoXML(p + ".missing", p)); },
         "false", FileAfter::Unchanged},

        // Destination profile files.
        {"EmptyFile", std::string(), destinations, "2", FileAfter::Unchanged},
        {"NotXml", std::string("[Mail]\nInternalName=MAIL1\n"), destinations, "2",
         FileAfter::Unchanged},
        {"NotXmlAdd", std::string("[Mail]\n"),
         [](const std::string& p) { return result(addProfile(p, "Fax", "F")); }, "33",
         FileAfter::Unchanged},
        {"NotXmlModify", std::string("<a>"),
         [](const std::string& p) {
             // An element that is never closed keeps the file from loading. Both updates answer 33
             // in that case, whereas the listing of destinations answers 2.
             return result(SJP_ModifyXMLFile(p, "MAIL1", "Category", "v"));
         },
         "33", FileAfter::Unchanged},
        {"NotXmlWalk", std::string("x"),
         [](const std::string& p) {
             // Unlike the value query above, this call must leave its output string alone when the
             // file does not load, so "untouched" is part of the expected text.
             CString next = "untouched";
             CString found;
             // The walk begins with this status, and the call has to replace it with 33 to report
             // that the file could not be loaded.
             int status = SJP_STATUS_FIRST;
             // The result is stored first so that status and next are read after the call has set
             // them.
             const bool stepped = SJP_NextDestination(p, "", next, status, "", found);
             return result(stepped) + " " + std::to_string(status) + " " + next;
         },
         "false 33 untouched", FileAfter::Unchanged},
        {"NotXmlHandle", std::string("x"),
         [](const std::string& p) {
             // The pointer starts as a non-null value that is never followed, only compared. A
             // load that failed without setting it to null would therefore be noticed.
             CXmlCursor* handle = reinterpret_cast<CXmlCursor*>(1);
             SJP_LoadXMLFile(p, &handle);
             return std::string(handle == nullptr ? "null" : "handle");
         },
         "null", FileAfter::Unchanged},
        {"WrongShape", std::string("<DEVICES><DEVICE><DEVICEID>D1</DEVICEID></DEVICE></DEVICES>"),
         destinations, "0", FileAfter::Unchanged},
        {"WrongShapeAdd",
         std::string("<DEVICES><DEVICE><DEVICEID>D1</DEVICEID></DEVICE></DEVICES>"),
         [](const std::string& p) { return result(addProfile(p, "Fax", "F")); }, "0",
         FileAfter::Unchanged},
        {"Nested300Levels", bad::nested(300, "MASTER.DESTINATION.XML.FILE"), destinations, "2",
         FileAfter::Unchanged},
        {"EntityBomb", bad::entityBomb("MASTER.DESTINATION.XML.FILE"), destinations, "2",
         FileAfter::Unchanged},
        {"ExternalEntity",
         "<!DOCTYPE M [<!ENTITY x SYSTEM \"file://" + fixture("secret.txt") +
             "\">]><M><P><InternalName>&x;</InternalName></P></M>",
         destinations, "1 ", FileAfter::Unchanged},
        {"Latin1",
         std::string("<?xml version=\"1.0\" "
                     "encoding=\"ISO-8859-1\"?><M><P><InternalName>caf\xe9</InternalName>"
                     "</P></M>"),
         destinations, "1 caf\xc3\xa9", FileAfter::Unchanged},
        {"Utf16", bad::utf16le("<M><P><InternalName>P1</InternalName></P></M>"), destinations,
         "1 P1", FileAfter::Unchanged},
        {"Utf8Bom", bad::withBom("<M><P><InternalName>P1</InternalName></P></M>"),
         [](const std::string& p) { return result(SJP_ModifyXMLFile(p, "P1", "Category", "c")); },
         "1", FileAfter::Rewritten,
         [](const std::string& p) { EXPECT_EQ(value(p, "P1", "Category"), "c"); }},
    };
}

// Adds no members or set-up: it ties the row type to this suite, and the folder a row needs is
// made inside runRow.
class ProfilesBadInput : public ::testing::TestWithParam<BadInputRow> {};

TEST_P(ProfilesBadInput, GivesItsResultAndKeepsTheFile) { runRow(GetParam()); }

// The rows are copied into the generator, so the vector that rows() returns need not outlive this
// statement.
INSTANTIATE_TEST_SUITE_P(Rows, ProfilesBadInput, ::testing::ValuesIn(rows()), rowName);

}  // namespace
}  // namespace zevxmlul::test
