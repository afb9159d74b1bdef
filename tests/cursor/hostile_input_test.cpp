// Input that would cost data or time: a reference to an entity that is never
// loaded must survive an unrelated edit, and an element with more attributes
// than the documented limit, or a document type declaration that declares
// more attribute defaults or ID attributes for an element type than the
// library allows, is refused before the parser spends quadratic time on it
// (or, for ID attributes, on errors).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cursor_support.h"
#include "support/com_errors.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// The default of LimitCase::says repeats this number, so the two must change together.
constexpr std::size_t kAttributeLimit = 10000;

// count empty attributes " a0=\"\" a1=\"\" ...". Written as an entity's
// replacement text, their '=' may hide in a character reference ("&#61;").
std::string attributes(std::size_t count, char quote = '"', const char* equals = "=") {
    std::string text;
    // 16 bytes are enough for each attribute: with a five-digit number and "&#61;" for the equals
    // sign it takes 14.
    text.reserve(count * 16);
    // Numbered names keep the attributes distinct, since a repeated name would be refused as
    // malformed and not for the limit.
    for (std::size_t i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + equals + quote + quote;
    return text;
}

// count attribute declarations of one form, named from first on: "x7 CDATA 'v'".
std::string declarations(std::size_t count, const std::string& form, std::size_t first = 0) {
    std::string text;
    // Starting at first lets a second list for the same element type add new names: 25 from 40 on
    // are x40 to x64. XML ignores a repeated declaration of the same attribute.
    for (std::size_t i = first; i < first + count; ++i)
        text += " x" + std::to_string(i) + " " + form;
    return text;
}

// A group of count choices, "(v0|v1|...)", its '|' written as separator.
std::string choices(std::size_t count, const std::string& separator = "|") {
    // v0 is written up front, so count choices have count - 1 separators: 3 gives (v0|v1|v2).
    std::string text = "(v0";
    for (std::size_t i = 1; i < count; ++i) text += separator + "v" + std::to_string(i);
    return text + ")";
}

// The expected messages below spell out 64 and 1000, so they must change together with these
// limits.
constexpr std::size_t kDeclarationLimit = 64;
constexpr std::size_t kChoiceLimit = 1000;

// Rows that load give 0 as the line, which is not looked at. Rows about declarations replace the
// default of says with their own message.
struct LimitCase {
    const char* what;
    std::string xml;
    bool loads;
    int line;  // where the parser was stopped
    const char* says = "more than 10000 attributes";
};

// Each document read from a file and from text: it loads, or the read is
// refused (raised, kind limit-exceeded: the document is well-formed) at the
// row's line, saying why.
void CheckLimitCases(const std::vector<LimitCase>& cases) {
    for (const LimitCase& row : cases) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string path = dir.file("many.xml");
        writeFile(path, row.xml);
        // The last error outlives a cursor, so what an earlier row or test left behind would spoil
        // the check for ErrorKind::None.
        ClearLastError();
        CXmlCursor cursor;
        if (row.loads) {
            EXPECT_TRUE(cursor.ReadFromFile(path.c_str()));
            EXPECT_TRUE(cursor.ReadFromText(row.xml.c_str()));
            EXPECT_EQ(LastError().kind, ErrorKind::None) << LastErrorMessage();
            continue;
        }
        EXPECT_EQ(raised([&] { cursor.ReadFromFile(path.c_str()); }), "0x80070032");
        EXPECT_EQ(LastError().kind, ErrorKind::LimitExceeded);
        EXPECT_EQ(LastError().file, path);
        EXPECT_EQ(LastError().line, row.line);
        EXPECT_NE(LastError().message.find(row.says), std::string::npos) << LastErrorMessage();
        // Without this the checks after ReadFromText could pass on the error that ReadFromFile
        // left.
        ClearLastError();
        EXPECT_EQ(raised([&] { cursor.ReadFromText(row.xml.c_str()); }), "0x80070032");
        EXPECT_EQ(LastError().kind, ErrorKind::LimitExceeded);
        EXPECT_EQ(LastError().line, row.line);
        EXPECT_NE(LastError().message.find(row.says), std::string::npos) << LastErrorMessage();
    }
}

