// The child position: searching among the children of the main element and
// moving one level down or up.

#include <gtest/gtest.h>

#include "cursor_support.h"

namespace zevxmlul::test {
namespace {

// Each search goes on from the child after the current one, so repeated calls walk the matches. A
// failed search leaves the position on the last match, which is why starting over needs an
// explicit clear. In the position strings the main element stands before the slash and the child
// after it, "#" introduces an id, and "-" means no position.
TEST(ChildLevel, SeekChildElementStepsThroughMatchingChildrenAndRestartsAfterClear) {
    CXmlCursor cursor = loaded(R"(<R><A id="1"/><B/><A id="2"/></R>)");
    ASSERT_TRUE(cursor.SeekElement("R"));

    EXPECT_TRUE(cursor.SeekChildElement("A"));
    EXPECT_EQ(where(cursor), "R/A#1");
    EXPECT_TRUE(cursor.SeekChildElement("A"));
    EXPECT_EQ(where(cursor), "R/A#2");
    EXPECT_FALSE(cursor.SeekChildElement("A"));
    EXPECT_EQ(where(cursor), "R/A#2");

    cursor.ClearChildPosition();
    EXPECT_EQ(where(cursor), "R/-");
    EXPECT_TRUE(cursor.SeekChildElement("A"));
    EXPECT_EQ(where(cursor), "R/A#1");
}

TEST(ChildLevel, SeekChildElementConsidersElementsOnly) {
    CXmlCursor cursor = loaded("<R>lead<!--c--><?pi d?><![CDATA[x]]><A/>mid<!--d--><B/></R>");
    ASSERT_TRUE(cursor.SeekElement("R"));

    // A null name and an empty one both match any element, and text, comments, processing
    // instructions and CDATA sections are stepped over.
    EXPECT_TRUE(cursor.SeekChildElement(nullptr));
    EXPECT_EQ(cursor.ChildElementName(), "A");
    EXPECT_TRUE(cursor.SeekChildElement(""));
    EXPECT_EQ(cursor.ChildElementName(), "B");
    EXPECT_FALSE(cursor.SeekChildElement(nullptr));
    EXPECT_EQ(where(cursor), "R/B");
}

// Without a main position the search takes the root as the main element. That holds even when no
// child matches: the second cursor ends on R with no child position.
TEST(ChildLevel, SeekChildElementWithoutMainPositionLooksUnderTheRoot) {
    CXmlCursor cursor = loaded("<R><N/></R>");
    EXPECT_TRUE(cursor.SeekChildElement("N"));
    EXPECT_EQ(where(cursor), "R/N");

    CXmlCursor missing = loaded("<R><N/></R>");
    EXPECT_FALSE(missing.SeekChildElement("X"));
    EXPECT_EQ(where(missing), "R/-");
}

// With no root to fall back on, the search returns false instead of raising and sets neither
// position.
TEST(ChildLevel, SeekChildElementOnADocumentWithoutElementsFails) {
    CXmlCursor cursor;
    EXPECT_FALSE(cursor.SeekChildElement("N"));
    EXPECT_FALSE(cursor.SeekChildElement(nullptr));
    EXPECT_EQ(where(cursor), "-/-");
}

TEST(ChildLevel, DescendIntoChildWithoutChildElementsStaysPut) {
    for (const char* xml :
         {"<R><C/></R>", "<R><C>text only</C></R>", "<R><C><!--c--><?p?></C></R>"}) {
        // The steps put the main position on C with no child position, so each document tests a
        // different kind of content without elements below it.
        CXmlCursor cursor = loaded(xml);
        ASSERT_EQ(run(cursor, "seek down"), "true");
        EXPECT_FALSE(cursor.DescendIntoChild()) << xml;
        EXPECT_EQ(where(cursor), "C/-") << xml;
    }
}

TEST(ChildLevel, DescendIntoChildLandsOnTheChildPositionOrTheFirstChildElement) {
    CXmlCursor cursor = loaded("<R>t<A/><B/><C/></R>");
    // A new cursor has neither position, so the descent starts from the root and skips the leading
    // text to land on A.
    EXPECT_TRUE(cursor.DescendIntoChild());
    EXPECT_EQ(where(cursor), "A/-");

    CXmlCursor positioned = loaded("<R>t<A/><B/><C/></R>");
    ASSERT_TRUE(positioned.SeekChildElement("B"));
    EXPECT_TRUE(positioned.DescendIntoChild());
    EXPECT_EQ(where(positioned), "B/-");
    // The level below is walked forward from where the descent landed.
    EXPECT_TRUE(positioned.SeekElement(nullptr));
    EXPECT_EQ(positioned.ElementName(), "C");
    EXPECT_FALSE(positioned.SeekElement("A"));
}

TEST(ChildLevel, AscendToParentReturnsWithTheChildPositionOnTheElementLeft) {
    CXmlCursor cursor = loaded("<R><A><A1/></A><B/><C/></R>");
    ASSERT_EQ(run(cursor, "seek child:B down"), "true");

    // The child position is left on B, not cleared, so the next child search continues with C. A
    // caller who wants all children again must clear it first.
    EXPECT_TRUE(cursor.AscendToParent());
    EXPECT_EQ(where(cursor), "R/B");
    EXPECT_TRUE(cursor.SeekChildElement(nullptr));
    EXPECT_EQ(cursor.ChildElementName(), "C");
}

TEST(ChildLevel, AscendToParentFromTheRootReachesTheDocumentNode) {
    CXmlCursor cursor = loaded("<!--c--><R><A/></R>");
    ASSERT_TRUE(cursor.SeekElement("R"));

    // The document node counts as a level above the root, with the root as its child position.
    EXPECT_TRUE(cursor.AscendToParent());
    EXPECT_EQ(cursor.ChildElementName(), "R");

    // The document node has no parent and no siblings, so these moves return false and leave the
    // child position on R, from which the descent below gets back to the root.
    EXPECT_FALSE(cursor.AscendToParent());
    EXPECT_EQ(cursor.ChildElementName(), "R");
    EXPECT_FALSE(cursor.SeekElement(nullptr));
    EXPECT_EQ(cursor.ChildElementName(), "R");
    EXPECT_FALSE(cursor.SeekChildElement(nullptr));  // nothing after the root

    EXPECT_TRUE(cursor.DescendIntoChild());
    EXPECT_EQ(where(cursor), "R/-");
}

// Moving up or asking for a name without the position it needs raises E_POINTER, while asking for
// the child's text gives an empty string. Setting the main position alone does not change this for
// the child calls.
TEST(ChildLevel, MissingPositionsRaiseOnlyWhereANodeIsNeeded) {
    CXmlCursor cursor = loaded("<R><C>42</C></R>");
    EXPECT_EQ(raised([&] { cursor.AscendToParent(); }), hex(E_POINTER));
    EXPECT_EQ(raised([&] { cursor.ChildElementName(); }), hex(E_POINTER));
    EXPECT_EQ(raised([&] { EXPECT_EQ(cursor.ChildElementText(), ""); }), "none");

    ASSERT_TRUE(cursor.SeekElement("R"));
    EXPECT_EQ(raised([&] { cursor.ChildElementName(); }), hex(E_POINTER));
    EXPECT_EQ(raised([&] { EXPECT_EQ(cursor.ChildElementText(), ""); }), "none");
}

TEST(ChildLevel, ChildElementTextJoinsTheChildsText) {
    CXmlCursor cursor = loaded("<R><N>42</N><E/><M>a<D>b</D>c<!--x--></M></R>");
    ASSERT_TRUE(cursor.SeekChildElement("N"));
    EXPECT_EQ(cursor.ChildElementText(), "42");
    ASSERT_TRUE(cursor.SeekChildElement("E"));
    EXPECT_EQ(cursor.ChildElementText(), "");
    // The text of nested elements is included in document order and the comment is left out: "a",
    // "b" and "c" give "abc". Reading it does not move the cursor.
    ASSERT_TRUE(cursor.SeekChildElement("M"));
    EXPECT_EQ(cursor.ChildElementText(), "abc");
    EXPECT_EQ(cursor.ChildElementName(), "M");
    EXPECT_EQ(where(cursor), "R/M");
}

// The walks the document families are built from.
TEST(ChildLevel, FamilyWalksOverADirectory) {
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.ReadFromFile(fixture("directory.xml").c_str()));
    ASSERT_TRUE(cursor.SeekElement("DIRECTORY"));
    ASSERT_TRUE(cursor.SeekChildElement("DEVICES"));
    // The first descent goes to the child position, DEVICES. That leaves no child position, so the
    // second lands on the first DEVICE.
    ASSERT_TRUE(cursor.DescendIntoChild());
    ASSERT_TRUE(cursor.DescendIntoChild());

