#include "zevxmlul/xml_cursor.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "cursor/dom.h"
#include "cursor/text_checks.h"
#include "frame/file_io.h"
#include "frame/last_error.h"
#include "frame/message_handler.h"

namespace zevxmlul {

namespace {

// Names and texts enter the DOM as UTF-8; anything else is a failed
// conversion, as turning 8-bit text into the DOM's characters would be.
const char* checkedText(const char* text) {
    if (text != nullptr && !dom::IsValidUtf8(text))
        frame::RaiseFailure(ErrorKind::BadArgument, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), std::string(),
                            "a name or text that is not UTF-8");
    return text;
}

[[noreturn]] void raiseInternal(std::string why) {
    frame::RaiseFailure(ErrorKind::Internal, E_POINTER, std::string(), std::move(why));
}

bool isEmpty(const char* text) { return text == nullptr || *text == '\0'; }

dom::Document& requireDocument(const std::shared_ptr<dom::Document>& document) {
    if (!document) raiseInternal("the cursor has no document");
    return *document;
}

void requirePosition(const dom::Node& position, const char* which) {
    if (!position) raiseInternal(std::string("the cursor has no ") + which);
}

// The first element after start among its siblings, or among parent's
// children from the first when there is no start, whose name matches (null or
// empty matches any). Searches forward only.
dom::Node findMatchingSibling(const dom::Node& parent, const dom::Node& start, const char* name) {
    dom::Node candidate;
    if (start) {
        candidate = dom::nextSibling(start);
    } else {
        if (!parent) raiseInternal("no node to search in");
        candidate = dom::firstChild(parent);
    }
    for (; candidate; candidate = dom::nextSibling(candidate)) {
        if (dom::nodeType(candidate) != dom::ELEMENT_NODE) continue;
        if (isEmpty(name) || dom::isElementNamed(candidate, name)) return candidate;
    }
    return dom::Node();
}

CString nodeText(const dom::Node& node) {
    if (!node || !dom::firstChild(node)) return CString();
    return dom::text(node);
}

// Creates an element (with one text child when text is not empty) and inserts
// it into parent before reference, or last when reference is null. Both nodes
// are made before the tree changes, so a refused name or text changes nothing.
dom::Node createAndInsertElement(dom::Document& document, const dom::Node& parent,
                                 const dom::Node& reference, const char* name, const char* text) {
    dom::Node element = document.createElement(name);
    const dom::Node textNode = isEmpty(text) ? dom::Node() : document.createTextNode(text);
    if (!parent) raiseInternal("no parent to insert into");
    dom::insertBefore(parent, element, reference);
    if (textNode) dom::appendChild(element, textNode);
    return element;
}

bool assignNodeAttribute(const std::shared_ptr<dom::Document>& document, const dom::Node& node,
                         const char* name, const char* value) {
    if (!node) raiseInternal("no node to assign an attribute to");
    const bool hasMap = dom::hasAttributeMap(node);
    dom::Node attribute = requireDocument(document).createAttribute(name);
    if (!attribute) return false;
    dom::setValue(attribute, value);
    if (!hasMap) raiseInternal("the node has no attributes");
    dom::setNamedItem(node, attribute);
    return true;
}

// Why a file did not load: it is not there or not readable, else its
// content is not a document.
void recordLoadFailure(const char* path) {
    const std::string file = path != nullptr ? path : "";
    frame::FileReader reader;
    const int error = reader.Open(file);
    if (error == ENOENT || error == ENOTDIR) {
        frame::RecordFailure(ErrorKind::FileMissing, frame::HResultFromErrno(error), file,
                             std::string("cannot open: ") + std::strerror(error));
    } else if (error != 0) {
        frame::RecordFailure(ErrorKind::NotReadable, frame::HResultFromErrno(error), file,
                             std::string("cannot read: ") + std::strerror(error));
    } else {
        frame::RecordFailure(ErrorKind::NotWellFormed, E_FAIL, file, "not well-formed XML");
    }
}

}  // namespace

CXmlCursor::CXmlCursor() {
    const HRESULT created = dom::Document::Create(m_document);
    if (created != S_OK) {
        frame::RecordFailure(ErrorKind::Internal, created, std::string(), "cannot create a document");
        frame::PassToMessageHandler(created == REGDB_E_CLASSNOTREG ? "MSXML not registered"
                                                                  : "Unable to create MSXML instance");
        m_document.reset();
    }
}

CXmlCursor::CXmlCursor(const CXmlCursor& other) = default;
CXmlCursor& CXmlCursor::operator=(const CXmlCursor& other) = default;

CXmlCursor::~CXmlCursor() {
    // Positions go before the document they point into.
    m_child = dom::Node();
    m_main = dom::Node();
    m_document.reset();
}

// --- Document as a whole ----------------------------------------------------

bool CXmlCursor::ReadFromFile(const char* path) {
    dom::Document& document = requireDocument(m_document);
    const bool loaded = document.load(path);
    ClearPositions();
    if (!loaded) recordLoadFailure(path);
    return loaded;
}

