// Listing what the main element holds: its attribute names and every node
// directly inside it.

#include <gtest/gtest.h>

#include "cursor_support.h"

namespace zevxmlul::test {
namespace {

// Turns the lists of attribute names and child nodes into short strings, so that order, kind, name
// and value are compared in one step. The tests place the main position first, on the root, on a
// nested element or on the document node, because the listing describes whatever that position
// holds. Listing must leave the positions alone, and it raises when there is no main position.
std::string joined(const CStringList& names) {
    std::string text;
    for (const CString& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
}

const char* kindName(XmlNodeKind kind) {
    switch (kind) {
    case XmlNodeKind::Element: return "element";
    case XmlNodeKind::Text: return "text";
    case XmlNodeKind::CData: return "cdata";
    case XmlNodeKind::Comment: return "comment";
    case XmlNodeKind::ProcessingInstruction: return "pi";
    case XmlNodeKind::EntityReference: return "entity";
    case XmlNodeKind::Other: return "other";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new kind is left out.
    return "?";
}

// "kind:name=value" per node, comma-separated.
std::string described(const std::vector<XmlChildNode>& nodes) {
    // Nodes without a name or value still keep both separators: text reads "text:=between" and an
    // element "element:A=".
    std::string text;
    for (const XmlChildNode& node : nodes)
        text += (text.empty() ? "" : ",") + std::string(kindName(node.kind)) + ":" + node.name +
                "=" + node.value;
    return text;
}

struct EnumerationCase {
    const char* xml;
    const char* attributes;  // of the root
    const char* children;    // of the root
};

// Namespace declarations are not listed among the attributes, and indentation between elements is
// not listed among the nodes. An element's value stays empty even when it holds text, as B does
// with "x". An expanded entity merges with its neighbours, so "a&e;b" is the single text
// "aexpandedb", while CDATA remains a node of its own.
TEST(Enumeration, AttributeNamesAndChildNodesInDocumentOrder) {
    const std::vector<EnumerationCase> cases = {
        {"<R/>", "", ""},
        {R"(<R z="1" a="2" m=""/>)", "z,a,m", ""},
        {R"(<R xmlns:p="urn:p" p:k="1" xmlns="urn:d" k="2"/>)", "p:k,k", ""},
        {"<R>text</R>", "", "text:=text"},
        {"<R>\n  <A/>\n  <B>x</B>\n</R>", "", "element:A=,element:B="},
        {"<R>before<A/>between<!--note--><?target data here?><![CDATA[<raw>]]>after</R>", "",
         "text:=before,element:A=,text:=between,comment:=note,pi:target=data "
         "here,cdata:=<raw>,text:=after"},
        {R"(<!DOCTYPE R [<!ENTITY e "expanded">]><R>a&e;b</R>)", "", "text:=aexpandedb"},
        {"<R><p:A xmlns:p=\"urn:p\"/></R>", "", "element:p:A="},
    };
    for (const EnumerationCase& entry : cases) {
        CXmlCursor cursor = loaded(entry.xml);
        ASSERT_TRUE(cursor.SeekElement(nullptr)) << entry.xml;
        EXPECT_EQ(joined(cursor.ElementAttributeNames()), entry.attributes) << entry.xml;
        EXPECT_EQ(described(cursor.ElementChildNodes()), entry.children) << entry.xml;
        EXPECT_EQ(where(cursor), "R/-") << "listing does not move the cursor";
    }
}

// A listed name has to work as the argument of ElementAttribute, prefix included. The declaration
// xmlns:p adds no fourth value, and character references come back decoded, so "&lt;3&gt;" reads
// "<3>".
TEST(Enumeration, EveryListedAttributeReadsBack) {
    CXmlCursor cursor = loaded(R"(<R xmlns:p="urn:p" a="1" p:b="two" c="&lt;3&gt;"/>)");
    ASSERT_TRUE(cursor.SeekElement("R"));
    std::string values;
    for (const CString& name : cursor.ElementAttributeNames())
        values += cursor.ElementAttribute(name.c_str()) + ";";
    EXPECT_EQ(values, "1;two;<3>;");
}

TEST(Enumeration, ListsWhatTheMainPositionHoldsAfterMovingDown) {
    CXmlCursor cursor = loaded(R"(<R><A k="v"><!--c--><B/></A></R>)");
    ASSERT_TRUE(cursor.SeekElement(nullptr));
    // With no child position set, this steps into the first child element, A.
    ASSERT_TRUE(cursor.DescendIntoChild());
    EXPECT_EQ(joined(cursor.ElementAttributeNames()), "k");
    EXPECT_EQ(described(cursor.ElementChildNodes()), "comment:=c,element:B=");
}

TEST(Enumeration, AtTheDocumentListsTheNodesAroundTheRoot) {
    CXmlCursor cursor =
        loaded("<?xml version=\"1.0\"?><!DOCTYPE R><!--before--><?app x?><R a=\"1\"/><!--after-->");
    ASSERT_TRUE(cursor.SeekElement(nullptr));
    ASSERT_TRUE(cursor.AscendToParent());
    // Confirms that the position is the document node before its nodes are listed; there the
    // DOCTYPE appears as "other:R=" and the XML declaration does not appear.
    ASSERT_EQ(cursor.ElementName(), "#document");
    EXPECT_EQ(described(cursor.ElementChildNodes()),
              "other:R=,comment:=before,pi:app=x,element:R=,comment:=after");
    // The document node has no attributes to offer, and that is an error rather than an empty
    // list.
    EXPECT_EQ(raised([&] { cursor.ElementAttributeNames(); }), kRaisesPointer);
}

TEST(Enumeration, WithoutAMainPositionRaisesPointer) {
    CXmlCursor cursor = loaded("<R a=\"1\">t</R>");
    EXPECT_EQ(raised([&] { cursor.ElementAttributeNames(); }), kRaisesPointer);
    EXPECT_EQ(raised([&] { cursor.ElementChildNodes(); }), kRaisesPointer);
    // A cursor that never loaded anything raises in the same way as a loaded one without a
    // position.
    CXmlCursor empty;
    EXPECT_EQ(raised([&] { empty.ElementChildNodes(); }), kRaisesPointer);
}

}  // namespace
}  // namespace zevxmlul::test
