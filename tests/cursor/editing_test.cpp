// Changing the document below the top level, deleting, and keeping a single
// top-level element.

#include <gtest/gtest.h>

#include <string>

#include "cursor_support.h"
#include "support/test_files.h"

namespace zevxmlul::test {
namespace {

// One row: steps in the notation of run(), the result of the last step, then the document in
// treeOf() form and the positions in where() form. The tree is compared even when a step raised,
// so a refused edit has to state the unchanged document.
struct EditCase {
    const char* xml;
    const char* steps;
    const char* result;
    const char* tree;
    const char* where;  // nullptr: not checked
};

// The document is serialized by the cursor and parsed again by treeOf, so a row also fails when
// the edit leaves text that is not well-formed.
void expectEdit(const EditCase& c) {
    CXmlCursor cursor = loaded(c.xml);
    EXPECT_EQ(run(cursor, c.steps), c.result) << c.xml << " / " << c.steps;
    EXPECT_EQ(treeOf(cursor.DocumentText()), c.tree) << c.xml << " / " << c.steps;
    // The guard is needed because a std::string must not be compared with a null pointer.
    if (c.where) {
        EXPECT_EQ(where(cursor), c.where) << c.xml << " / " << c.steps;
    }
}

// A successful insert moves the child position to the new element. That is why P, Q and R end up
// in this order in the first row: P is appended, Q goes after P and R after Q. A child step
// without a seek before it also sets the main position, hence R/P. Null and empty text give the
// same tree, since neither leaves a text node after parsing again.
TEST(Editing, InsertChildElementAfterPlacesEachElementAfterTheChildPosition) {
    const EditCase cases[] = {
        // No child position: appended, each after the one before.
        {"<R><X/><Y/></R>", "seek insertchild:P insertchild:Q insertchild:R", "true",
         "R(X,Y,P,Q,R)", "R/R"},
        {"<R><X/><Y/></R>", "child:X insertchild:P", "true", "R(X,P,Y)", "R/P"},
        {"<R><X/><Y/></R>", "child:Y insertchild:P", "true", "R(X,Y,P)", "R/P"},
        // Directly after the child, before whatever node follows it.
        {"<R><X/><!--c--><Y/></R>", "child:X insertchild:P=t", "true", "R(X,P[t],<!--c-->,Y)",
         "R/P"},
        {"<R><X/>tail</R>", "child:X insertchild:P=t", "true", "R(X,P[t],\"tail\")", "R/P"},
        {"<R>text</R>", "seek insertchild:P=t", "true", "R(\"text\",P[t])", "R/P"},
        {"<R/>", "seek insertchild:P", "true", "R(P)", "R/P"},
        {"<R/>", "seek insertchild:P=", "true", "R(P)", "R/P"},
        {"<R><A><A1/></A></R>", "seek down insertchild:P=t", "true", "R(A(A1,P[t]))", "A/P"},
        // No main position: nothing happens.
        {"<R><X/></R>", "insertchild:P=t", "false", "R(X)", "-/-"},
    };
    for (const EditCase& c : cases) expectEdit(c);
}

// Three outcomes are told apart: true when the attribute is written, false when the main or child
// position is not set, and E_POINTER when the main position is the document node, reached with
// "seek up". An empty value keeps the attribute, shown as R{v=}.
TEST(Editing, AssignAttributeSetsOrReplacesOneAttribute) {
    const EditCase cases[] = {
        {"<R/>", "seek attr:v=1 attr:v=2", "true", "R{v=2}", "R/-"},
        {R"(<R v="old" w="keep"/>)", "seek attr:v=new", "true", "R{v=new,w=keep}", "R/-"},
        {"<R/>", "seek attr:v=", "true", "R{v=}", "R/-"},
        {"<R><C/></R>", "child:C attr:v=1", "true", "R{v=1}(C)", "R/C"},
        {"<R><C/></R>", "child:C childattr:v=1 childattr:v=2", "true", "R(C{v=2})", "R/C"},
        {R"(<R><C v="old"/></R>)", "child:C childattr:v=new", "true", "R(C{v=new})", "R/C"},
        {"<R><C/></R>", "seek childattr:v=1", "false", "R(C)", "R/-"},
        {"<R/>", "attr:v=1", "false", "R", "-/-"},
        {"<R/>", "childattr:v=1", "false", "R", "-/-"},
        {"<R/>", "seek up attr:v=1", kRaisesPointer, "R", nullptr},
    };
    for (const EditCase& c : cases) expectEdit(c);
}

TEST(Editing, AssignAttributeNeverDuplicatesTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"<R/>", "v"},
        {R"(<R v="0"/>)", "v"},
        {R"(<R xmlns:p="urn:p" p:v="0"/>)", "p:v"},
        {R"(<R xml:lang="en"/>)", "xml:lang"},
    };
    // The name is assigned twice, so that the second call meets an attribute the cursor wrote
    // itself as well as those that came from loading.
    for (const auto& [xml, name] : cases) {
        CXmlCursor cursor = loaded(xml);
        ASSERT_TRUE(cursor.SeekElement("R"));
        ASSERT_TRUE(cursor.AssignAttribute(name, "1"));
        ASSERT_TRUE(cursor.AssignAttribute(name, "2"));
        const std::string text = cursor.DocumentText();
        const std::string written = std::string(name) + "=";
        // Looks for a second occurrence behind the first. If the name were missing, npos + 1 would
        // wrap to 0 and this check would pass, so the next one is needed to show that the
        // attribute exists.
        EXPECT_EQ(text.find(written, text.find(written) + 1), std::string::npos) << text;
        EXPECT_EQ(cursor.ElementAttribute(name), "2") << xml;

        // A start tag with a repeated attribute is not well-formed, so loading the text again
        // would fail on a duplicate that the string search missed.
        CXmlCursor again;
        ASSERT_TRUE(again.ReadFromText(text.c_str())) << text << again.ErrorText();
        ASSERT_TRUE(again.SeekElement("R"));
        EXPECT_EQ(again.ElementAttribute(name), "2") << xml;
    }
}