TEST(HostileInput, ElementsWithMoreAttributesThanTheLimitAreRefused) {
    // Three times the limit, so that counting equals signs outside of attribute syntax, or inside
    // a value, would refuse the document.
    const std::string many = std::string(30000, '=');
    const std::vector<LimitCase> cases = {
        {"at the limit", "<r>\n<e" + attributes(kAttributeLimit) + "/>\n</r>", true, 0},
        {"one over the limit", "<r>\n<e" + attributes(kAttributeLimit + 1) + "/>\n</r>", false, 2},
        {"one over the limit after 100,000 lines, and indented",
         "<r>" + std::string(100000, '\n') + "  <a/>\n  <e\n" + attributes(kAttributeLimit + 1) +
             "/>\n</r>",
         false, 100002},
        {"ten times the limit, single quotes",
         "<r>\n\n<e" + attributes(10 * kAttributeLimit) + "/></r>", false, 3},
        {"the limit on each of two elements",
         "<r><e" + attributes(kAttributeLimit) + "/><f" + attributes(kAttributeLimit) + "/></r>",
         true, 0},
        {"'=' inside a value is no attribute", "<r a=\"" + many + "\" b='" + many + "'/>", true, 0},
        {"'=' in text, comments, CDATA and instructions",
         "<r>" + many + "<!-- " + many + " --><![CDATA[" + many + "]]><?pi " + many + "?></r>",
         true, 0},
        {"an entity's replacement text counts as well",
         "<!DOCTYPE r [\n<!ENTITY e \"<e" + attributes(kAttributeLimit + 1, '\'') +
             "/>\">\n]>\n<r>&e;</r>",
         false, 2},
        {"after many lines, in a later piece of the input",
         [] {
             std::string lines = "<r>\n";
             for (int i = 0; i < 5000; ++i) lines += "<x a='1'>t</x>\n";
             return lines;
         }() +
             "<e" + attributes(kAttributeLimit + 1) + "/></r>",
         false, 5002},
        {"an entity's replacement text written with character references",
         "<!DOCTYPE r [\n<!ENTITY e \"&#60;e" + attributes(kAttributeLimit + 1, '\'', "&#61;") +
             "/&#62;\">\n]>\n<r>&e;</r>",
         false, 2},
        {"the limit in an entity's replacement text",
         "<!DOCTYPE r [\n<!ENTITY e \"&#60;e" + attributes(kAttributeLimit, '\'', "&#61;") +
             "/&#62;\">\n]>\n<r>&e;</r>",
         true, 0},
        {"a comment in the declaration",
         "<!DOCTYPE r [<!-- \" -->]>\n<r>\n<e" + attributes(kAttributeLimit + 1) + "/></r>", false,
         3},
    };
    CheckLimitCases(cases);
}

TEST(HostileInput, DeclarationsBeyondTheLimitsAreRefused) {
    const auto document = [](const std::string& subset, const std::string& body) {
        return "<!DOCTYPE r [\n" + subset + "\n]>\n" + body;
    };
    // Contains both element types that the lists declare, e twice, so that declared defaults apply
    // to elements that exist.
    const std::string bare = "<r><e/><e/><f/></r>";
    const char* defaults = "more than 64 attribute defaults";
    const std::vector<LimitCase> cases = {
        {"the limit of defaults",
         document("<!ATTLIST e" + declarations(kDeclarationLimit, "CDATA 'v'") + ">", bare), true,
         0},
        {"one default over the limit",
         document("<!ATTLIST e" + declarations(kDeclarationLimit + 1, "CDATA 'v'") + ">", bare),
         false, 2, defaults},
        {"fixed values are defaults",
         document("<!ATTLIST e" + declarations(kDeclarationLimit + 1, "CDATA #FIXED 'v'") + ">",
                  bare),
         false, 2, defaults},
        {"two lists for one element type count together",
         document("<!ATTLIST e" + declarations(40, "CDATA 'v'") + ">\n<!ATTLIST e" +
                      declarations(25, "CDATA 'v'", 40) + ">",
                  bare),
         false, 3, defaults},
        {"the limit for each of two element types",
         document("<!ATTLIST e" + declarations(kDeclarationLimit, "CDATA 'v'") + ">\n<!ATTLIST f" +
                      declarations(kDeclarationLimit, "CDATA 'v'") + ">",
                  bare),
         true, 0},
        {"implied and required attributes have no default",
         document("<!ATTLIST e" + declarations(500, "CDATA #IMPLIED") +
                      declarations(500, "CDATA #REQUIRED", 500) + ">",
                  "<r/>"),
         true, 0},
        {"defaults that a parameter entity declares",
         document("<!ENTITY % d \"<!ATTLIST e" + declarations(kDeclarationLimit + 1, "CDATA 'v'") +
                      ">\">\n%d;",
                  bare),
         false, 3, defaults},
        {"the limit of choices",
         document("<!ATTLIST e x " + choices(kChoiceLimit) + " 'v0'>", bare), true, 0},
        {"one choice over the limit",
         document("<!ATTLIST e y CDATA 'v'\n x " + choices(kChoiceLimit + 1) + " 'v0'>", bare),
         false, 3, "more than 1000 choices"},
        {"choices that a parameter entity declares with character references",
         document("<!ENTITY % d \"<!ATTLIST e x " + choices(kChoiceLimit + 1, "&#124;") +
                      " 'v0'>\">\n%d;",
                  bare),
         false, 2, "more than 1000 choices"},
        {"'|' in literals and comments, and in groups of their own",
         document("<!ENTITY t \"" + std::string(3000, '|') + "\">\n<!-- " + std::string(3000, '|') +
                      " -->\n<!ATTLIST e x " + choices(600) + " 'v0' y " + choices(600) + " 'v0'>",
                  "<r>&t;</r>"),
         true, 0},
        {"one ID attribute for each element type",
         document("<!ATTLIST e x ID #IMPLIED>\n<!ATTLIST f x ID #IMPLIED>",
                  "<r><e x='a'/><f x='b'/></r>"),
         true, 0},
        {"64 ID attributes for one element type load, as libxml2 loads them",
         document("<!ATTLIST e x ID #IMPLIED>\n<!ATTLIST e" + declarations(63, "ID #IMPLIED") + ">",
                  bare),
         true, 0},
        {"more ID attributes for one element type than the limit",
         document(
             "<!ATTLIST e x ID #IMPLIED>\n<!ATTLIST e" + declarations(20000, "ID #IMPLIED") + ">",
             bare),
         false, 3, "more than 64 ID attributes"},
    };
    CheckLimitCases(cases);
}

