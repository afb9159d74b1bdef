// Input that would cost data or time: a reference to an entity that is never
// loaded must survive an unrelated edit, and an element with more attributes
// than the documented limit is refused before the parser spends quadratic
// time on it.

#include <gtest/gtest.h>

#include <string>

#include "cursor_support.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// Checks two promises about awkward input: an element over the attribute limit is refused with a
// message and line number, and references to external entities survive load, edit and save. The
// limit rows are generated as text and read both from a file and from memory through one cursor.
// The entity tests write a file, change something elsewhere in it and compare the saved text, once
// through the cursor and once through DIR_createDevice.
constexpr std::size_t kAttributeLimit = 10000;

// The running index makes each name unique, so a refusal comes from the count and not from a
// repeated attribute. The quote can be switched to a single one so that the text fits inside a
// double-quoted entity value.
std::string attributes(std::size_t count, char quote = '"') {
    std::string text;
    // The longest entry used here, for index 99999, takes 10 characters: space, "a", five digits,
    // "=" and two quotes. Twelve per attribute therefore avoids regrowing the string.
    text.reserve(count * 12);
    for (std::size_t i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=" + quote + quote;
    return text;
}

struct LimitCase {
    const char* what;
    std::string xml;
    bool loads;
    int line;  // of the refused element
};

TEST(HostileInput, ElementsWithMoreAttributesThanTheLimitAreRefused) {
    // Three times the limit, so counting bare '=' signs instead of attributes would refuse rows
    // that must load.
    const std::string many = std::string(30000, '=');
    const LimitCase cases[] = {
        {"at the limit", "<r>\n<e" + attributes(kAttributeLimit) + "/>\n</r>", true, 0},
        {"one over the limit", "<r>\n<e" + attributes(kAttributeLimit + 1) + "/>\n</r>", false, 2},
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
        {"a comment in the declaration",
         "<!DOCTYPE r [<!-- \" -->]>\n<r>\n<e" + attributes(kAttributeLimit + 1) + "/></r>", false,
         3},
    };
    for (const LimitCase& row : cases) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string path = dir.file("many.xml");
        writeFile(path, row.xml);
        // The last error outlives a cursor, so without this a refused row would make the next
        // loading row fail its check for None.
        ClearLastError();
        CXmlCursor cursor;
        EXPECT_EQ(cursor.ReadFromFile(path.c_str()), row.loads);
        EXPECT_EQ(cursor.ReadFromText(row.xml.c_str()), row.loads);
        if (row.loads) {
            EXPECT_EQ(LastError().kind, ErrorKind::None) << LastErrorMessage();
            continue;
        }
        // These checks see the error of the later call, ReadFromText; the file read is checked by
        // its result alone.
        EXPECT_EQ(LastError().kind, ErrorKind::NotWellFormed);
        EXPECT_EQ(LastError().line, row.line);
        EXPECT_NE(LastError().message.find("more than 10000 attributes"), std::string::npos)
            << LastErrorMessage();
        EXPECT_NE(cursor.ErrorText().find("more than 10000 attributes"), std::string::npos)
            << cursor.ErrorText();
    }
}

// An external entity is never loaded; its reference stays in the tree and is
// written back, also when it stands beside text and expanded entities.
TEST(HostileInput, ReferencesToUnloadedEntitiesAreWrittenBack) {
    TempDir dir;
    const std::string path = dir.file("refs.xml");
    writeFile(path,
              "<!DOCTYPE r [<!ENTITY x SYSTEM \"x.ent\"><!ENTITY i \"in\">]>\n"
              "<r><NAME>&x;</NAME><T>a&i;b&x;c</T><o/></r>\n");
    {
        CXmlCursor cursor;
        ASSERT_TRUE(cursor.ReadFromFile(path.c_str()));
        ASSERT_TRUE(cursor.SeekElement("r"));
        ASSERT_TRUE(cursor.SeekChildElement("o"));
        // The edit touches only the empty element o, so any change to NAME or T would be a side
        // effect of loading or saving.
        ASSERT_TRUE(cursor.AssignChildAttribute("edited", "yes"));
        ASSERT_TRUE(cursor.WriteToFile(path.c_str()));
    }
    const std::string written = readFile(path);
    EXPECT_NE(written.find("<NAME>&x;</NAME>"), std::string::npos) << written;
    // The internal entity i is expanded on load, turning "a&i;b" into "ainb", while the external x
    // stays a reference between its two pieces of text.
    EXPECT_NE(written.find("<T>ainb&x;c</T>"), std::string::npos) << written;
    EXPECT_NE(written.find("<!ENTITY x SYSTEM \"x.ent\">"), std::string::npos) << written;

    // And again after a second load and save.
    CXmlCursor again;
    ASSERT_TRUE(again.ReadFromFile(path.c_str()));
    ASSERT_TRUE(again.WriteToFile(path.c_str()));
    // The first save already expanded what can be expanded, so a second round must give the same
    // bytes.
    EXPECT_EQ(readFile(path), written);
}

TEST(HostileInput, AnUnloadedEntityKeepsItsPlaceInAFamilyEdit) {
    TempDir dir;
    const std::string path = dir.file("devices.xml");
    writeFile(path,
              "<!DOCTYPE DEVICES [<!ENTITY site SYSTEM \"site.ent\">]>\n"
              "<DEVICES><DEVICE "
              "deviceType=\"t\"><DEVICEID>D1</DEVICEID><NAME>&site;</NAME></DEVICE></DEVICES>\n");
    // This adds a second DEVICE to the file; the first one's NAME must still hold the reference
    // and not come back empty.
    ASSERT_EQ(DIR_createDevice(path, "printer", "D2", "Back office", ""), 1);
    const std::string written = readFile(path);
    EXPECT_NE(written.find("<NAME>&site;</NAME>"), std::string::npos) << written;
    EXPECT_NE(written.find("<NAME>Back office</NAME>"), std::string::npos) << written;
}

}  // namespace
}  // namespace zevxmlul::test
