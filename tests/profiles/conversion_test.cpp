// SJP_ConvertsSJPtoXML: the line rules of the profile text, what the
// destination profile file holds afterwards, and that a conversion that does
// not finish leaves the output path as it was.

#include <gtest/gtest.h>

#include <string>

#include "profile_support.h"
#include "zevxmlul/code_page.h"
#include "zevxmlul/last_error.h"
#include "zevxmlul/profiles.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::test {
namespace {

// Holds the root element name that the expected texts begin with. LineRules also uses it as a
// prefix to tell successful rows from failing ones, so neither "false" nor a "raises ..." text may
// begin with it.
constexpr char kRoot[] = "MASTER.DESTINATION.XML.FILE";

// Wraps the expected children in the notation of profilesIn(): a profile is written
// Name(key=value,key=value), profiles are separated by a space, and a root without children is the
// root name followed by {}.
std::string rootHolding(const std::string& children) {
    return std::string(kRoot) + "{" + children + "}";
}

// "false", "raises 0x........", or the converted document as profilesIn()
// shows it.
std::string convert(const std::string& input, const std::string& output) {
    // Stays false when the call raises, which is why the error text is looked at first: a raise
    // and a plain false are different outcomes and must not be mixed up in the expected texts.
    bool converted = false;
    // The lambda writes through a reference because raised() hands back only the error text, so
    // the conversion's own result has to leave by another way.
    const std::string error = raised([&] { converted = SJP_ConvertsSJPtoXML(input, output); });
    if (error != "none") return "raises " + error;
    return converted ? profilesIn(output) : "false";
}

// One row of the line rules: the bytes written to the input and the one text that convert() must
// give for them.
struct ConversionCase {
    const char* rule;
    // A std::string rather than a C string, since the UTF-16 rows and the zero byte row contain
    // zero bytes that would end a C string early.
    std::string text;
    std::string expected;
};

// ASCII text as UTF-16 with its byte-order mark.
std::string utf16(const std::string& ascii, bool bigEndian) {
    // Neither mark contains a zero byte, so it can start out as an ordinary string literal. The
    // length-counted appends below are what bring the zeros in.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        // Each character becomes two bytes, the zero byte first for big-endian: 'A' gives 00 41,
        // or 41 00 for little-endian. This holds for ASCII only, where the high byte is zero.
        bytes += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return bytes;
}

// The prefix "Description.all=" is 16 characters, so 133 times 'x' brings the line to exactly 149,
// the longest that converts. Changing the key means changing the 16 as well.
const std::string kLine149 = "Description.all=" + std::string(149 - 16, 'x');
// One character more, the shortest line that is refused. The comment row reaches the same 150 by
// putting ';' before kLine149, which shows that the limit covers comment lines too.
const std::string kLine150 = kLine149 + "x";

// Some rows only make sense in pairs. A lone CR ends a line when the text has no line feed at all,
// but is ordinary data when line feeds are present: "k=a\rb\n" keeps the CR in its value. The line
// end does not count towards the 149 characters, with or without CR. A section line needs exactly
// one '[' and one ']', which are dropped while the rest becomes the title, so "[A]x" gives Ax. The
// zero byte row passes its length, 10, because the string would otherwise stop at the zero.
const ConversionCase kConversionCases[] = {
    {"empty file", "", rootHolding("")},
    {"comments and empty lines only", ";one\n\n;two=2\n", rootHolding("")},
    {"a ';' later in a line is ordinary", "[A]\nk=v;w\n", rootHolding("A(k=v;w)")},
    {"space then ';' is no comment", "[A]\n ;x\n", "false"},
    {"section title after the name rule", "[A/B C]\nInternalName=x\n",
     rootHolding("A-B_C(InternalName=x)")},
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
    {"no quoting in values", "[A]\nPath=\"C:\\a\";[b]=<&>\n",
     rootHolding("A(Path=\"C:\\a\";[b]=<&>)")},
    {"a dot in a key", "[A]\nDescription.all=d\n", rootHolding("A(Description.all=d)")},
    {"keys before the first section go to the root", "k=v\n[A]\nInternalName=a\n",
     rootHolding("k=v A(InternalName=a)")},
    {"repeated sections and keys stay", "[A]\nk=1\nk=2\n[A]\nk=3\n",
     rootHolding("A(k=1,k=2) A(k=3)")},
    {"profiles in file order", "[B]\nk=1\n[A]\n[C]\nk=3\n", rootHolding("B(k=1) A() C(k=3)")},
    {"CR LF line ends", "[A]\r\nk=v\r\n\r\n;c\r\n", rootHolding("A(k=v)")},
    {"a CR before CR LF stays in the line", "[A]\nk=v\r\r\n", rootHolding("A(k=v\r)")},
    {"a CR inside a line is ordinary", "[A]\nk=a\rb\n", rootHolding("A(k=a\rb)")},
    {"empty value before CR LF fails", "[A]\r\nName=\r\n", "false"},
    {"final line without line feed", "[A]\nk=1\nk=2", rootHolding("A(k=1,k=2)")},
    {"final section without line feed", "[A]\nk=1\n[B]", rootHolding("A(k=1) B()")},
    {"final CR LF line end alone", "[A]\r\nk=1\r", rootHolding("A(k=1)")},
    {"CR-only line ends", "[A]\rk=v\r;c\r\r[B]\rk=2", rootHolding("A(k=v) B(k=2)")},
    {"CR-only line ends with a final one", "[A]\rk=v\r", rootHolding("A(k=v)")},
    {"UTF-8 byte-order mark is skipped", "\xEF\xBB\xBF[A]\nk=\xC3\xA9\n",
     rootHolding("A(k=\xC3\xA9)")},
    {"UTF-16 little-endian", utf16("[A]\r\nk=v\r\n", false), rootHolding("A(k=v)")},
    {"UTF-16 big-endian", utf16("[A]\nk=v", true), rootHolding("A(k=v)")},
    {"UTF-16 cut short", utf16("[A]\nk=v\n", false) + "x", "raises 0x80070459"},
    {"UTF-8 after its mark must be valid", "\xEF\xBB\xBF[A]\nk=\xE9\n", "raises 0x80070459"},
    {"two profiles with the same InternalName", "[A]\nInternalName=x\n[B]\nInternalName=x\n",
     "false"},
    {"only a profile's first InternalName counts",
     "[A]\nInternalName=x\nInternalName=y\n[B]\nInternalName=y\n",
     rootHolding("A(InternalName=x,InternalName=y) B(InternalName=y)")},
    {"an InternalName before the first section is the root's",
     "InternalName=x\n[A]\nInternalName=x\n", rootHolding("InternalName=x A(InternalName=x)")},
    {"149 characters convert", "[A]\n" + kLine149 + "\n", rootHolding("A(" + kLine149 + ")")},
    {"149 characters and CR LF convert", "[A]\r\n" + kLine149 + "\r\n",
     rootHolding("A(" + kLine149 + ")")},
    {"150 characters fail", "[A]\n" + kLine150 + "\n", "false"},
    {"150 characters fail as a comment too", "[A]\n;" + kLine149 + "\n", "false"},
    {"a long unterminated last line fails", "[A]\nk=1\n" + kLine150 + kLine150, "false"},
    {"a zero byte in a value", std::string("[A]\nk=a\0b\n", 10),
     "raises " + std::string(kRaisesInvalidArg)},
    {"text that is not UTF-8", "[A]\nk=\xC3(\n", "raises 0x80070459"},
};

TEST(ConversionTest, LineRules) {
    for (const ConversionCase& c : kConversionCases) {
        SCOPED_TRACE(c.rule);
        // A new folder for each row, so that an output left by one row cannot hide the failure of
        // the next.
        TempDir folder;
        const std::string input = folder.file("in.sjp");
        writeFile(input, c.text);
        const std::string output = folder.file("out.xml");
        EXPECT_EQ(convert(input, output), c.expected);
        // rfind with position 0 can match only at the start, so this is a prefix test. Rows that
        // do not expect a document must also leave no output, and the exact folder listing would
        // reveal a leftover temporary file as well.
        if (c.expected.rfind(kRoot, 0) != 0) {
            EXPECT_FALSE(fileExists(output)) << "a failed conversion created its output";
            EXPECT_EQ(listFolder(folder.path()), "in.sjp\n");
        }
    }
}

TEST(ConversionTest, FixturesWithEitherLineEndGiveTheSameDocument) {
    // The title "Copy To/Folder" style of name shows both replacements of the name rule, '_' for a
    // space and '-' for a slash, while the value a=b keeps its second '='.
    const std::string expected =
        rootHolding("Copy_To-Folder(InternalName=FOLDER1) Mail(Category=a=b)");
    for (const char* name : {"worked_example.sjp", "crlf.sjp"}) {
        SCOPED_TRACE(name);
        TempDir folder;
        EXPECT_EQ(convert(fixture(name), folder.file("out.xml")), expected);
    }
}

TEST(ConversionTest, FinalLineWithoutLineFeedIsConverted) {
    TempDir folder;
    EXPECT_EQ(convert(fixture("no_final_newline.sjp"), folder.file("out.xml")),
              rootHolding("Mail(InternalName=MAIL1,Category=x)"));
}

// The last-failure record of a conversion that stops names the profile text
// file, the line and byte column, and says the output is unchanged.
TEST(ConversionTest, FailuresNameTheFileLineAndColumn) {
    // The position counts from 1, and the column counts bytes. The last field is only a fragment
    // that the message must contain, so the rest of the wording may change freely.
    struct Row {
        const char* what;
        std::string text;
        ErrorKind kind;
        int line;
        int column;
        const char* says;
    };
    const Row rows[] = {
        {"broken section", "[A]\nk=v\n[B]]\n", ErrorKind::ConversionFailed, 3, 1, "'['"},
        {"line too long", "[A]\n" + kLine150 + "\n", ErrorKind::ConversionFailed, 2, 150,
         "longer than 149"},
        {"key line without value", "[A]\r\nk=\r\n", ErrorKind::ConversionFailed, 2, 1,
         "a key, '=' and a value"},
        {"bytes not in the code page", "[A]\nk=v\nk=caf\xE9!\n", ErrorKind::ConversionFailed, 3, 6,
         "--code-page"},
        {"same InternalName twice", "[A]\nInternalName=x\n[B]\nk=1\nInternalName=x\n",
         ErrorKind::ConversionFailed, 5, 1, "profile at line 2"},
        {"name XML refuses", "[A]\nk=v\nbad key=v\n", ErrorKind::ConversionFailed, 3, 1, "bad key"},
        {"last line without line feed", "[A]\nk=v\n[B", ErrorKind::ConversionFailed, 3, 1, "'['"},
        {"CR-only line ends", "[A]\rk=v\r\rnovalue\r", ErrorKind::ConversionFailed, 4, 1, "'='"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir folder;
        const std::string input = folder.file("in.sjp");
        writeFile(input, row.text);
        const std::string output = folder.file("out.xml");
        // Without this, the record of the previous row could satisfy the checks below even if the
        // conversion recorded nothing.
        ClearLastError();
        const std::string outcome = convert(input, output);
        // The record is required for both ways of stopping, a false result and a raise, so the
        // test accepts either here and leaves the exact outcome to the other tests.
        EXPECT_TRUE(outcome == "false" || outcome.rfind("raises ", 0) == 0) << outcome;
        const ErrorRecord& record = LastError();
        EXPECT_EQ(record.kind, row.kind) << record.message;
        EXPECT_EQ(record.file, input);
        EXPECT_EQ(record.line, row.line);
        EXPECT_EQ(record.column, row.column);
        EXPECT_NE(record.message.find(row.says), std::string::npos) << record.message;
        // The message has to name the output path itself, not just say that something is
        // unchanged.
        EXPECT_NE(record.message.find(output + " is unchanged"), std::string::npos)
            << record.message;
        EXPECT_FALSE(fileExists(output));
    }
}

TEST(ConversionTest, AMissingProfileTextIsRecordedAsMissing) {
    TempDir folder;
    ClearLastError();
    EXPECT_FALSE(SJP_ConvertsSJPtoXML(folder.file("missing.sjp"), folder.file("out.xml")));
    EXPECT_EQ(LastError().kind, ErrorKind::FileMissing);
    EXPECT_EQ(LastError().file, folder.file("missing.sjp"));
    // A folder exists but cannot be read as a text, so its kind differs from the missing file's.
    // The record is not cleared in between: the kind has to change from FileMissing, so a stale
    // record would fail the check.
    EXPECT_FALSE(SJP_ConvertsSJPtoXML(folder.path(), folder.file("out.xml")));
    EXPECT_EQ(LastError().kind, ErrorKind::NotReadable);
}

// A profile text saved by a Windows editor: accented names in windows-1252.
TEST(ConversionTest, ProfileTextInTheCodePage) {
    // The last literal is split before "e \x80" because 'e' is a hexadecimal digit: written in one
    // piece, \xE9e would be read as a single escape that is too large for a char.
    const std::string text =
        "[Caf\xE9 cr\xE8me]\r\nInternalName=CAF\xC9\r\nDescription=br\xFBl\xE9"
        "e \x80 5\r\n";
    TempDir folder;
    const std::string input = folder.file("win.sjp");
    writeFile(input, text);
    const std::string output = folder.file("out.xml");

    // In the default code page, UTF-8, the first accented byte stops it.
    ClearLastError();
    EXPECT_EQ(convert(input, output), "raises 0x80070459");
    // The title line starts with '[', 'C', 'a', 'f', so the byte E9 is the fifth. It opens a
    // multi-byte sequence in UTF-8, and the space after it cannot continue one.
    EXPECT_EQ(LastError().line, 1);
    EXPECT_EQ(LastError().column, 5);
    EXPECT_NE(LastError().message.find("--code-page"), std::string::npos) << LastError().message;
    EXPECT_FALSE(fileExists(output));

    // The code page stays set for later calls, and an ASSERT that fails returns from the test at
    // once. The results are therefore only stored while windows-1252 is in force, and are checked
    // after UTF-8 is back. Otherwise a failure here would carry over into the tests that run next.
    ASSERT_TRUE(SetCodePage("windows-1252"));
    const bool converted = SJP_ConvertsSJPtoXML(input, output);
    CStringList names;
    const int listed = SJP_GetAllDestinationsFromFile(names, output);
    ASSERT_TRUE(SetCodePage("UTF-8"));
    ASSERT_TRUE(converted);
    EXPECT_EQ(listed, 1);
    // These bytes were collected before the switch back, so the name still has the single byte C9.
    // The profilesIn() call below runs under UTF-8 and shows the same letter as C3 89.
    EXPECT_EQ(joined(names), "CAF\xC9") << "results come back in the code page";
    EXPECT_EQ(
        profilesIn(output),
        rootHolding(
            "Caf\xC3\xA9_cr\xC3\xA8me(InternalName=CAF\xC3\x89,Description=br\xC3\xBBl\xC3\xA9"
            "e \xE2\x82\xAC 5)"));
}

TEST(ConversionTest, OutputHoldsExactlyTheDocumentText) {
    // Builds the expected document by hand, and each step relies on where the previous one left
    // the cursor. After DescendIntoChild the current element is the first profile, which receives
    // InternalName. InsertElementAfter then adds Mail as its sibling and moves on to it, so
    // Category ends up inside Mail.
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
    // Compares the raw bytes of the output, so a difference in layout fails here even where
    // profilesIn() would show the same profiles.
    EXPECT_EQ(readFile(output), expected.DocumentText());
}

TEST(ConversionTest, ReplacesAnExistingOutputAndReadsLikeAnyProfileFile) {
    TempDir folder;
    const std::string output = folder.file("out.xml");
    // The old content is not XML, which shows that an existing output need not be a valid profile
    // file to be replaced.
    writeFile(output, "old content");
    ASSERT_TRUE(SJP_ConvertsSJPtoXML(fixture("worked_example.sjp"), output));

    CStringList names;
    // The listing reports failure at the profile without InternalName but keeps the names it found
    // before it, so both the result and the partial list are checked.
    EXPECT_EQ(SJP_GetAllDestinationsFromFile(names, output), SJP_RESULT_FAILED)
        << "Mail has no InternalName";
    EXPECT_EQ(joined(names), "FOLDER1");
    // The input is a fixture outside this folder, so the output must be the only entry, with no
    // temporary file beside it.
    EXPECT_EQ(listFolder(folder.path()), "out.xml\n");
}

// Every way a conversion can stop once the input has been read.
TEST(ConversionTest, FailureLeavesAnExistingOutputByteForByte) {
    struct Failure {
        const char* what;
        std::string text;
        std::string result;
    };
    // The first and third rows have good lines before the bad one, so a converter that wrote its
    // output as it went along would already have changed the file.
    const Failure failures[] = {
        {"broken section late in the file", "[A]\nk=v\n[B]]\n", "false"},
        {"line of 150 characters", readFile(fixture("line_of_150.sjp")), "false"},
        {"key that is not an XML name", "[A]\nk=v\nbad key=v\n",
         "raises " + std::string(kRaisesInvalidArg)},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        TempDir folder;
        const std::string input = folder.file("in.sjp");
        writeFile(input, failure.text);
        // The output starts as a real profile file, so the comparison of snapshots can detect
        // truncation and partial writing.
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

    // The same failure with an output that does not exist yet: it must not be created either.
    EXPECT_FALSE(SJP_ConvertsSJPtoXML(folder.file("missing.sjp"), folder.file("new.xml")));
    EXPECT_FALSE(fileExists(folder.file("new.xml")));
}

TEST(ConversionTest, OutputThatCannotBeWrittenRaises) {
    TempDir folder;
    const std::string readOnly = copyFixture(folder, "three_profiles.xml");
    makeReadOnly(readOnly);
    // Taken after makeReadOnly, so that the comparison covers the conversion alone and not the
    // change of the file's access.
    const std::string before = snapshot(folder, readOnly);
    EXPECT_EQ(raised([&] { SJP_ConvertsSJPtoXML(fixture("worked_example.sjp"), readOnly); }),
              kRaisesAccessDenied);
    EXPECT_EQ(snapshot(folder, readOnly), before);

    // The folders in the output path do not exist, and the conversion raises instead of creating
    // them.
    EXPECT_EQ(raised([&] {
                  SJP_ConvertsSJPtoXML(fixture("worked_example.sjp"),
                                       folder.file("no/such/out.xml"));
              }),
              hex(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)));
}

TEST(ConversionTest, InputMayBeItsOwnOutput) {
    TempDir folder;
    const std::string path = copyFixture(folder, "worked_example.sjp");
    // Works only if the input has been read completely before the output is written, because both
    // are the same path. Streaming from one to the other would destroy the text still to be read.
    ASSERT_TRUE(SJP_ConvertsSJPtoXML(path, path));
    EXPECT_EQ(profilesIn(path),
              rootHolding("Copy_To-Folder(InternalName=FOLDER1) Mail(Category=a=b)"));
}

}  // namespace
}  // namespace zevxmlul::test
