/*
 * Turns documents and cursor positions into short strings that tests can compare. treeOf parses
 * text with libxml2 directly and lets shapeOf and shapeOfChildren call each other down the tree,
 * so its result does not rest on the cursor; walkTree builds a similar string through the cursor's
 * own navigation. run splits a step list, feeds the tokens to runStep and turns the last result or
 * a raised _com_error into text, while where reads both positions from a copy. ShownMessages
 * collects through the shared g_messages, so two of them must not overlap.
 */
#include "cursor_support.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "dom/document_factory.h"

namespace zevxmlul::test {

namespace {

std::string str(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// xmlNodeGetContent returns a copy that the caller owns, so it is freed once the string holds it.
std::string contentOf(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string result = str(content);
    xmlFree(content);
    return result;
}

// Shows the prefix but not the namespace URI: documents that bind one prefix to different URIs
// look the same.
std::string qualifiedName(const xmlChar* name, xmlNsPtr ns) {
    if (ns != nullptr && ns->prefix != nullptr) return str(ns->prefix) + ":" + str(name);
    return str(name);
}

bool isText(xmlNodePtr node) { return node->type == XML_TEXT_NODE; }

bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Whitespace-only text in element-only content is formatting, not data.
bool isIndentation(xmlNodePtr node) {
    if (!isText(node) || !isBlank(contentOf(node))) return false;
    xmlNodePtr parent = node->parent;
    if (parent == nullptr || parent->type != XML_ELEMENT_NODE) return false;
    // The lookup goes up through the ancestors; 1 means preserve, 0 default and -1 that xml:space
    // is not set.
    if (xmlNodeGetSpacePreserve(parent) == 1) return false;
    bool hasOtherChild = false;
    for (xmlNodePtr sibling = parent->children; sibling; sibling = sibling->next) {
        // One sibling with real text makes the content mixed, and then its blanks are data too.
        // CDATA is another node type, so it counts as an other child.
        if (isText(sibling) && !isBlank(contentOf(sibling))) return false;
        if (!isText(sibling)) hasOtherChild = true;
    }
    // A blank that is the sole content of its parent is kept and shows as Name[ ].
    return hasOtherChild;
}

std::string attributesOf(xmlNodePtr element) {
    std::vector<std::string> pairs;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        pairs.push_back(qualifiedName(attribute->name, attribute->ns) + "=" +
                        contentOf(reinterpret_cast<xmlNodePtr>(attribute)));
    if (pairs.empty()) return "";
    // Sorting makes the result independent of the order in the document.
    std::sort(pairs.begin(), pairs.end());
    std::string joined = "{";
    for (const auto& pair : pairs) joined += (joined.size() > 1 ? "," : "") + pair;
    return joined + "}";
}

std::string shapeOf(xmlNodePtr node, bool quoteText);

std::string shapeOfChildren(xmlNodePtr first) {
    std::vector<xmlNodePtr> kept;
    for (xmlNodePtr node = first; node; node = node->next)
        if (!isIndentation(node)) kept.push_back(node);
    if (kept.empty()) return "";
    // A lone text goes in brackets without quotes. Beside other nodes it is quoted, so that text b
    // and an element b differ: ("a",D,"b").
    if (kept.size() == 1 && isText(kept.front())) return "[" + contentOf(kept.front()) + "]";
    std::string joined;
    for (xmlNodePtr node : kept) joined += (joined.empty() ? "" : ",") + shapeOf(node, true);
    return "(" + joined + ")";
}

std::string shapeOf(xmlNodePtr node, bool quoteText) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
        return qualifiedName(node->name, node->ns) + attributesOf(node) +
               shapeOfChildren(node->children);
    case XML_TEXT_NODE: return quoteText ? "\"" + contentOf(node) + "\"" : contentOf(node);
    case XML_CDATA_SECTION_NODE: return "<![CDATA[" + contentOf(node) + "]]>";
    case XML_COMMENT_NODE: return "<!--" + contentOf(node) + "-->";
    case XML_PI_NODE: {
        std::string data = contentOf(node);
        return "<?" + str(node->name) + (data.empty() ? "" : " " + data) + "?>";
    }
    case XML_ENTITY_REF_NODE: return "&" + str(node->name) + ";";
    case XML_DTD_NODE: return "<!DOCTYPE " + str(node->name) + ">";
    default: return "?node" + std::to_string(node->type);
    }
}

std::string walkElement(CXmlCursor& cursor) {
    std::string shape = cursor.ElementName();
    // Without a child position the descent starts at the first child; a remembered one would make
    // the walk skip its earlier siblings.
    cursor.ClearChildPosition();
    if (cursor.DescendIntoChild()) {
        std::string children;
        do {
            children += (children.empty() ? "" : ",") + walkElement(cursor);
        } while (cursor.SeekElement(nullptr));
        // Puts the main position back on the element this call began with, so that the caller's
        // next seek goes on to its sibling.
        cursor.AscendToParent();
        return shape + "(" + children + ")";
    }
    std::string text = cursor.ElementText();
    return text.empty() ? shape : shape + "[" + text + "]";
}

std::string nameAtMain(CXmlCursor& probe) {
    std::string name;
    try {
        name = probe.ElementName();
    } catch (const _com_error& error) {
        // E_POINTER is how the cursor reports that there is no position; other errors go on to the
        // caller.
        if (error.Error() == E_POINTER) return "-";
        throw;
    }
    std::string id;
    try {
        id = probe.ElementAttribute("id");
    } catch (const _com_error&) {
        // not an element: no attributes to show
    }
    return id.empty() ? name : name + "#" + id;
}

// Splits at the first colon and then at the first '=': childattr:v=1 gives verb childattr, key v
// and value 1, and attr:p:v=1 keeps the key p:v.
bool runStep(CXmlCursor& cursor, const std::string& token) {
    const auto colon = token.find(':');
    const std::string verb = token.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : token.substr(colon + 1);
    // "seek" passes null and "seek:" an empty name, which are different searches.
    const char* name = colon == std::string::npos ? nullptr : argument.c_str();
    const auto equals = argument.find('=');
    const std::string key = argument.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
    // Likewise insert:N passes null as the text and insert:N= an empty string.
    const char* text = equals == std::string::npos ? nullptr : value.c_str();

    if (verb == "seek") return cursor.SeekElement(name);
    if (verb == "child") return cursor.SeekChildElement(name);
    if (verb == "down") return cursor.DescendIntoChild();
    if (verb == "up") return cursor.AscendToParent();
    if (verb == "clear") {
        cursor.ClearPositions();
        return true;
    }
    if (verb == "clearchild") {
        cursor.ClearChildPosition();
        return true;
    }
    if (verb == "delete") return cursor.DeleteElement();
    if (verb == "insert") return cursor.InsertElementAfter(key.c_str(), text);
    if (verb == "insertchild") return cursor.InsertChildElementAfter(key.c_str(), text);
    if (verb == "attr") return cursor.AssignAttribute(key.c_str(), value.c_str());
    if (verb == "childattr") return cursor.AssignChildAttribute(key.c_str(), value.c_str());
    if (verb == "text") return cursor.ReplaceChildElementText(argument.c_str());
    ADD_FAILURE() << "unknown step " << token;
    return false;
}

// The message handler receives nothing but the text, so collectMessage needs a global to write to.
std::string g_messages;

void collectMessage(const char* text) { g_messages += std::string(text) + "\n"; }

}  // namespace

