// Document-level reading and the main position: search, names, attributes,
// texts and inserting at the main level.

#include <gtest/gtest.h>

#include "cursor_support.h"
#include "support/test_files.h"

namespace zevxmlul::test {
namespace {

// The root is the only element at the top level, so the second seek has nowhere to go. A failed
// seek leaves the main position where it was.
TEST(MainLevel, SeekElementSkipsDeclarationCommentAndInstruction) {
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.ReadFromFile(fixture("declaration_comment.xml").c_str()));

    EXPECT_TRUE(cursor.SeekElement(nullptr));
    EXPECT_EQ(cursor.ElementName(), "A");
    EXPECT_FALSE(cursor.SeekElement(nullptr));
    EXPECT_EQ(where(cursor), "A/-");
}

TEST(MainLevel, SeekElementSkipsADocumentTypeDeclaration) {
    CXmlCursor cursor = loaded("<!DOCTYPE R [<!ELEMENT R ANY>]><!--c--><R/>");
    EXPECT_TRUE(cursor.SeekElement(nullptr));
    EXPECT_EQ(cursor.ElementName(), "R");
}

// VERSION comes before DEVICES among the same siblings, so once the main position has moved on to
// DEVICES it can no longer be reached. The descent without a child position enters the first child
// element, which is VERSION.
TEST(MainLevel, SeekElementLooksOnlyForward) {
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.ReadFromFile(fixture("directory.xml").c_str()));
    ASSERT_TRUE(cursor.SeekElement("DIRECTORY"));
    ASSERT_TRUE(cursor.DescendIntoChild());
    ASSERT_EQ(cursor.ElementName(), "VERSION");

    EXPECT_TRUE(cursor.SeekElement("DEVICES"));
    EXPECT_FALSE(cursor.SeekElement("VERSION"));
    EXPECT_EQ(cursor.ElementName(), "DEVICES");
}

TEST(MainLevel, SeekElementStepsThroughMatchesAndStopsAtTheLast) {
    CXmlCursor cursor = loaded(R"(<R><A id="1"/><B/><A id="2"/>text<A id="3"/></R>)");
    ASSERT_TRUE(cursor.DescendIntoChild());
    // where() gives the main and the child position, with the id attribute after a # so that
    // elements of the same name can be told apart.
    ASSERT_EQ(where(cursor), "A#1/-");

    EXPECT_TRUE(cursor.SeekElement("A"));
    EXPECT_EQ(where(cursor), "A#2/-");
    EXPECT_TRUE(cursor.SeekElement("A"));
    EXPECT_EQ(where(cursor), "A#3/-");
    EXPECT_FALSE(cursor.SeekElement("A"));
    // After the last A there is no element of any name left, so the null name fails as well and
    // the position stays.
    EXPECT_FALSE(cursor.SeekElement(nullptr));
    EXPECT_EQ(where(cursor), "A#3/-");
}

TEST(MainLevel, SeekElementComparesWholeNamesWithCase) {
    for (const char* name : {"ab", "Ab", "AB ", " AB", "A", "ABC", "B"}) {
        // A new cursor for each name keeps every search starting from the top; one shared cursor
        // could fail just because an earlier seek had moved it.
        CXmlCursor cursor = loaded("<AB/>");
        EXPECT_FALSE(cursor.SeekElement(name)) << '"' << name << '"';
        EXPECT_EQ(where(cursor), "-/-") << name;
    }
    // The exact name must match on the same document, or the failures above could have another
    // cause than the name.
    CXmlCursor cursor = loaded("<AB/>");
    EXPECT_TRUE(cursor.SeekElement("AB"));
}

TEST(MainLevel, EmptyOrNullNameFindsTheNextElementPastOtherNodes) {
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        CXmlCursor cursor = loaded("<R><A/>text<!--c--><?pi data?><![CDATA[x]]><X/></R>");
        ASSERT_TRUE(cursor.DescendIntoChild());
        EXPECT_TRUE(cursor.SeekElement(name));
        EXPECT_EQ(cursor.ElementName(), "X");
    }
}

// Reading the name without a main position raises E_POINTER, both on a fresh cursor and after
// ClearPositions, instead of returning an empty name.
TEST(MainLevel, ElementNameNeedsAMainPosition) {
    CXmlCursor cursor = loaded("<R/>");
    EXPECT_EQ(raised([&] { cursor.ElementName(); }), hex(E_POINTER));
    ASSERT_TRUE(cursor.SeekElement(nullptr));
    EXPECT_EQ(cursor.ElementName(), "R");
    cursor.ClearPositions();
    EXPECT_EQ(raised([&] { cursor.ElementName(); }), hex(E_POINTER));
}