// The first child of C decides: text or CDATA is replaced by plain text, an empty C gets a new
// text, and an element, comment or instruction in front gives false and changes nothing. The
// argument is taken literally: the characters &amp; are escaped on writing and come back as the
// same five characters. Without a child position this step raises, where childattr returns false.
TEST(Editing, ReplaceChildElementTextReplacesOnlyALeadingTextOrCdata) {
    const EditCase cases[] = {
        {"<R><C>old</C></R>", "child:C text:new", "true", "R(C[new])", "R/C"},
        {"<R><C/></R>", "child:C text:new", "true", "R(C[new])", "R/C"},
        {"<R><C><![CDATA[a<b]]></C></R>", "child:C text:new", "true", "R(C[new])", "R/C"},
        {"<R><C>a<D/>b</C></R>", "child:C text:new", "true", "R(C(\"new\",D,\"b\"))", "R/C"},
        {"<R><C><D/>b</C></R>", "child:C text:new", "false", "R(C(D,\"b\"))", "R/C"},
        {"<R><C><!--k-->b</C></R>", "child:C text:new", "false", "R(C(<!--k-->,\"b\"))", "R/C"},
        {"<R><C><?p d?>b</C></R>", "child:C text:new", "false", "R(C(<?p d?>,\"b\"))", "R/C"},
        {"<R><C>old</C></R>", "child:C text:a&b<c>&amp;", "true", "R(C[a&b<c>&amp;])", "R/C"},
        {"<R><C>old</C></R>", "seek text:new", kRaisesPointer, "R(C[old])", "R/-"},
    };
    for (const EditCase& c : cases) expectEdit(c);
}