std::string treeOf(const std::string& xml) {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlDocPtr doc =
        xmlCtxtReadMemory(context, xml.data(), static_cast<int>(xml.size()), "tree.xml", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    std::string shape;
    if (doc == nullptr) {
        // The message belongs to the context, so it is copied before the context is freed.
        shape = "malformed: " + str(reinterpret_cast<const xmlChar*>(context->lastError.message));
    } else {
        for (xmlNodePtr node = doc->children; node; node = node->next)
            shape += (shape.empty() ? "" : ",") + shapeOf(node, true);
        xmlFreeDoc(doc);
    }
    xmlFreeParserCtxt(context);
    return shape;
}

std::string walkTree(CXmlCursor& cursor) {
    cursor.ClearPositions();
    std::string shape;
    while (cursor.SeekElement(nullptr)) shape += (shape.empty() ? "" : ",") + walkElement(cursor);
    cursor.ClearPositions();
    return shape;
}

std::string where(const CXmlCursor& cursor) {
    CXmlCursor probe(cursor);
    const std::string main = nameAtMain(probe);
    try {
        // Called just to raise when there is no child position. DescendIntoChild alone would enter
        // the first child and report one that was never selected.
        probe.ChildElementName();
    } catch (const _com_error& error) {
        if (error.Error() == E_POINTER) return main + "/-";
        throw;
    }
    probe.DescendIntoChild();
    return main + "/" + nameAtMain(probe);
}

// An empty step list gives "true". A false step does not end the run, so its result is replaced by
// that of the next step.
std::string run(CXmlCursor& cursor, const std::string& steps) {
    std::istringstream tokens(steps);
    std::string token;
    std::string result = "true";
    try {
        while (tokens >> token) result = runStep(cursor, token) ? "true" : "false";
    } catch (const _com_error& error) {
        return hex(error.Error());
    }
    return result;
}

FailingCreation::FailingCreation(HRESULT hr) { dom::FailDocumentCreation(hr); }
// Resets to S_OK and not to an earlier value, so the end of a nested instance also ends the outer
// one's failure.
FailingCreation::~FailingCreation() { dom::FailDocumentCreation(S_OK); }

ShownMessages::ShownMessages() : m_previous(SetMessageHandler(&collectMessage)) {
    g_messages.clear();
}
ShownMessages::~ShownMessages() { SetMessageHandler(m_previous); }
std::string ShownMessages::text() const { return g_messages; }

CXmlCursor loaded(const std::string& xml) {
    CXmlCursor cursor;
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void.
    // The cursor is returned even when loading failed.
    EXPECT_TRUE(cursor.ReadFromText(xml.c_str())) << xml << "\n" << cursor.ErrorText();
    return cursor;
}

std::string fixture(const std::string& name) { return std::string(ZEVXMLUL_FIXTURES) + "/" + name; }

}  // namespace zevxmlul::test
