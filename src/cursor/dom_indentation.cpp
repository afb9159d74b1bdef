// Indentation: dropped when a document loads (most of it never becomes a
// node: the parser skips it, and what it skipped wrongly is put back), and
// kept out of xml:space="preserve" content when it is saved.

#include <libxml/SAX2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cursor/dom_internal.h"
#include "cursor/dom_parsing.h"

namespace zevxmlul::dom {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool IsWhitespaceOnly(const xmlChar* text) {
    if (text == nullptr) return true;
    for (; *text; ++text)
        if (!IsXmlSpace(static_cast<char>(*text))) return false;
    return true;
}

namespace {

// xml:space on this element: 1 preserve, 0 default, -1 not given. A parsed
// attribute is in the xml namespace; one assigned through the cursor is
// named "xml:space" as written.
int DeclaredSpace(xmlNodePtr element) {
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        const char* name = reinterpret_cast<const char*>(attribute->name);
        const bool inXmlNamespace =
            attribute->ns != nullptr && attribute->ns->prefix != nullptr &&
            std::strcmp(reinterpret_cast<const char*>(attribute->ns->prefix), "xml") == 0;
        const bool isSpace = inXmlNamespace
                                 ? std::strcmp(name, "space") == 0
                                 : attribute->ns == nullptr && std::strcmp(name, "xml:space") == 0;
        if (!isSpace) continue;
        const std::string value =
            TakeXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute)));
        if (value == "preserve") return 1;
        if (value == "default") return 0;
    }
    return -1;
}

bool HoldsLineBreak(std::string_view text) {
    return text.find_first_of("\n\r") != std::string_view::npos;
}

std::string_view ViewOf(const xmlChar* text) {
    return text == nullptr ? std::string_view()
                           : std::string_view(reinterpret_cast<const char*>(text));
}

// What an element's children are made of, as the indentation rule sees them.
struct ContentKinds {
    bool data = false;         // text that is not only whitespace, CDATA, entity references
    bool structure = false;    // elements, comments, processing instructions
    bool indentation = false;  // whitespace-only text holding a line break
};

ContentKinds ContentKindsOf(xmlNodePtr element) {
    ContentKinds kinds;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        switch (child->type) {
        case XML_ELEMENT_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: kinds.structure = true; break;
        case XML_TEXT_NODE:
            if (!IsWhitespaceOnly(child->content)) {
                kinds.data = true;
            } else if (HoldsLineBreak(ViewOf(child->content))) {
                kinds.indentation = true;
            }
            break;
        default: kinds.data = true;
        }
    }
    return kinds;
}

void DropIndentation(xmlNodePtr element) {
    for (xmlNodePtr child = element->children; child;) {
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE && IsWhitespaceOnly(child->content) &&
            HoldsLineBreak(ViewOf(child->content))) {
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

// psvi of an open element: the 1-based index of its last run, shifted left
// by one, with the low bit set when it received whitespace holding a line
// break.
namespace {

std::uintptr_t MarksOf(xmlNodePtr element) {
    return reinterpret_cast<std::uintptr_t>(element->psvi);
}
void SetMarks(xmlNodePtr element, std::uintptr_t marks) {
    element->psvi = reinterpret_cast<void*>(marks);
}
std::size_t LastRunOf(std::uintptr_t marks) { return static_cast<std::size_t>(marks >> 1); }

bool IsPlainIndentation(std::string_view text) {
    if (text.size() < 2 || text.front() != '\n') return false;
    // Indentation runs are often long: spaces are compared a word at a time.
    constexpr std::uint64_t kSpaces = 0x2020202020202020u;
    std::size_t i = 1;
    for (std::uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word != kSpaces) return false;
    }
    for (; i < text.size(); ++i)
        if (text[i] != ' ') return false;
    return true;
}

// Whether xml:space="preserve" is in force on element, as declared on it or
// its nearest ancestor that declares it.
bool IsPreserved(xmlNodePtr element) {
    for (xmlNodePtr node = element; node != nullptr && node->type == XML_ELEMENT_NODE;
         node = node->parent) {
        const int space = DeclaredSpace(node);
        if (space != -1) return space == 1;
    }
    return false;
}

}  // namespace

SkippedBlanks::SkippedBlanks(xmlParserCtxtPtr context) : m_context(context) {
    xmlSAXHandlerPtr sax = context->sax;
    sax->startElementNs = &onStartElement;
    sax->endElementNs = &onEndElement;
    sax->characters = &onCharacters;
    sax->ignorableWhitespace = &onBlank;
    context->_private = this;
}

void SkippedBlanks::detach() { m_context->_private = nullptr; }

// Entity content is parsed in contexts of its own that share our _private,
// into nodes that are copied later: those pass straight through, keeping
// all their whitespace, and settle() sorts them out.
SkippedBlanks* SkippedBlanks::ours(void* context) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* blanks = static_cast<SkippedBlanks*>(parser->_private);
    return blanks != nullptr && blanks->m_context == parser ? blanks : nullptr;
}