// Texts of up to 15 bytes are kept inside their nodes when loaded, longer
// ones apart: each kind is replaced by the other, beside one that stays.
TEST(Editing, ShortAndLongLoadedTextsAndValuesAreReplacedWhole) {
    // The long text has 31 bytes and the long value 27, against 15 or fewer for the short ones.
    // The neighbours D and w must come back unchanged, and the last row removes an element
    // together with its short text.
    const EditCase cases[] = {
        {"<R><C>123456789012345</C><D>k</D></R>", "child:C text:a-text-much-longer-than-sixteen",
         "true", "R(C[a-text-much-longer-than-sixteen],D[k])", "R/C"},
        {"<R><C>a-text-much-longer-than-sixteen</C><D>k</D></R>", "child:C text:s", "true",
         "R(C[s],D[k])", "R/C"},
        {R"(<R><C v="12345" w="x"/></R>)", "child:C childattr:v=a-value-longer-than-sixteen",
         "true", "R(C{v=a-value-longer-than-sixteen,w=x})", "R/C"},
        {R"(<R><C v="a-value-longer-than-sixteen"/></R>)", "child:C childattr:v=1", "true",
         "R(C{v=1})", "R/C"},
        {"<R><C>123456789012345</C><D/></R>", "seek down delete", "true", "R(D)", nullptr},
    };
    for (const EditCase& c : cases) expectEdit(c);
}

// With no previous sibling the main position is cleared, so a following seek starts again at the
// top level: deleting A and seeking gives R, not B. Otherwise the seek goes on from the previous
// node, which may be a comment, and passes over text to the next element. Deleting A also drops
// the child position on A2.
TEST(Editing, DeleteElementMovesTheMainPositionToThePreviousNode) {
    const EditCase cases[] = {
        {R"(<R><A/><B/><C/></R>)", "seek down delete", "true", "R(B,C)", "-/-"},
        {R"(<R><A/><B/><C/></R>)", "seek down seek:C delete", "true", "R(A,B)", "B/-"},
        {R"(<R><A/><B/><C/></R>)", "seek down seek:B delete", "true", "R(A,C)", "A/-"},
        {R"(<R><A><A1/><A2/></A></R>)", "seek down child:A2 delete", "true", "R", "-/-"},
        {R"(<R><A/><B/></R>)", "seek up delete", "false", "R(A,B)", nullptr},
        {R"(<R><A/><B/></R>)", "delete", "false", "R(A,B)", "-/-"},
        // Search goes on among the same siblings, or at the top level.
        {R"(<R><A/><B/><C/></R>)", "seek down seek:B delete seek", "true", "R(A,C)", "C/-"},
        {R"(<R><A/><!--c--><B/>t<C/></R>)", "seek down seek:B delete seek", "true",
         "R(A,<!--c-->,\"t\",C)", "C/-"},
        {R"(<R><A/><B/></R>)", "seek down delete seek", "true", "R(B)", "R/-"},
    };
    for (const EditCase& c : cases) expectEdit(c);
}

TEST(Editing, DeletingTheRootAllowsANewRoot) {
    CXmlCursor cursor = loaded("<!--keep--><R><A/></R>");
    ASSERT_TRUE(cursor.SeekElement("R"));
    ASSERT_TRUE(cursor.DeleteElement());
    // The comment is still there, but a seek finds elements only.
    EXPECT_FALSE(cursor.SeekElement(nullptr));

    // With no top-level element left the insert is accepted, and the new root lands behind the
    // comment that was kept.
    ASSERT_TRUE(cursor.InsertElementAfter("N", "fresh"));
    EXPECT_EQ(treeOf(cursor.DocumentText()), "<!--keep-->,N[fresh]");
}

