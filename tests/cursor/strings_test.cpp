// Names and texts passed in: byte sequences that are not UTF-8, characters
// XML cannot hold, names that are not XML names, and prefixed names.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cursor_support.h"
#include "support/test_files.h"

namespace zevxmlul::test {
namespace {

// Tables of operations are crossed with tables of inputs, and expectRefused runs each pair on a
// fresh cursor and checks the error and that the document is unchanged. Two kinds of refusal are
// told apart: bytes that are not UTF-8 fail in conversion with kNoTranslation, while valid UTF-8
// that XML does not allow gives E_INVALIDARG. Searching is more lenient than creating, since a
// name that could not exist is simply not found. The last tests follow non-ASCII and prefixed
// names through a save and a load, with the prefix treated as part of the name.
constexpr char kDocument[] = R"(<R a="1"><C>old</C><D/></R>)";
constexpr char kNoTranslation[] = "0x80070459";  // ERROR_NO_UNICODE_TRANSLATION

// Each operation starts from kDocument with the main position on R and the
// child position on C.
struct Operation {
    const char* label;
    // Passes the input as the one argument the label names and fills the others with valid
    // constants, so a refusal can only be due to the input.
    std::function<void(CXmlCursor&, const char*)> call;
};

// Gives each call a new cursor, so that an operation which succeeds cannot affect the next one.
// The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
CXmlCursor positioned() {
    CXmlCursor cursor = loaded(kDocument);
    EXPECT_EQ(run(cursor, "child:C"), "true");
    return cursor;
}

const Operation kNameTakers[] = {
    {"SeekElement", [](CXmlCursor& c, const char* s) { c.SeekElement(s); }},
    {"SeekChildElement", [](CXmlCursor& c, const char* s) { c.SeekChildElement(s); }},
    {"ElementAttribute", [](CXmlCursor& c, const char* s) { c.ElementAttribute(s); }},
};

const Operation kNameCreators[] = {
    {"InsertElementAfter name",
     [](CXmlCursor& c, const char* s) {
         // Moves the main position from R to C, so that the new element goes beside C and not
         // beside the root. The move happens before the refusal, which is why positions are not
         // compared for this group.
         c.DescendIntoChild();
         c.InsertElementAfter(s, "t");
     }},
    {"InsertChildElementAfter name",
     [](CXmlCursor& c, const char* s) { c.InsertChildElementAfter(s, "t"); }},
    {"AssignAttribute name", [](CXmlCursor& c, const char* s) { c.AssignAttribute(s, "v"); }},
    {"AssignChildAttribute name",
     [](CXmlCursor& c, const char* s) { c.AssignChildAttribute(s, "v"); }},
};

const Operation kTextTakers[] = {
    {"InsertElementAfter text",
     [](CXmlCursor& c, const char* s) {
         // Steps down for the same reason as in the name version, so positions are not compared
         // for this group either.
         c.DescendIntoChild();
         c.InsertElementAfter("N", s);
     }},
    {"InsertChildElementAfter text",
     [](CXmlCursor& c, const char* s) { c.InsertChildElementAfter("N", s); }},
    {"AssignAttribute value", [](CXmlCursor& c, const char* s) { c.AssignAttribute("v", s); }},
    {"AssignChildAttribute value",
     [](CXmlCursor& c, const char* s) { c.AssignChildAttribute("v", s); }},
    {"ReplaceChildElementText", [](CXmlCursor& c, const char* s) { c.ReplaceChildElementText(s); }},
};

// In the last three strings the bad bytes start at offsets 8, 16 and 7, so a check that skips
// ASCII eight bytes at a time meets them right after one block, right after two, and inside the
// first. The last literal is split because the hex escape would otherwise swallow the letter a
// that follows it.
const char* const kNotUtf8[] = {
    "\xC3\x28",          // lead byte followed by a non-continuation
    "\xFF",              // never valid
    "ok\xE2\x82",        // cut short at the end
    "\x80start",         // continuation without a lead
    "\xC0\xAF",          // overlong '/'
    "\xED\xA0\x80",      // a UTF-16 surrogate
    "\xF4\x90\x80\x80",  // beyond U+10FFFF
    // After whole words of ASCII, and inside one
    "eight ok\xFF",
    "sixteen bytes ok\xC3\x28",
    "seven o\xFF"
    "and more ASCII",
};

const char* const kNotXmlCharacters[] = {
    "\x01", "a\x08z", "\x0B", "\x0C", "\x1F", "x\x1Fy", "\xEF\xBF\xBE", "\xEF\xBF\xBF",
};

// The last ones are names but not qualified names: read back with
// namespaces they come apart (a start tag no longer matches its end tag).
const char* const kNotXmlNames[] = {"1abc",
                                    "a b",
                                    "",
                                    "a<b",
                                    "-a",
                                    "a>",
                                    "a&b",
                                    "a\"b",
                                    "a=b",
                                    "\x01"
                                    "a",
                                    "a:b:c",
                                    ":a",
                                    "a:",
                                    "a::b",
                                    "xml:a:b",
                                    "a:-b"};

// An operation that raises nothing fails too, since its result is then "none" and not the expected
// code. Pass positionsKept as false for operations that may move before they reach the input under
// test.
void expectRefused(const Operation& operation, const char* input, const std::string& hr,
                   bool positionsKept) {
    CXmlCursor cursor = positioned();
    // Taken after positioning, so the comparison below covers only the operation itself and would
    // show a half-finished insert.
    const std::string before = cursor.DocumentText();
    EXPECT_EQ(raised([&] { operation.call(cursor, input); }), hr)
        << operation.label << " with \"" << input << '"';
    EXPECT_EQ(cursor.DocumentText(), before) << operation.label << " with \"" << input << '"';
    if (positionsKept) {
        EXPECT_EQ(where(cursor), "R/C") << operation.label;
    }
}

TEST(Strings, InputThatIsNotUtf8IsRefusedByTheOperationReceivingIt) {
    for (const char* input : kNotUtf8) {
        // These only look things up, so the positions must also survive the refusal.
        for (const Operation& operation : kNameTakers)
            expectRefused(operation, input, kNoTranslation, true);
        for (const Operation& operation : kNameCreators)
            expectRefused(operation, input, kNoTranslation, false);
        for (const Operation& operation : kTextTakers)
            expectRefused(operation, input, kNoTranslation, false);
    }
}

TEST(Strings, CharactersXmlCannotHoldAreRefusedInTextsAndValues) {
    for (const char* input : kNotXmlCharacters)
        for (const Operation& operation : kTextTakers)
            expectRefused(operation, input, hex(E_INVALIDARG), false);
}

TEST(Strings, InvalidNamesAreRefusedWhenCreating) {
    for (const char* input : kNotXmlNames)
        for (const Operation& operation : kNameCreators)
            expectRefused(operation, input, hex(E_INVALIDARG), false);
}

TEST(Strings, SearchingForAnImpossibleNameIsJustNotFound) {
    // These are valid UTF-8, so the conversion lets them through, and no element or attribute can
    // bear such a name.
    for (const char* input : {"1abc", "a b", "a<b", "\x01", "\xEF\xBF\xBE"}) {
        CXmlCursor cursor = positioned();
        EXPECT_EQ(raised([&] {
                      EXPECT_FALSE(cursor.SeekElement(input));
                      EXPECT_FALSE(cursor.SeekChildElement(input));
                      // An attribute that is not there reads as an empty string, so an impossible
                      // name looks the same as a missing one.
                      EXPECT_EQ(cursor.ElementAttribute(input), "");
                  }),
                  "none")
            << input;
        EXPECT_EQ(where(cursor), "R/C") << input;
    }
}

TEST(Strings, WhitespaceControlsAndValidNamesAreAccepted) {
    // The byte 0x7F is a control character in ASCII, yet XML 1.0 allows it.
    for (const char* text : {"\t", "\n", "\r", "a\tb\nc\rd", "\x7F"}) {
        for (const Operation& operation : kTextTakers) {
            CXmlCursor cursor = positioned();
            EXPECT_EQ(raised([&] { operation.call(cursor, text); }), "none") << operation.label;
        }
    }
    // A single colon with a name on either side is accepted even though the prefix x is declared
    // nowhere.
    for (const char* name : {"a", "_a", "a.b-c_d9", "x:y",
                             "gr\xC3\xB6\xC3\x9F"
                             "e",
                             "\xE6\x97\xA5"}) {
        for (const Operation& operation : kNameCreators) {
            CXmlCursor cursor = positioned();
            EXPECT_EQ(raised([&] { operation.call(cursor, name); }), "none")
                << operation.label << " " << name;
        }
    }
}

TEST(Strings, ReadFromTextWithBytesThatAreNotUtf8LoadsNothing) {
    for (const char* input : kNotUtf8) {
        // The bytes sit in the text of an otherwise well-formed element, so only they can make the
        // load fail. The sequence cut short, E2 82, is now followed by the < of the end tag, which
        // cannot continue it.
        const std::string xml = std::string("<a>") + input + "</a>";
        CXmlCursor cursor = loaded("<old/>");
        // Starts as false so that it stays false when the call raises and never assigns it.
        bool loadedOk = false;
        const std::string result = raised([&] { loadedOk = cursor.ReadFromText(xml.c_str()); });
        EXPECT_FALSE(loadedOk) << xml;
        // Two outcomes are accepted: a plain false, or an error that must then be the conversion
        // one.
        if (result != "none") {
            EXPECT_EQ(result, kNoTranslation) << xml;
        }
    }
}

TEST(Strings, NonAsciiNamesAreWrittenAndFoundAgain) {
    TempDir dir;
    const char* name =
        "gr\xC3\xB6\xC3\x9F"
        "e";
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.InsertElementAfter(name, nullptr));
    ASSERT_TRUE(cursor.InsertChildElementAfter("\xE6\x97\xA5", "day"));
    // Inserting a child leaves the main position on the root, so the attribute goes there and is
    // read back from there below.
    ASSERT_TRUE(cursor.AssignAttribute("m\xC3\xA5l", "1"));
    ASSERT_TRUE(cursor.WriteToFile(dir.file("names.xml").c_str()));