TEST(MainLevel, ElementAttributeReadsOneAttributeOfTheMainElement) {
    CXmlCursor cursor = loaded(R"(<R a="1" b="two words" empty=""><C a="child"/></R>)");
    EXPECT_EQ(raised([&] { cursor.ElementAttribute("a"); }), hex(E_POINTER));

    ASSERT_TRUE(cursor.SeekElement("R"));
    EXPECT_EQ(cursor.ElementAttribute("a"), "1");
    EXPECT_EQ(cursor.ElementAttribute("b"), "two words");
    EXPECT_EQ(cursor.ElementAttribute("empty"), "");
    // A missing attribute gives "" without raising, so callers cannot tell it from an empty one.
    // The inner check compares the value while raised() reports "none" for no error.
    EXPECT_EQ(raised([&] { EXPECT_EQ(cursor.ElementAttribute("missing"), ""); }), "none");
    EXPECT_EQ(cursor.ElementAttribute("A"), "");
    EXPECT_EQ(where(cursor), "R/-");
}

TEST(MainLevel, ElementAttributeNamesIncludeTheirPrefix) {
    CXmlCursor cursor = loaded(R"(<R xmlns:p="urn:p" p:k="1" k="plain" xml:lang="de"/>)");
    ASSERT_TRUE(cursor.SeekElement("R"));
    EXPECT_EQ(cursor.ElementAttribute("p:k"), "1");
    EXPECT_EQ(cursor.ElementAttribute("k"), "plain");
    EXPECT_EQ(cursor.ElementAttribute("xml:lang"), "de");
    // The prefix is part of the name: "lang" does not find xml:lang, just as "k" above finds the
    // plain attribute and not p:k.
    EXPECT_EQ(cursor.ElementAttribute("lang"), "");
}

TEST(MainLevel, ElementAttributeOfTheDocumentNodeRaises) {
    CXmlCursor cursor = loaded(R"(<R a="1"/>)");
    ASSERT_TRUE(cursor.SeekElement("R"));
    // Going up from the root succeeds and puts the main position on the document node. That node
    // has no attributes, and asking for one raises the same error as having no position.
    ASSERT_TRUE(cursor.AscendToParent());
    EXPECT_EQ(raised([&] { cursor.ElementAttribute("a"); }), hex(E_POINTER));
}

TEST(MainLevel, ElementTextJoinsAllDescendantText) {
    struct Case {
        const char* xml;
        const char* text;
    };
    // Comments, instructions and attribute values add nothing, while CDATA counts as ordinary
    // text. References are resolved first: &#65; is A in decimal and &#x42; is B in hexadecimal.
    const Case cases[] = {
        {"<R/>", ""},
        {"<R></R>", ""},
        {"<R>x</R>", "x"},
        {"<R>x<C>y</C>z</R>", "xyz"},
        {"<R><C><D>deep</D></C></R>", "deep"},
        {"<R>a<!--not text-->b<?pi not text?>c</R>", "abc"},
        {"<R><![CDATA[<x> & y]]></R>", "<x> & y"},
        {"<R>&amp;&lt;&gt;&quot;&apos;&#65;&#x42;</R>", "&<>\"'AB"},
        {R"(<R a="attribute values are not text"/>)", ""},
    };
    for (const Case& c : cases) {
        CXmlCursor cursor = loaded(c.xml);
        // Unlike ElementName and ElementAttribute, reading the text without a main position gives
        // an empty string and does not raise.
        EXPECT_EQ(cursor.ElementText(), "") << "no main position: " << c.xml;
        ASSERT_TRUE(cursor.SeekElement("R"));
        EXPECT_EQ(cursor.ElementText(), c.text) << c.xml;
    }
}

TEST(MainLevel, InsertElementAfterCreatesTheRootOfAnEmptyDocument) {
    TempDir dir;
    CXmlCursor cursor;

    // No main position is needed while the document is empty: the new element becomes the root and
    // the main position. The null text leaves it without content.
    ASSERT_TRUE(cursor.InsertElementAfter("DEVICES", nullptr));
    EXPECT_EQ(where(cursor), "DEVICES/-");
    EXPECT_EQ(cursor.ElementText(), "");
    EXPECT_EQ(treeOf(cursor.DocumentText()), "DEVICES");

    ASSERT_TRUE(cursor.WriteToFile(dir.file("d.xml").c_str()));
    EXPECT_EQ(where(cursor), "DEVICES/-");
    EXPECT_EQ(treeOf(readFile(dir.file("d.xml"))), "DEVICES");
}