TEST(Editing, ASecondTopLevelElementIsRefusedAndChangesNothing) {
    struct Case {
        const char* xml;
        const char* steps;
    };
    const Case cases[] = {
        {"<R><A/></R>", "seek insert:X"},                       // after the root
        {"<R><A/></R>", "insert:X=t"},                          // no main position
        {"<!--c--><R><A/></R>", "clear insert:X"},              // with a leading comment
        {"<R><A/></R>", "seek up insert:X"},                    // from the document node
        {"<R><A/></R>", "seek up insertchild:X"},               // child level, document node
        {"<R><A/></R>", "seek up clearchild insertchild:X=t"},  // appended to the document
    };
    TempDir dir;
    for (const Case& c : cases) {
        CXmlCursor cursor = loaded(c.xml);
        const std::string before = cursor.DocumentText();

        const std::string result = run(cursor, c.steps);
        // rfind with position 0 matches at the start alone, so this accepts any failure HRESULT;
        // ARefusedInsertLeavesThePositionsWhereTheyWere checks the exact codes.
        EXPECT_EQ(result.rfind("0x8", 0), 0u) << c.xml << " / " << c.steps << " gave " << result;
        EXPECT_EQ(cursor.DocumentText(), before) << c.steps;

        // The refused insert must also leave a document that can be written and loaded. Each case
        // overwrites the same file.
        ASSERT_TRUE(cursor.WriteToFile(dir.file("one-root.xml").c_str()));
        CXmlCursor reread;
        EXPECT_TRUE(reread.ReadFromFile(dir.file("one-root.xml").c_str())) << c.steps;
    }
}

// The codes are E_INVALIDARG for a name that starts with a digit and E_FAIL for a second root. In
// the last row "seek up" has left the main position on the document node and the child position on
// R, and both must survive the refusal.
TEST(Editing, ARefusedInsertLeavesThePositionsWhereTheyWere) {
    const EditCase cases[] = {
        // A name XML refuses.
        {"<R><A/><B/></R>", "seek down insert:1x", "0x80070057", "R(A,B)", "A/-"},
        {"<R><A/><B/></R>", "child:A insertchild:1x", "0x80070057", "R(A,B)", "R/A"},
        // A second top-level element.
        {"<R><A/></R>", "seek insert:X", "0x80004005", "R(A)", "R/-"},
        {"<R><A/></R>", "seek up insertchild:X", "0x80004005", "R(A)", "#document/R"},
    };
    for (const EditCase& c : cases) expectEdit(c);
}

TEST(Editing, ASecondRootOnAFreshDocumentIsRefused) {
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.InsertElementAfter("A", nullptr));
    const std::string before = cursor.DocumentText();
    // raised() gives "none" when nothing was raised, so any HRESULT passes here.
    EXPECT_NE(raised([&] { cursor.InsertElementAfter("B", nullptr); }), "none");
    EXPECT_EQ(cursor.DocumentText(), before);
    EXPECT_EQ(treeOf(cursor.DocumentText()), "A");
}

TEST(Editing, NestingStopsWhereTheDocumentWouldNoLongerLoad) {
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.InsertElementAfter("d", nullptr));
    int depth = 1;
    std::string refusal = "none";
    // The bound of 1000 ends the loop if no insert is ever refused.
    while (refusal == "none" && depth < 1000) {
        refusal = raised([&] { cursor.InsertChildElementAfter("d", nullptr); });
        if (refusal == "none") {
            // The child position is on the element just inserted, so this goes one level down and
            // depth equals the number of nested elements.
            ASSERT_TRUE(cursor.DescendIntoChild());
            ++depth;
        }
    }
    EXPECT_EQ(refusal, hex(E_FAIL));
    // Starting from 1 for the root, 255 inserts succeed and the one that would make level 257 is
    // refused.
    EXPECT_EQ(depth, 256);

    TempDir dir;
    ASSERT_TRUE(cursor.WriteToFile(dir.file("deep.xml").c_str()));
    CXmlCursor reread;
    // Shows that the limit is not too high: a document at the full depth still loads.
    EXPECT_TRUE(reread.ReadFromFile(dir.file("deep.xml").c_str()));
}

}  // namespace
}  // namespace zevxmlul::test
