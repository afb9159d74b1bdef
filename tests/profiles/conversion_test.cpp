// SJP_ConvertsSJPtoXML: the line rules of the profile text, what the
// destination profile file holds afterwards, and that a conversion that does
// not finish leaves the output path as it was.

#include <gtest/gtest.h>

#include <string>

#include "profile_support.h"
#include "zevxmlul/profiles.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::test {
namespace {

constexpr char kRoot[] = "MASTER.DESTINATION.XML.FILE";

std::string rootHolding(const std::string& children) { return std::string(kRoot) + "{" + children + "}"; }

// "false", "raises 0x........", or the converted document as profilesIn()
// shows it.
std::string convert(const std::string& input, const std::string& output) {
    bool converted = false;
    const std::string error = raised([&] { converted = SJP_ConvertsSJPtoXML(input, output); });
    if (error != "none") return "raises " + error;
    return converted ? profilesIn(output) : "false";
}

struct ConversionCase {
    const char* rule;
    std::string text;
    std::string expected;
};

const std::string kLine149 = "Description.all=" + std::string(149 - 16, 'x');
const std::string kLine150 = kLine149 + "x";

const ConversionCase kConversionCases[] = {
    {"empty file", "", rootHolding("")},
    {"comments and empty lines only", ";one\n\n;two=2\n", rootHolding("")},
    {"a ';' later in a line is ordinary", "[A]\nk=v;w\n", rootHolding("A(k=v;w)")},
    {"space then ';' is no comment", "[A]\n ;x\n", "false"},
    {"section title after the name rule", "[A/B C]\nInternalName=x\n", rootHolding("A-B_C(InternalName=x)")},
    {"text after ']' stays in the title", "[A]x\n", rootHolding("Ax()")},
    {"three brackets fail", "[A]]\n", "false"},
    {"one bracket fails", "[A\n", "false"},
    {"four brackets fail", "[[A]]\n", "false"},
    {"empty title is no XML name", "[]\n", "raises " + std::string(kRaisesInvalidArg)},
    {"title starting with a digit", "[1A]\n", "raises " + std::string(kRaisesInvalidArg)},
    {"split at the first '='", "[A]\nName=a=b\n", rootHolding("A(Name=a=b)")},
    {"empty value fails", "[A]\nName=\n", "false"},
    {"empty key fails", "[A]\n=x\n", "false"},
    {"no '=' fails", "[A]\nName\n", "false"},
    {"spaces only fail", "[A]\n   \n", "false"},
    {"key is not trimmed", "[A]\nName =x\n", "raises " + std::string(kRaisesInvalidArg)},
    {"value is not trimmed", "[A]\nName= x \n", rootHolding("A(Name= x )")},
    {"no quoting in values", "[A]\nPath=\"C:\\a\";[b]=<&>\n", rootHolding("A(Path=\"C:\\a\";[b]=<&>)")},
    {"a dot in a key", "[A]\nDescription.all=d\n", rootHolding("A(Description.all=d)")},
    {"keys before the first section go to the root", "k=v\n[A]\nInternalName=a\n",
     rootHolding("k=v A(InternalName=a)")},
    {"repeated sections and keys stay", "[A]\nk=1\nk=2\n[A]\nk=3\n", rootHolding("A(k=1,k=2) A(k=3)")},
    {"profiles in file order", "[B]\nk=1\n[A]\n[C]\nk=3\n", rootHolding("B(k=1) A() C(k=3)")},
    {"CR LF line ends", "[A]\r\nk=v\r\n\r\n;c\r\n", rootHolding("A(k=v)")},
    {"a CR before CR LF stays in the line", "[A]\nk=v\r\r\n", rootHolding("A(k=v\r)")},
    {"a CR inside a line is ordinary", "[A]\nk=a\rb\n", rootHolding("A(k=a\rb)")},
    {"empty value before CR LF fails", "[A]\r\nName=\r\n", "false"},
    {"final line without line feed is not read", "[A]\nk=1\nk=2", rootHolding("A(k=1)")},
    {"final section without line feed is not read", "[A]\nk=1\n[B]", rootHolding("A(k=1)")},
    {"149 characters convert", "[A]\n" + kLine149 + "\n", rootHolding("A(" + kLine149 + ")")},
    {"149 characters and CR LF convert", "[A]\r\n" + kLine149 + "\r\n", rootHolding("A(" + kLine149 + ")")},
    {"150 characters fail", "[A]\n" + kLine150 + "\n", "false"},
    {"150 characters fail as a comment too", "[A]\n;" + kLine149 + "\n", "false"},
    {"a long unterminated last line is not read", "[A]\nk=1\n" + kLine150 + kLine150, rootHolding("A(k=1)")},
    {"a zero byte in a value", std::string("[A]\nk=a\0b\n", 10), "raises " + std::string(kRaisesInvalidArg)},
    {"text that is not UTF-8", "[A]\nk=\xC3(\n", "raises 0x80070459"},
};

TEST(ConversionTest, LineRules) {
    for (const ConversionCase& c : kConversionCases) {
        SCOPED_TRACE(c.rule);
        TempDir folder;
        const std::string input = folder.file("in.sjp");
        writeFile(input, c.text);
        const std::string output = folder.file("out.xml");
        EXPECT_EQ(convert(input, output), c.expected);
        if (c.expected.rfind(kRoot, 0) != 0) {
            EXPECT_FALSE(fileExists(output)) << "a failed conversion created its output";
            EXPECT_EQ(listFolder(folder.path()), "in.sjp\n");
        }
    }
}

TEST(ConversionTest, FixturesWithEitherLineEndGiveTheSameDocument) {
    const std::string expected = rootHolding("Copy_To-Folder(InternalName=FOLDER1) Mail(Category=a=b)");
    for (const char* name : {"worked_example.sjp", "crlf.sjp"}) {
        SCOPED_TRACE(name);
        TempDir folder;
        EXPECT_EQ(convert(fixture(name), folder.file("out.xml")), expected);
    }
}

TEST(ConversionTest, FinalLineWithoutLineFeedIsLeftOut) {
    TempDir folder;
    EXPECT_EQ(convert(fixture("no_final_newline.sjp"), folder.file("out.xml")),
              rootHolding("Mail(InternalName=MAIL1)"));
}

TEST(ConversionTest, OutputHoldsExactlyTheDocumentText) {
    CXmlCursor expected;
    ASSERT_TRUE(expected.InsertElementAfter(kRoot, nullptr));
    ASSERT_TRUE(expected.InsertChildElementAfter("Copy_To-Folder", nullptr));
    ASSERT_TRUE(expected.DescendIntoChild());
    ASSERT_TRUE(expected.InsertChildElementAfter("InternalName", "FOLDER1"));
    ASSERT_TRUE(expected.InsertElementAfter("Mail", nullptr));
    ASSERT_TRUE(expected.InsertChildElementAfter("Category", "a=b"));

    TempDir folder;
    const std::string output = folder.file("out.xml");
    ASSERT_TRUE(SJP_ConvertsSJPtoXML(fixture("worked_example.sjp"), output));
    EXPECT_EQ(readFile(output), expected.DocumentText());
}

TEST(ConversionTest, ReplacesAnExistingOutputAndReadsLikeAnyProfileFile) {
    TempDir folder;
    const std::string output = folder.file("out.xml");
    writeFile(output, "old content");
    ASSERT_TRUE(SJP_ConvertsSJPtoXML(fixture("worked_example.sjp"), output));

    CStringList names;
    EXPECT_EQ(SJP_GetAllDestinationsFromFile(names, output), SJP_RESULT_FAILED) << "Mail has no InternalName";
    EXPECT_EQ(joined(names), "FOLDER1");
    EXPECT_EQ(listFolder(folder.path()), "out.xml\n");
}

// Every way a conversion can stop once the input has been read.
TEST(ConversionTest, FailureLeavesAnExistingOutputByteForByte) {
    struct Failure {
        const char* what;
        std::string text;
        std::string result;
    };
    const Failure failures[] = {
        {"broken section late in the file", "[A]\nk=v\n[B]]\n", "false"},
        {"line of 150 characters", readFile(fixture("line_of_150.sjp")), "false"},
        {"key that is not an XML name", "[A]\nk=v\nbad key=v\n", "raises " + std::string(kRaisesInvalidArg)},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        TempDir folder;
        const std::string input = folder.file("in.sjp");
        writeFile(input, failure.text);
        const std::string output = copyFixture(folder, "three_profiles.xml");
        const std::string before = snapshot(folder, output);
        EXPECT_EQ(convert(input, output), failure.result);
        EXPECT_EQ(snapshot(folder, output), before);
    }
}

TEST(ConversionTest, UnreadableInputTouchesNothing) {
    TempDir folder;
    const std::string output = copyFixture(folder, "three_profiles.xml");
    const std::string before = snapshot(folder, output);
    EXPECT_FALSE(SJP_ConvertsSJPtoXML(folder.file("missing.sjp"), output));
    EXPECT_FALSE(SJP_ConvertsSJPtoXML(folder.path(), output)) << "a folder is no profile text file";
    EXPECT_EQ(snapshot(folder, output), before);

    EXPECT_FALSE(SJP_ConvertsSJPtoXML(folder.file("missing.sjp"), folder.file("new.xml")));
    EXPECT_FALSE(fileExists(folder.file("new.xml")));
}

TEST(ConversionTest, OutputThatCannotBeWrittenRaises) {
    TempDir folder;
    const std::string readOnly = copyFixture(folder, "three_profiles.xml");
    makeReadOnly(readOnly);
    const std::string before = snapshot(folder, readOnly);
    EXPECT_EQ(raised([&] { SJP_ConvertsSJPtoXML(fixture("worked_example.sjp"), readOnly); }), kRaisesAccessDenied);
    EXPECT_EQ(snapshot(folder, readOnly), before);

    EXPECT_EQ(raised([&] { SJP_ConvertsSJPtoXML(fixture("worked_example.sjp"), folder.file("no/such/out.xml")); }),
              hex(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)));
}

TEST(ConversionTest, InputMayBeItsOwnOutput) {
    TempDir folder;
    const std::string path = copyFixture(folder, "worked_example.sjp");
    ASSERT_TRUE(SJP_ConvertsSJPtoXML(path, path));
    EXPECT_EQ(profilesIn(path), rootHolding("Copy_To-Folder(InternalName=FOLDER1) Mail(Category=a=b)"));
}

}  // namespace
}  // namespace zevxmlul::test