TEST(MainLevel, InsertElementAfterLandsDirectlyAfterTheMainNode) {
    struct Case {
        const char* xml;
        const char* steps;
        const char* tree;
        const char* where = "B/-";
    };
    // The new element goes right after the main node and becomes the main position itself, so
    // "insert:P insert:Q" after A gives A, P, Q. "Directly after" counts all nodes: in front of
    // "tail" or a comment the new element still comes first. After "seek:Z delete" the main
    // position falls back to the text "tail", and B lands behind it.
    const Case cases[] = {
        {"<R><A/><M/><Z/></R>", "seek down seek:M insert:B=t", "R(A,M,B[t],Z)"},
        {"<R><A/><M/><Z/></R>", "seek down seek:Z insert:B=t", "R(A,M,Z,B[t])"},
        {"<R><A/><M/><Z/></R>", "seek down insert:P insert:Q", "R(A,P,Q,M,Z)", "Q/-"},
        {"<R><A/><M/><Z/></R>", "seek down insert:B=", "R(A,B,M,Z)"},
        {"<R><A/><!--c--><Z/></R>", "seek down insert:B", "R(A,B,<!--c-->,Z)"},
        {"<R><A/>tail<Z/></R>", "seek down insert:B=t", "R(A,B[t],\"tail\",Z)"},
        // After a deletion the main position may be a text node.
        {"<R><A/>tail<Z/></R>", "seek down seek:Z delete insert:B=t", "R(A,\"tail\",B[t])"},
        {"<R><A><A1/></A><Z/></R>", "seek down down insert:B", "R(A(A1,B),Z)"},
        {"<R><A/><Z/></R>", "seek down child insert:B", "R(A,B,Z)"},
    };
    for (const Case& c : cases) {
        // Each row loads its own document because the steps change it.
        CXmlCursor cursor = loaded(c.xml);
        EXPECT_EQ(run(cursor, c.steps), "true") << c.steps;
        EXPECT_EQ(treeOf(cursor.DocumentText()), c.tree) << c.xml << " " << c.steps;
        EXPECT_EQ(where(cursor), c.where) << c.steps;
    }
}

TEST(MainLevel, InsertElementAfterClearsTheChildPosition) {
    CXmlCursor cursor = loaded("<R><A><A1/></A></R>");
    ASSERT_EQ(run(cursor, "seek down child:A1"), "true");
    ASSERT_EQ(where(cursor), "A/A1");

    // The child position belonged to A, and the main position is now on B, so keeping A1 would
    // pair it with the wrong parent.
    ASSERT_TRUE(cursor.InsertElementAfter("B", "t"));
    EXPECT_EQ(where(cursor), "B/-");
    EXPECT_EQ(cursor.ElementText(), "t");
}

TEST(MainLevel, ClearPositionsMakesTheSearchStartAtTheTopLevel) {
    CXmlCursor cursor = loaded("<R><A><A1/></A></R>");
    ASSERT_EQ(run(cursor, "seek down child:A1"), "true");

    cursor.ClearPositions();
    EXPECT_EQ(where(cursor), "-/-");
    // With the main position gone the seek starts at the top level again and finds R, which lies
    // above the A that was current before.
    EXPECT_TRUE(cursor.SeekElement(nullptr));
    EXPECT_EQ(cursor.ElementName(), "R");
}

TEST(MainLevel, DocumentTextLeavesPositionsAndLoadsBack) {
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.ReadFromFile(fixture("directory.xml").c_str()));
    ASSERT_EQ(run(cursor, "seek child:DEVICES"), "true");

    const std::string text = cursor.DocumentText();
    EXPECT_EQ(where(cursor), "DIRECTORY/DEVICES");

    CXmlCursor copy;
    ASSERT_TRUE(copy.ReadFromText(text.c_str())) << copy.ErrorText();
    // Equal walks alone would also pass if both cursors lost the same content, so the next check
    // compares one of them with the full expected tree.
    EXPECT_EQ(walkTree(copy), walkTree(cursor));
    EXPECT_EQ(walkTree(copy),
              "DIRECTORY(VERSION[1.2],DEVICES("
              "DEVICE(DEVICEID[7],NAME[Printer],TYPE[PRN]),"
              "DEVICE(DEVICEID[9],NAME[Scanner],TYPE[SCN])))");
}

}  // namespace
}  // namespace zevxmlul::test
