/*
 * Walks and edits one DOM document through two positions, a main node and a child below it. An
 * empty main position stands for the start of the document, and an empty child position for the
 * start of the main node's children, so repeated seeks move forward from there. Moving the main
 * position to another element clears the child, except on the way up, where the old main node
 * becomes the child. Strings are converted from the code page to UTF-8 on entry and back on
 * return.
 */
#include "zevxmlul/xml_cursor.h"

#include <cerrno>
#include <new>
#include <optional>
#include <utility>

#include "cursor/cursor_failures.h"
#include "dom/dom.h"
#include "frame/code_page.h"
#include "frame/file_io.h"
#include "frame/last_error.h"
#include "frame/message_handler.h"

namespace zevxmlul {

using cursor::RaiseInternal;
using cursor::RecordLoadFailure;
using cursor::RequireDocument;
using cursor::RequirePosition;

namespace {

// Names and texts enter the DOM as UTF-8, converted from the code page; a
// null name stays null.
frame::ConvertedText InUtf8(const char* text) {
    // One named result, returned in place: a move would copy its string.
    frame::ConvertedText converted =
        text == nullptr ? frame::ConvertedText::Borrowed(std::string_view()) : frame::ToUtf8(text);
    // invalidAt counts from zero and the message from one: a bad third byte has index 2 and is
    // reported as byte 3.
    if (!converted.ok())
        frame::RaiseFailure(
            ErrorKind::BadArgument, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), std::string(),
            "a name or text that is not valid in code page " + std::string(frame::CodePageName()) +
                " (byte " + std::to_string(converted.invalidAt() + 1) + ")");
    return converted;
}

// Takes the string by reference: each move of a short string copies it.
CString InCodePage(std::string&& utf8) { return frame::TakeFromUtf8(std::move(utf8)); }

// Null and "" mean the same to the callers: any element in a search, no text child in an insert.
bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// The first element after start among its siblings, or among parent's
// children from the first when there is no start, whose name matches (null or
// empty matches any). Searches forward only.
dom::Node FindMatchingSibling(const dom::Node& parent, const dom::Node& start, const char* name) {
    dom::Node candidate;
    if (start) {
        // The start node itself is not examined, so seeking the same name again finds the next
        // match and not the current one.
        candidate = dom::NextSibling(start);
    } else {
        // The parent matters only without a start node, which is why its absence is no error
        // above.
        if (!parent) RaiseInternal("no node to search in");
        candidate = dom::FirstChild(parent);
    }
    for (; candidate; candidate = dom::NextSibling(candidate)) {
        if (dom::NodeTypeOf(candidate) != dom::ELEMENT_NODE) continue;
        if (IsEmpty(name) || dom::IsElementNamed(candidate, name)) return candidate;
    }
    return dom::Node();
}

// Returns an empty string for an absent position as well as for a node without children. Otherwise
// the text comes from the whole subtree, not just from direct text children.
CString NodeText(const dom::Node& node) {
    if (!node || !dom::FirstChild(node)) return CString();
    return dom::Text(node);
}

// Creates an element (with one text child when text is not empty) and inserts
// it into parent before reference, or last when reference is null. Both nodes
// are made before the tree changes, so a refused name or text changes nothing.
dom::Node CreateAndInsertElement(dom::Document& document, const dom::Node& parent,
                                 const dom::Node& reference, const char* name, const char* text) {
    dom::Node element = document.createElement(name);
    const dom::Node textNode = IsEmpty(text) ? dom::Node() : document.createTextNode(text);
    // Tested after both nodes are made, so a refused name or text is reported ahead of a missing
    // parent.
    if (!parent) RaiseInternal("no parent to insert into");
    dom::InsertBefore(parent, element, reference);
    if (textNode) dom::AppendChild(element, textNode);
    return element;
}

bool AssignNodeAttribute(const std::shared_ptr<dom::Document>& document, const dom::Node& node,
                         const char* name, const char* value) {
    if (!node) RaiseInternal("no node to assign an attribute to");
    const bool hasMap = dom::HasAttributeMap(node);
    dom::Node attribute = RequireDocument(document).createAttribute(name);
    if (!attribute) return false;
    dom::SetValue(attribute, value);
    // Comes after the attribute is created and before it is attached: a refused name is reported
    // first, and the node is still unchanged.
    if (!hasMap) RaiseInternal("the node has no attributes");
    dom::SetNamedItem(node, attribute);
    return true;
}

}  // namespace