    CXmlCursor reread;
    ASSERT_TRUE(reread.ReadFromFile(dir.file("names.xml").c_str()));
    ASSERT_TRUE(reread.SeekElement(name));
    EXPECT_EQ(reread.ElementName(), name);
    EXPECT_EQ(reread.ElementAttribute("m\xC3\xA5l"), "1");
    ASSERT_TRUE(reread.SeekChildElement("\xE6\x97\xA5"));
    EXPECT_EQ(reread.ChildElementText(), "day");
}

TEST(Strings, UndeclaredPrefixesAreKeptAsWritten) {
    TempDir dir;
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.InsertElementAfter("x:y", nullptr));
    ASSERT_TRUE(cursor.InsertChildElementAfter("x:z", "t"));
    ASSERT_TRUE(cursor.InsertChildElementAfter("plain", nullptr));
    ASSERT_TRUE(cursor.WriteToFile(dir.file("prefixed.xml").c_str()));

    CXmlCursor reread;
    // A parser may load an undeclared prefix and still complain about it, so the capture checks
    // that the load succeeds without printing.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(reread.ReadFromFile(dir.file("prefixed.xml").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A search by the local part alone must fail. It leaves the cursor able to find the full name
    // on the next line.
    EXPECT_FALSE(reread.SeekElement("y"));
    ASSERT_TRUE(reread.SeekElement("x:y"));
    EXPECT_EQ(reread.ElementName(), "x:y");
    ASSERT_TRUE(reread.SeekChildElement("x:z"));
    EXPECT_EQ(reread.ChildElementName(), "x:z");
    EXPECT_EQ(reread.ChildElementText(), "t");
    EXPECT_FALSE(reread.SeekChildElement("z"));
    EXPECT_EQ(treeOf(reread.DocumentText()), "x:y(x:z[t],plain)");

    CXmlCursor fromText = loaded("<x:y><x:z>t</x:z></x:y>");
    ASSERT_TRUE(fromText.SeekElement("x:y"));
    EXPECT_EQ(fromText.ElementName(), "x:y");
}

TEST(Strings, DeclaredPrefixesArePartOfTheName) {
    // The element c belongs to the default namespace but is written without a prefix, so it is
    // found as plain c. Names are matched as written and not by namespace URI.
    CXmlCursor cursor = loaded(R"(<p:a xmlns:p="urn:p" xmlns="urn:d"><p:b>t</p:b><c/></p:a>)");
    EXPECT_FALSE(cursor.SeekElement("a"));
    ASSERT_TRUE(cursor.SeekElement("p:a"));
    EXPECT_EQ(cursor.ElementName(), "p:a");
    EXPECT_FALSE(cursor.SeekChildElement("b"));
    ASSERT_TRUE(cursor.SeekChildElement("p:b"));
    EXPECT_EQ(cursor.ChildElementText(), "t");
    ASSERT_TRUE(cursor.SeekChildElement("c"));
    EXPECT_EQ(cursor.ChildElementName(), "c");
}

}  // namespace
}  // namespace zevxmlul::test