    // The same child of each of a run of siblings.
    std::string ids;
    ASSERT_EQ(cursor.ElementName(), "DEVICE");
    // The descent already stands on a DEVICE, so the body must run before the first seek, or that
    // device would be skipped. Moving to the next sibling also starts its child search afresh, so
    // DEVICEID is found again under each.
    do {
        ASSERT_TRUE(cursor.SeekChildElement("DEVICEID"));
        ids += cursor.ChildElementText() + ";";
    } while (cursor.SeekElement("DEVICE"));
    EXPECT_EQ(ids, "7;9;");

    // All children of one name, then the device lookup by identifier.
    ASSERT_TRUE(cursor.AscendToParent());
    ASSERT_EQ(where(cursor), "DEVICES/DEVICE");
    // Going up left the child position on the last DEVICE, and a count started from there would
    // find none.
    cursor.ClearChildPosition();
    int devices = 0;
    while (cursor.SeekChildElement("DEVICE")) ++devices;
    EXPECT_EQ(devices, 2);

    // The count ended on the last DEVICE. Clearing makes the descent land on the first one again.
    cursor.ClearChildPosition();
    ASSERT_TRUE(cursor.DescendIntoChild());
    bool found = false;
    // The loop tests the result before it seeks, so on a match the cursor stays on that device and
    // the attribute and name below are read from it.
    do {
        ASSERT_TRUE(cursor.SeekChildElement("DEVICEID"));
        found = cursor.ChildElementText() == "9";
    } while (!found && cursor.SeekElement("DEVICE"));
    ASSERT_TRUE(found);
    EXPECT_EQ(cursor.ElementAttribute("kind"), "scanner");
    // This search continues after DEVICEID, so it relies on NAME following DEVICEID in the
    // fixture.
    ASSERT_TRUE(cursor.SeekChildElement("NAME"));
    EXPECT_EQ(cursor.ChildElementText(), "Scanner");
}

}  // namespace
}  // namespace zevxmlul::test
