// Indentation: the whitespace that only indents element-only content is
// dropped while a document loads (or right after, when the filter must step
// aside), and kept out of xml:space="preserve" content when it is saved.

#include <libxml/SAX2.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cursor/dom_internal.h"

namespace zevxmlul::dom {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsWhitespaceOnly(std::string_view text) { return std::all_of(text.begin(), text.end(), IsXmlSpace); }

bool IsWhitespaceOnly(const xmlChar* text) {
    if (text == nullptr) return true;
    for (; *text; ++text)
        if (!IsXmlSpace(static_cast<char>(*text))) return false;
    return true;
}

// xml:space on this element: 1 preserve, 0 default, -1 not given. A parsed
// attribute is in the xml namespace; one assigned through the cursor is
// named "xml:space" as written.
int DeclaredSpace(xmlNodePtr element) {
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        const char* name = reinterpret_cast<const char*>(attribute->name);
        const bool inXmlNamespace =
            attribute->ns != nullptr && attribute->ns->prefix != nullptr &&
            std::strcmp(reinterpret_cast<const char*>(attribute->ns->prefix), "xml") == 0;
        const bool isSpace = inXmlNamespace ? std::strcmp(name, "space") == 0
                                            : attribute->ns == nullptr && std::strcmp(name, "xml:space") == 0;
        if (!isSpace) continue;
        const std::string value = TakeXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute)));
        if (value == "preserve") return 1;
        if (value == "default") return 0;
    }
    return -1;
}

// Element-only content: only elements, comments, PIs and whitespace-only text,
// with at least one node that is not text. Text there is indentation.
bool HoldsIndentationOnly(xmlNodePtr element) {
    bool structure = false;
    bool whitespace = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        switch (child->type) {
        case XML_ELEMENT_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: structure = true; break;
        case XML_TEXT_NODE:
            if (!IsWhitespaceOnly(child->content)) return false;
            whitespace = true;
            break;
        default: return false;  // CDATA, entity references: data
        }
    }
    return structure && whitespace;
}

void DropIndentation(xmlNodePtr element) {
    for (xmlNodePtr child = element->children; child;) {
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
}

// Calls visit(element, preserve) for every element of the document, where
// preserve tells whether xml:space="preserve" is in force on it; visit may
// change the element's text children. Returns whether any element declares
// xml:space.
template <class Visit>
bool ForEachElementWithSpace(xmlDocPtr doc, Visit&& visit) {
    bool spaceDeclared = false;
    struct Pending {
        xmlNodePtr element;
        bool inheritedPreserve;
    };
    std::vector<Pending> pending;
    for (xmlNodePtr top = doc->children; top; top = top->next)
        if (top->type == XML_ELEMENT_NODE) pending.push_back({top, false});
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        const int space = DeclaredSpace(next.element);
        spaceDeclared = spaceDeclared || space != -1;
        const bool preserve = space == 1 || (space == -1 && next.inheritedPreserve);
        visit(next.element, preserve);
        for (xmlNodePtr child = next.element->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) pending.push_back({child, preserve});
    }
    return spaceDeclared;
}

}  // namespace

bool RemoveIndentation(xmlDocPtr doc) {
    return ForEachElementWithSpace(doc, [](xmlNodePtr element, bool preserve) {
        if (!preserve && HoldsIndentationOnly(element)) DropIndentation(element);
    });
}

IndentationFilter::IndentationFilter(xmlParserCtxtPtr context) : m_context(context) {
    xmlSAXHandlerPtr sax = context->sax;
    sax->startElementNs = &onStartElement;
    sax->endElementNs = &onEndElement;
    sax->characters = &onCharacters;
    sax->ignorableWhitespace = &onCharacters;
    sax->cdataBlock = &onCdata;
    context->_private = this;
}

IndentationFilter::~IndentationFilter() { m_context->_private = nullptr; }

IndentationFilter* IndentationFilter::filterFor(void* context) {
    // Entity content is parsed in contexts of its own that share our
    // _private; those pass straight through.
    auto* filter = static_cast<IndentationFilter*>(static_cast<xmlParserCtxtPtr>(context)->_private);
    return filter != nullptr && filter->m_context == context && !filter->m_steppedAside ? filter : nullptr;
}

// The open element that the parser is adding children to, when the
// filter is watching it.
IndentationFilter::OpenElement* IndentationFilter::current() {
    if (m_open.empty() || m_open.back().element != m_context->node) return nullptr;
    return &m_open.back();
}

void IndentationFilter::onStartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                                       const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                                       int attributeCount, int defaultedCount, const xmlChar** attributes) {
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                          defaultedCount, attributes);
    if (IndentationFilter* filter = filterFor(context)) filter->opened();
}

void IndentationFilter::onEndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                                     const xmlChar* uri) {
    if (IndentationFilter* filter = filterFor(context)) filter->closing();
    xmlSAX2EndElementNs(context, localName, prefix, uri);
}