// An external entity is never loaded; its reference stays in the tree and is
// written back, also when it stands beside text and expanded entities.
TEST(HostileInput, ReferencesToUnloadedEntitiesAreWrittenBack) {
    TempDir dir;
    const std::string path = dir.file("refs.xml");
    // x is external and its file is not created here; i is internal, so its text is at hand. T
    // puts both beside plain text.
    writeFile(path,
              "<!DOCTYPE r [<!ENTITY x SYSTEM \"x.ent\"><!ENTITY i \"in\">]>\n"
              "<r><NAME>&x;</NAME><T>a&i;b&x;c</T><o/></r>\n");
    {
        CXmlCursor cursor;
        ASSERT_TRUE(cursor.ReadFromFile(path.c_str()));
        ASSERT_TRUE(cursor.SeekElement("r"));
        ASSERT_TRUE(cursor.SeekChildElement("o"));
        // The edit touches o alone, yet saving writes the whole document again, including the
        // references in NAME and T.
        ASSERT_TRUE(cursor.AssignChildAttribute("edited", "yes"));
        ASSERT_TRUE(cursor.WriteToFile(path.c_str()));
    }
    const std::string written = readFile(path);
    EXPECT_NE(written.find("<NAME>&x;</NAME>"), std::string::npos) << written;
    // The internal entity is replaced by its text, a + in + b, while the reference to x stays
    // between b and c.
    EXPECT_NE(written.find("<T>ainb&x;c</T>"), std::string::npos) << written;
    // The declaration has to be written too: without it the reference would name an undeclared
    // entity and the file would not load again.
    EXPECT_NE(written.find("<!ENTITY x SYSTEM \"x.ent\">"), std::string::npos) << written;

    // And again after a second load and save.
    CXmlCursor again;
    ASSERT_TRUE(again.ReadFromFile(path.c_str()));
    ASSERT_TRUE(again.WriteToFile(path.c_str()));
    // The first save has already expanded i, so a second load and save has nothing left to change
    // and must give the same bytes.
    EXPECT_EQ(readFile(path), written);
}

// The same rule through DIR_createDevice, which loads, changes and saves the file in one call.
TEST(HostileInput, AnUnloadedEntityKeepsItsPlaceInAFamilyEdit) {
    TempDir dir;
    const std::string path = dir.file("devices.xml");
    writeFile(path,
              "<!DOCTYPE DEVICES [<!ENTITY site SYSTEM \"site.ent\">]>\n"
              "<DEVICES><DEVICE "
              "deviceType=\"t\"><DEVICEID>D1</DEVICEID><NAME>&site;</NAME></DEVICE></DEVICES>\n");
    // Adds a second device beside D1, whose NAME consists of nothing but the reference.
    ASSERT_EQ(DIR_createDevice(path, "printer", "D2", "Back office", ""), 1);
    const std::string written = readFile(path);
    // The old NAME must keep its reference and must not come back empty, while the new device gets
    // its own NAME.
    EXPECT_NE(written.find("<NAME>&site;</NAME>"), std::string::npos) << written;
    EXPECT_NE(written.find("<NAME>Back office</NAME>"), std::string::npos) << written;
}

}  // namespace
}  // namespace zevxmlul::test