bool CXmlCursor::WriteToFile(const char* path) {
    requireDocument(m_document).save(path);
    return true;
}

bool CXmlCursor::ReadFromText(const char* text) {
    checkedText(text);
    ClearPositions();
    dom::Document& document = requireDocument(m_document);
    if (document.loadXML(text)) return true;
    m_errorText = document.parseErrorReason();
    frame::RecordFailure(ErrorKind::NotWellFormed, E_FAIL, std::string(), m_errorText);
    return false;
}

CString CXmlCursor::DocumentText() { return requireDocument(m_document).xml(); }

// --- Main level ---------------------------------------------------------------

void CXmlCursor::ClearPositions() {
    m_main = dom::Node();
    m_child = dom::Node();
}

bool CXmlCursor::SeekElement(const char* name) {
    checkedText(name);
    const dom::Node parent =
        m_main ? dom::parentNode(m_main) : requireDocument(m_document).asNode();
    dom::Node found = findMatchingSibling(parent, m_main, name);
    if (!found) return false;
    m_main = std::move(found);
    m_child = dom::Node();
    return true;
}

CString CXmlCursor::ElementName() {
    requirePosition(m_main, "main position");
    return dom::nodeName(m_main);
}

CString CXmlCursor::ElementAttribute(const char* name) {
    checkedText(name);
    requirePosition(m_main, "main position");
    if (!dom::hasAttributeMap(m_main)) raiseInternal("the main node has no attributes");
    const dom::Node attribute = dom::getNamedItem(m_main, name);
    return attribute ? dom::nodeValue(attribute) : CString();
}

CString CXmlCursor::ElementText() { return nodeText(m_main); }

bool CXmlCursor::InsertElementAfter(const char* name, const char* text) {
    checkedText(name);
    checkedText(text);
    m_child = dom::Node();
    dom::Node parent;
    if (m_main) {
        parent = dom::parentNode(m_main);
        m_main = dom::nextSibling(m_main);
    } else {
        parent = requireDocument(m_document).asNode();
    }
    m_main = createAndInsertElement(requireDocument(m_document), parent, m_main, name, text);
    return static_cast<bool>(m_main);
}

// --- Child level --------------------------------------------------------------

void CXmlCursor::ClearChildPosition() { m_child = dom::Node(); }

bool CXmlCursor::SeekChildElement(const char* name) {
    checkedText(name);
    if (!m_main) SeekElement(nullptr);
    if (!m_main) return false;
    dom::Node found = findMatchingSibling(m_main, m_child, name);
    if (!found) return false;
    m_child = std::move(found);
    m_main = dom::parentNode(m_child);
    return true;
}

bool CXmlCursor::DescendIntoChild() {
    if (!m_child) SeekChildElement(nullptr);
    if (!m_child) return false;
    m_main = std::move(m_child);
    m_child = dom::Node();
    return true;
}

bool CXmlCursor::AscendToParent() {
    requirePosition(m_main, "main position");
    dom::Node parent = dom::parentNode(m_main);
    if (!parent) return false;
    m_child = std::move(m_main);
    m_main = std::move(parent);
    return true;
}

CString CXmlCursor::ChildElementName() {
    requirePosition(m_child, "child position");
    return dom::nodeName(m_child);
}

CString CXmlCursor::ChildElementText() { return nodeText(m_child); }

// --- Editing ------------------------------------------------------------------

bool CXmlCursor::InsertChildElementAfter(const char* name, const char* text) {
    checkedText(name);
    checkedText(text);
    if (!m_main) return false;
    if (m_child) m_child = dom::nextSibling(m_child);
    m_child = createAndInsertElement(requireDocument(m_document), m_main, m_child, name, text);
    return static_cast<bool>(m_child);
}

bool CXmlCursor::AssignAttribute(const char* name, const char* value) {
    checkedText(name);
    checkedText(value);
    if (!m_main) return false;
    return assignNodeAttribute(m_document, m_main, name, value);
}

bool CXmlCursor::AssignChildAttribute(const char* name, const char* value) {
    checkedText(name);
    checkedText(value);
    if (!m_child) return false;
    return assignNodeAttribute(m_document, m_child, name, value);
}

bool CXmlCursor::ReplaceChildElementText(const char* text) {
    checkedText(text);
    requirePosition(m_child, "child position");
    const dom::Node first = dom::firstChild(m_child);
    if (first) {
        const int type = dom::nodeType(first);
        if (type != dom::TEXT_NODE && type != dom::CDATA_SECTION_NODE) return false;
    }
    const dom::Node replacement = requireDocument(m_document).createTextNode(text);
    if (first) {
        dom::replaceChild(m_child, replacement, first);
    } else {
        dom::appendChild(m_child, replacement);
    }
    return true;
}

bool CXmlCursor::DeleteElement() {
    if (!m_main) return false;
    const dom::Node parent = dom::parentNode(m_main);
    if (!parent) return false;
    m_child = dom::Node();
    dom::Node previous = dom::previousSibling(m_main);
    dom::removeChild(parent, m_main);
    m_main = std::move(previous);
    return true;
}

}  // namespace zevxmlul