void IndentationFilter::onCharacters(void* context, const xmlChar* characters, int length) {
    IndentationFilter* filter = filterFor(context);
    if (filter == nullptr || !filter->holdBack(characters, length))
        xmlSAX2Characters(context, characters, length);
}

void IndentationFilter::onCdata(void* context, const xmlChar* characters, int length) {
    if (IndentationFilter* filter = filterFor(context)) filter->dataArrives();
    xmlSAX2CDataBlock(context, characters, length);
}

void IndentationFilter::opened() {
    xmlNodePtr element = m_context->node;
    if (element == nullptr || element->type != XML_ELEMENT_NODE) return;
    if (!m_open.empty() && m_open.back().element == element) return;  // not made (out of memory)
    if (m_open.empty() && element->doc != nullptr &&
        (element->doc->intSubset != nullptr || element->doc->extSubset != nullptr)) {
        m_steppedAside = true;
        return;
    }
    const int space = DeclaredSpace(element);
    m_spaceDeclared = m_spaceDeclared || space != -1;
    const bool inherited = !m_open.empty() && m_open.back().preserve;
    m_open.push_back(OpenElement{element, space == 1 || (space == -1 && inherited), false, m_heldBack.size(),
                                 m_heldBytes.size()});
}

// Whitespace-only text of an element that may hold element-only content
// is kept aside; true when it was.
bool IndentationFilter::holdBack(const xmlChar* characters, int length) {
    OpenElement* open = current();
    if (open == nullptr || open->preserve || open->holdsData) return false;
    const std::string_view text(reinterpret_cast<const char*>(characters), static_cast<std::size_t>(length));
    if (!IsWhitespaceOnly(text)) {
        dataArrives();
        return false;
    }
    xmlNodePtr after = open->element->last;
    if (m_heldBack.size() == open->firstHeldBack || m_heldBack.back().after != after)
        m_heldBack.push_back(HeldBack{after, m_heldBytes.size(), 0});
    m_heldBytes.append(text);
    m_heldBack.back().length += text.size();
    return true;
}

// The current element holds data: everything held back is real text.
void IndentationFilter::dataArrives() {
    OpenElement* open = current();
    if (open == nullptr || open->holdsData) return;
    open->holdsData = true;
    if (m_heldBack.size() > open->firstHeldBack) putBack(*open);
}

void IndentationFilter::closing() {
    OpenElement* open = current();
    if (open == nullptr) return;
    // Whitespace that is an element's only content is data, not indentation.
    if (m_heldBack.size() > open->firstHeldBack && open->element->children == nullptr) putBack(*open);
    forgetHeldBack(*open);
    m_open.pop_back();
}

void IndentationFilter::forgetHeldBack(const OpenElement& open) {
    m_heldBack.resize(open.firstHeldBack);
    m_heldBytes.resize(open.firstHeldByte);
}

void IndentationFilter::putBack(OpenElement& open) {
    xmlNodePtr element = open.element;
    for (std::size_t i = open.firstHeldBack; i < m_heldBack.size(); ++i) {
        const HeldBack& held = m_heldBack[i];
        xmlNodePtr text = xmlNewDocTextLen(element->doc, AsXml(m_heldBytes.data() + held.offset),
                                           static_cast<int>(held.length));
        if (text == nullptr) {
            xmlStopParser(m_context);
            return;
        }
        LinkBefore(element, text, held.after != nullptr ? held.after->next : element->children);
    }
    forgetHeldBack(open);
    // The parser appends later characters to its last text node using
    // lengths it keeps for the nodes it made itself; zero makes it measure
    // a node it did not make.
    m_context->nodelen = 0;
    m_context->nodemem = 0;
}

namespace {

bool HoldsElementsWithoutText(xmlNodePtr element) {
    bool elements = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
            child->type == XML_ENTITY_REF_NODE)
            return false;
        elements = elements || child->type == XML_ELEMENT_NODE;
    }
    return elements;
}

}  // namespace

PreservedSpaceShield::PreservedSpaceShield(xmlDocPtr doc) {
    ForEachElementWithSpace(doc, [this](xmlNodePtr element, bool preserve) {
        if (preserve && HoldsElementsWithoutText(element)) shield(element);
    });
}

PreservedSpaceShield::~PreservedSpaceShield() {
    for (xmlNodePtr empty : m_shields) {
        xmlUnlinkNode(empty);
        xmlFreeNode(empty);
    }
}

void PreservedSpaceShield::shield(xmlNodePtr element) {
    xmlNodePtr empty = xmlNewDocText(element->doc, AsXml(""));
    if (empty == nullptr) Raise(E_OUTOFMEMORY, "cannot serialise the document");
    LinkBefore(element, empty, element->children);
    m_shields.push_back(empty);
}

}  // namespace zevxmlul::dom