CXmlCursor::CXmlCursor() {
    const HRESULT created = dom::Document::Create(m_document);
    // Memory that ran out is no missing class: the construction fails.
    if (created == E_OUTOFMEMORY) frame::RaiseOutOfMemory("");
    // Other failures do not throw. They are recorded and passed to the message handler, and the
    // cursor is constructed with a null document; the methods that need one go through
    // RequireDocument.
    if (created != S_OK) {
        frame::RecordFailure(ErrorKind::Internal, created, std::string(),
                             "cannot create a document");
        frame::PassToMessageHandler(created == REGDB_E_CLASSNOTREG
                                        ? "MSXML not registered"
                                        : "Unable to create MSXML instance");
        m_document.reset();
    }
}

// The document pointer is shared, so a copy works on the same tree: edits through one cursor show
// in the other, while each keeps its own positions.
CXmlCursor::CXmlCursor(const CXmlCursor& other) = default;
CXmlCursor& CXmlCursor::operator=(const CXmlCursor& other) = default;

CXmlCursor::~CXmlCursor() {
    // Positions go before the document they point into.
    m_child = dom::Node();
    m_main = dom::Node();
    m_document.reset();
}

// --- Document as a whole ----------------------------------------------------

bool CXmlCursor::ReadFromFile(const char* path) try {
    dom::Document& document = RequireDocument(m_document);
    const bool loaded = document.load(path);
    // Runs for a failed load too, since the positions point into the tree held before. If load
    // throws, this is not reached and they stay.
    ClearPositions();
    if (!loaded) RecordLoadFailure(document.lastFailure(), path != nullptr ? path : "");
    return loaded;
} catch (const std::bad_alloc&) {
    // The handler of a function try block can still use the parameters, but not the locals, so
    // path can be named here.
    frame::RaiseOutOfMemory(path != nullptr ? path : "");
}

bool CXmlCursor::WriteToFile(const char* path) try {
    RequireDocument(m_document).save(path);
    // The result is true whenever save returns; no path returns false.
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(path != nullptr ? path : "");
}