void SkippedBlanks::onStartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                                   const xmlChar* uri, int namespaceCount,
                                   const xmlChar** namespaces, int attributeCount,
                                   int defaultedCount, const xmlChar** attributes) {
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces,
                          attributeCount, defaultedCount, attributes);
    SkippedBlanks* blanks = ours(context);
    if (blanks == nullptr || blanks->m_spaceDeclared) return;
    // Attributes come in fives: local name, prefix, URI, value start, value end.
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar* const* attribute = attributes + 5 * i;
        if (attribute[1] != nullptr && xmlStrEqual(attribute[1], AsXml("xml")) &&
            xmlStrEqual(attribute[0], AsXml("space")))
            blanks->m_spaceDeclared = true;
    }
}

void SkippedBlanks::onEndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                                 const xmlChar* uri) {
    SkippedBlanks* blanks = ours(context);
    xmlNodePtr element = blanks != nullptr ? blanks->m_context->node : nullptr;
    if (element != nullptr && element->type == XML_ELEMENT_NODE && MarksOf(element) != 0) {
        try {
            // Runs are only ever skipped outside preserved content.
            blanks->settleElement(element, (MarksOf(element) & 1) != 0 && IsPreserved(element));
        } catch (const _com_error&) {
            xmlStopParser(blanks->m_context);
        }
    }
    xmlSAX2EndElementNs(context, localName, prefix, uri);
}

void SkippedBlanks::onCharacters(void* context, const xmlChar* characters, int length) {
    xmlSAX2Characters(context, characters, length);
    if (length <= 0 || !IsXmlSpace(static_cast<char>(characters[0]))) return;
    if (SkippedBlanks* blanks = ours(context))
        blanks->noteKeptWhitespace(blanks->m_context->node, characters, length);
}

void SkippedBlanks::onBlank(void* context, const xmlChar* characters, int length) {
    SkippedBlanks* blanks = ours(context);
    if (blanks == nullptr) {
        xmlSAX2Characters(context, characters, length);
        return;
    }
    blanks->noteRun(blanks->m_context->node, characters, length);
}

void SkippedBlanks::noteRun(xmlNodePtr element, const xmlChar* characters, int length) {
    if (element == nullptr || element->type != XML_ELEMENT_NODE || length <= 0) return;
    const std::string_view bytes(reinterpret_cast<const char*>(characters),
                                 static_cast<std::size_t>(length));
    const std::uintptr_t marks = MarksOf(element);
    const bool plain = IsPlainIndentation(bytes);
    // Filled in place: a whole Run built aside and copied in stalls on the
    // copy, once for each run of a document.
    Run& run = m_runs.emplace_back();
    run.after = element->last;
    run.offset = m_bytes.size();
    run.length = static_cast<std::uint32_t>(length);
    run.previous = static_cast<std::uint32_t>(LastRunOf(marks));
    run.plain = plain;
    if (!plain) m_bytes.append(bytes);
    SetMarks(element, (static_cast<std::uintptr_t>(m_runs.size()) << 1) | (marks & 1));
}

void SkippedBlanks::noteKeptWhitespace(xmlNodePtr element, const xmlChar* characters, int length) {
    if (element == nullptr || element->type != XML_ELEMENT_NODE || (MarksOf(element) & 1) != 0)
        return;
    const std::string_view text(reinterpret_cast<const char*>(characters),
                                static_cast<std::size_t>(length));
    if (HoldsLineBreak(text) && std::all_of(text.begin(), text.end(), IsXmlSpace))
        SetMarks(element, MarksOf(element) | 1);
}

std::string SkippedBlanks::bytesOf(const Run& run) const {
    if (run.plain) return "\n" + std::string(run.length - 1, ' ');
    return m_bytes.substr(run.offset, run.length);
}

void SkippedBlanks::settleElement(xmlNodePtr element, bool preserve) {
    const std::size_t last = LastRunOf(MarksOf(element));
    SetMarks(element, 0);
    bool allOfThem = true;
    ContentKinds kinds;
    if (!preserve) {
        kinds = ContentKindsOf(element);
        allOfThem = kinds.data || !kinds.structure;
    }
    std::size_t earliest = 0;
    for (std::size_t index = last; index != 0; index = m_runs[index - 1].previous) {
        earliest = index;
        const Run& run = m_runs[index - 1];
        if (!allOfThem &&
            (run.plain || HoldsLineBreak(std::string_view(m_bytes).substr(run.offset, run.length))))
            continue;
        const std::string bytes = bytesOf(run);
        xmlNodePtr text =
            xmlNewDocTextLen(element->doc, AsXml(bytes.c_str()), static_cast<int>(bytes.size()));
        if (text == nullptr) throw _com_error(E_OUTOFMEMORY, "cannot load the document");
        LinkBefore(element, text, run.after != nullptr ? run.after->next : element->children);
    }
    if (!allOfThem && kinds.indentation) DropIndentation(element);
    // The element is closed: every later run belongs to its descendants,
    // which are settled already.
    if (earliest != 0) {
        m_bytes.resize(m_runs[earliest - 1].offset);
        m_runs.resize(earliest - 1);
    }
}

bool SkippedBlanks::settle(xmlDocPtr doc) {
    if (doc->intSubset == nullptr && doc->extSubset == nullptr) return m_spaceDeclared;
    return ForEachElementWithSpace(
        doc, [this](xmlNodePtr element, bool preserve) { settleElement(element, preserve); });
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