bool CXmlCursor::ReadFromText(const char* text) try {
    const frame::ConvertedText textUtf8 = InUtf8(text);
    // From here text points to what textUtf8 holds, so that object has to live until the last use
    // of text. The other methods taking names or texts follow the same pattern.
    text = textUtf8.c_str();
    // Placed after the conversion and before the parse: text that is invalid in the code page
    // leaves the positions alone, while text that fails to parse has already cleared them.
    ClearPositions();
    dom::Document& document = RequireDocument(m_document);
    if (document.loadXML(text)) return true;
    const dom::LoadFailure& failure = document.lastFailure();
    // The path is empty because the text did not come from a file.
    m_errorText = frame::FailureText(std::string(), failure.line, failure.column,
                                     document.parseErrorReason());
    RecordLoadFailure(failure, std::string());
    return false;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

CString CXmlCursor::DocumentText() try {
    return InCodePage(RequireDocument(m_document).xml());
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

// --- Main level ---------------------------------------------------------------

void CXmlCursor::ClearPositions() {
    m_main = dom::Node();
    m_child = dom::Node();
}

bool CXmlCursor::SeekElement(const char* name) try {
    const frame::ConvertedText nameUtf8 = InUtf8(name);
    name = nameUtf8.c_str();
    // Without a main position the search begins at the document's first child. With one, it goes
    // on among that node's siblings and this parent is not used.
    const dom::Node parent =
        m_main ? dom::ParentNode(m_main) : RequireDocument(m_document).asNode();
    dom::Node found = FindMatchingSibling(parent, m_main, name);
    // A failed seek keeps both positions, so the caller can try another name from the same place.
    if (!found) return false;
    m_main = std::move(found);
    // The old child belongs to the element just left.
    m_child = dom::Node();
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

CString CXmlCursor::ElementName() try {
    RequirePosition(m_main, "main position");
    return InCodePage(dom::NodeName(m_main));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

CString CXmlCursor::ElementAttribute(const char* name) try {
    const frame::ConvertedText nameUtf8 = InUtf8(name);
    name = nameUtf8.c_str();
    RequirePosition(m_main, "main position");
    if (!dom::HasAttributeMap(m_main)) RaiseInternal("the main node has no attributes");
    std::optional<std::string> value = dom::AttributeValue(m_main, name);
    // A missing attribute and an empty one both come back as an empty string;
    // ElementAttributeNames can tell them apart.
    return value ? InCodePage(std::move(*value)) : CString();
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

CString CXmlCursor::ElementText() try {
    // Does not require a main position, unlike ElementName: NodeText turns an absent one into an
    // empty string.
    return InCodePage(NodeText(m_main));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

CStringList CXmlCursor::ElementAttributeNames() try {
    RequirePosition(m_main, "main position");
    if (!dom::HasAttributeMap(m_main)) RaiseInternal("the main node has no attributes");
    CStringList names;
    for (std::string& name : dom::AttributeNames(m_main))
        names.push_back(InCodePage(std::move(name)));
    return names;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

namespace {

// Which fields are filled depends on the kind: elements and entity references carry a name only,
// character data and comments a text only, processing instructions both. An element's text is not
// gathered here.
XmlChildNode DescribeChild(const dom::Node& node) {
    switch (dom::NodeTypeOf(node)) {
    case dom::ELEMENT_NODE:
        return {XmlNodeKind::Element, InCodePage(dom::NodeName(node)), CString()};
    case dom::TEXT_NODE: return {XmlNodeKind::Text, CString(), InCodePage(dom::Text(node))};
    case dom::CDATA_SECTION_NODE:
        return {XmlNodeKind::CData, CString(), InCodePage(dom::Text(node))};
    case dom::COMMENT_NODE: return {XmlNodeKind::Comment, CString(), InCodePage(dom::Text(node))};
    case dom::PROCESSING_INSTRUCTION_NODE:
        return {XmlNodeKind::ProcessingInstruction, InCodePage(dom::NodeName(node)),
                InCodePage(dom::Text(node))};
    case dom::ENTITY_REFERENCE_NODE:
        return {XmlNodeKind::EntityReference, InCodePage(dom::NodeName(node)), CString()};
    default: return {XmlNodeKind::Other, InCodePage(dom::NodeName(node)), CString()};
    }
}

}  // namespace

std::vector<XmlChildNode> CXmlCursor::ElementChildNodes() try {
    RequirePosition(m_main, "main position");
    std::vector<XmlChildNode> nodes;
    // Takes every direct child in document order, text and comments included, whereas the seeks
    // stop at elements only. Neither position moves.
    for (dom::Node child = dom::FirstChild(m_main); child; child = dom::NextSibling(child))
        nodes.push_back(DescribeChild(child));
    return nodes;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool CXmlCursor::InsertElementAfter(const char* name, const char* text) try {
    const frame::ConvertedText nameUtf8 = InUtf8(name);
    name = nameUtf8.c_str();
    const frame::ConvertedText textUtf8 = InUtf8(text);
    text = textUtf8.c_str();
    // The positions move only once the element is in: a refused insert
    // leaves them where they were.
    const dom::Node parent =
        m_main ? dom::ParentNode(m_main) : RequireDocument(m_document).asNode();
    // Inserting before the next sibling puts the element right after the main one: with b current
    // in a, b, c, the reference is c and the result is a, b, new, c. After the last sibling, or
    // with no main position, the reference is empty and the element goes last.
    const dom::Node reference = m_main ? dom::NextSibling(m_main) : dom::Node();
    m_main = CreateAndInsertElement(RequireDocument(m_document), parent, reference, name, text);
    m_child = dom::Node();
    return static_cast<bool>(m_main);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

// --- Child level --------------------------------------------------------------

void CXmlCursor::ClearChildPosition() { m_child = dom::Node(); }

bool CXmlCursor::SeekChildElement(const char* name) try {
    const frame::ConvertedText nameUtf8 = InUtf8(name);
    name = nameUtf8.c_str();
    // Without a main position the first top-level element is taken. That move stays even when no
    // child is found afterwards.
    if (!m_main) SeekElement(nullptr);
    if (!m_main) return false;
    // Goes on after the current child, or from the first one when ClearChildPosition or a move of
    // the main position has emptied it.
    dom::Node found = FindMatchingSibling(m_main, m_child, name);
    if (!found) return false;
    m_child = std::move(found);
    // A search with a start node follows that node's siblings without looking at m_main, so the
    // main position is set from the child found.
    m_main = dom::ParentNode(m_child);
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool CXmlCursor::DescendIntoChild() try {
    // Without a child position the first child element is entered. The seek may also set the main
    // position, which then stays set when this returns false.
    if (!m_child) SeekChildElement(nullptr);
    if (!m_child) return false;
    m_main = std::move(m_child);
    // Lets the next child seek begin with the first child of the new main node.
    m_child = dom::Node();
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool CXmlCursor::AscendToParent() try {
    RequirePosition(m_main, "main position");
    dom::Node parent = dom::ParentNode(m_main);
    // The parent of the root element is the document node, so one step up from the root still
    // succeeds; the next one finds no parent and changes nothing.
    if (!parent) return false;
    // The node just left becomes the child, so a following SeekChildElement goes on with its later
    // siblings. The parent had to be read before this move empties m_main.
    m_child = std::move(m_main);
    m_main = std::move(parent);
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

CString CXmlCursor::ChildElementName() try {
    RequirePosition(m_child, "child position");
    return InCodePage(dom::NodeName(m_child));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

CString CXmlCursor::ChildElementText() try {
    return InCodePage(NodeText(m_child));
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

// --- Editing ------------------------------------------------------------------

bool CXmlCursor::InsertChildElementAfter(const char* name, const char* text) try {
    const frame::ConvertedText nameUtf8 = InUtf8(name);
    name = nameUtf8.c_str();
    const frame::ConvertedText textUtf8 = InUtf8(text);
    text = textUtf8.c_str();
    // Tested after the conversions, so a name or text that is invalid in the code page raises an
    // error even without a main position.
    if (!m_main) return false;
    // Without a child position the new element goes last, not first. With one it goes right after
    // that child, so repeated calls add elements in call order.
    const dom::Node reference = m_child ? dom::NextSibling(m_child) : dom::Node();
    m_child = CreateAndInsertElement(RequireDocument(m_document), m_main, reference, name, text);
    return static_cast<bool>(m_child);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool CXmlCursor::AssignAttribute(const char* name, const char* value) try {
    const frame::ConvertedText nameUtf8 = InUtf8(name);
    name = nameUtf8.c_str();
    const frame::ConvertedText valueUtf8 = InUtf8(value);
    value = valueUtf8.c_str();
    // A missing position is an ordinary false here, while ElementAttribute passes it to
    // RequirePosition.
    if (!m_main) return false;
    return AssignNodeAttribute(m_document, m_main, name, value);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool CXmlCursor::AssignChildAttribute(const char* name, const char* value) try {
    const frame::ConvertedText nameUtf8 = InUtf8(name);
    name = nameUtf8.c_str();
    const frame::ConvertedText valueUtf8 = InUtf8(value);
    value = valueUtf8.c_str();
    if (!m_child) return false;
    return AssignNodeAttribute(m_document, m_child, name, value);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool CXmlCursor::ReplaceChildElementText(const char* text) try {
    const frame::ConvertedText textUtf8 = InUtf8(text);
    text = textUtf8.c_str();
    RequirePosition(m_child, "child position");
    const dom::Node first = dom::FirstChild(m_child);
    if (first) {
        const int type = dom::NodeTypeOf(first);
        // Only the first child decides. An element that begins with a child element or a comment
        // is left unchanged, even if text follows later.
        if (type != dom::TEXT_NODE && type != dom::CDATA_SECTION_NODE) return false;
    }
    // Made before the tree is touched, so a refused text leaves the old one in place.
    const dom::Node replacement = RequireDocument(m_document).createTextNode(text);
    if (first) {
        // Later children stay: <a>old<b/></a> becomes <a>new<b/></a>. A leading CDATA section is
        // replaced by a plain text node.
        dom::ReplaceChild(m_child, replacement, first);
    } else {
        dom::AppendChild(m_child, replacement);
    }
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

bool CXmlCursor::DeleteElement() try {
    if (!m_main) return false;
    const dom::Node parent = dom::ParentNode(m_main);
    // The document node, which AscendToParent can reach, has no parent and cannot be deleted.
    if (!parent) return false;
    // The child lies inside the subtree about to be removed.
    m_child = dom::Node();
    // Read while the node is still linked. It may be a text or comment, as siblings are not
    // filtered here.
    dom::Node previous = dom::PreviousSibling(m_main);
    dom::RemoveChild(parent, m_main);
    // Stepping back lets SeekElement go on with what followed: deleting b from a, b, c leaves a
    // current, and the next seek reaches c. Deleting a first sibling leaves the main position
    // empty.
    m_main = std::move(previous);
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory("");
}

}  // namespace zevxmlul
