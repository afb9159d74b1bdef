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

#include "dom/internal.h"
#include "dom/parsing.h"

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

// psvi of an open element, while it is parsed: a few flags, and above them
// the 1-based index of its first run (0 when it has none). Its runs are the
// last of all when it ends: every descendant has taken its own away by then.
namespace {

constexpr std::uintptr_t kKeptIndentation = 1;  // received whitespace holding a line break
constexpr std::uintptr_t kHoldsData = 2;        // received CDATA, or data where runs may be skipped
constexpr std::uintptr_t kIrregularRun = 4;     // a run that is not a line feed and spaces
constexpr int kFirstRunShift = 3;

std::uintptr_t MarksOf(xmlNodePtr element) {
    return reinterpret_cast<std::uintptr_t>(element->psvi);
}
void SetMarks(xmlNodePtr element, std::uintptr_t marks) {
    element->psvi = reinterpret_cast<void*>(marks);
}
std::size_t FirstRunOf(std::uintptr_t marks) {
    return static_cast<std::size_t>(marks >> kFirstRunShift);
}

// Whether the n bytes at p are all spaces. Indentation runs are often long,
// and of every length: they are compared a word at a time, the last word
// (or half or quarter word) overlapping the one before.
bool AllSpaces(const char* p, std::size_t n) {
    const auto spaces = [p](std::size_t at, auto word) {
        std::memcpy(&word, p + at, sizeof word);
        using Word = decltype(word);
        return word == static_cast<Word>(0x2020202020202020u);
    };
    if (n >= 8) {
        for (std::size_t at = 0; at + 8 < n; at += 8)
            if (!spaces(at, std::uint64_t{})) return false;
        return spaces(n - 8, std::uint64_t{});
    }
    if (n >= 4) return spaces(0, std::uint32_t{}) && spaces(n - 4, std::uint32_t{});
    return n == 0 || (p[0] == ' ' && p[n / 2] == ' ' && p[n - 1] == ' ');
}

bool IsPlainIndentation(std::string_view text) {
    return !text.empty() && text.front() == '\n' && AllSpaces(text.data() + 1, text.size() - 1);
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
    sax->endElementNs = &onEndElement;
    sax->characters = &onCharacters;
    sax->cdataBlock = &onCdata;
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

void SkippedBlanks::onEndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                                 const xmlChar* uri) {
    SkippedBlanks* blanks = ours(context);
    // The parser keeps the xml:space in force on each open element: "default"
    // or "preserve" there was declared on the element or an ancestor.
    if (blanks != nullptr && blanks->m_context->space != nullptr && *blanks->m_context->space >= 0)
        blanks->m_spaceDeclared = true;
    xmlNodePtr element = blanks != nullptr ? blanks->m_context->node : nullptr;
    if (element != nullptr && element->type == XML_ELEMENT_NODE && MarksOf(element) != 0) {
        ContainedInCallback(context, [&] { blanks->endElement(element); });
    }
    xmlSAX2EndElementNs(context, localName, prefix, uri);
}

// Most elements of an indented document need no more than their runs
// forgotten: all of them plain indentation, among elements only. Where a
// document type declaration is, entities put content into the tree that no
// callback here sees, so every element is looked at.
void SkippedBlanks::endElement(xmlNodePtr element) {
    const std::uintptr_t marks = MarksOf(element);
    const bool subset = m_context->myDoc != nullptr && (m_context->myDoc->intSubset != nullptr ||
                                                        m_context->myDoc->extSubset != nullptr);
    if (!subset && (marks & kKeptIndentation) == 0) {
        const std::size_t first = FirstRunOf(marks);
        if (first == 0 || (marks & (kHoldsData | kIrregularRun)) == 0) {
            SetMarks(element, 0);
            if (first != 0) forgetRunsFrom(first);
            return;
        }
    }
    // Runs are only ever skipped outside preserved content.
    settleElement(element, (marks & kKeptIndentation) != 0 && IsPreserved(element));
}

void SkippedBlanks::forgetRunsFrom(std::size_t first) {
    m_bytes.resize(m_runs[first - 1].offset);
    m_runs.resize(first - 1);
}

void SkippedBlanks::onCharacters(void* context, const xmlChar* characters, int length) {
    xmlSAX2Characters(context, characters, length);
    if (length <= 0) return;
    if (SkippedBlanks* blanks = ours(context))
        blanks->noteText(blanks->m_context->node, characters, length);
}

void SkippedBlanks::onCdata(void* context, const xmlChar* characters, int length) {
    SkippedBlanks* blanks = ours(context);
    xmlNodePtr element = blanks != nullptr ? blanks->m_context->node : nullptr;
    const bool inElement = element != nullptr && element->type == XML_ELEMENT_NODE;
    // libxml2 appends a section to a section that is the element's last
    // child; whitespace skipped between the two must stand there first, or
    // the two sections become one and the whitespace moves behind them.
    if (inElement) {
        try {
            blanks->putBackRunBeforeCdata(element);
        } catch (const _com_error&) {
            xmlStopParser(blanks->m_context);
            return;
        }
    }
    xmlSAX2CDataBlock(context, characters, length);
    if (inElement) SetMarks(element, MarksOf(element) | kHoldsData);
}

void SkippedBlanks::putBackRunBeforeCdata(xmlNodePtr element) {
    const std::uintptr_t marks = MarksOf(element);
    const std::size_t first = FirstRunOf(marks);
    // The element's runs are the last ones, its descendants' gone by now.
    if (first == 0 || m_runs.empty() || element->last == nullptr ||
        element->last->type != XML_CDATA_SECTION_NODE || m_runs.back().after != element->last)
        return;
    putBack(element, m_runs.back());
    const std::size_t last = m_runs.size();
    forgetRunsFrom(last);
    // Whitespace beside a section is data, whatever else the element holds.
    if (last == first) SetMarks(element, marks & ((std::uintptr_t{1} << kFirstRunShift) - 1));
}

void SkippedBlanks::onBlank(void* context, const xmlChar* characters, int length) {
    SkippedBlanks* blanks = ours(context);
    if (blanks == nullptr) {
        xmlSAX2Characters(context, characters, length);
        return;
    }
    ContainedInCallback(context,
                        [&] { blanks->noteRun(blanks->m_context->node, characters, length); });
}

void SkippedBlanks::noteRun(xmlNodePtr element, const xmlChar* characters, int length) {
    if (element == nullptr || element->type != XML_ELEMENT_NODE || length <= 0) return;
    const std::string_view bytes(reinterpret_cast<const char*>(characters),
                                 static_cast<std::size_t>(length));
    std::uintptr_t marks = MarksOf(element);
    const bool plain = IsPlainIndentation(bytes);
    // Filled in place: a whole Run built aside and copied in stalls on the
    // copy, once for each run of a document.
    Run& run = m_runs.emplace_back();
    run.after = element->last;
    run.offset = m_bytes.size();
    run.length = static_cast<std::uint32_t>(length);
    run.plain = plain;
    if (!plain) {
        m_bytes.append(bytes);
        marks |= kIrregularRun;
    }
    if (FirstRunOf(marks) == 0)
        marks |= static_cast<std::uintptr_t>(m_runs.size()) << kFirstRunShift;
    SetMarks(element, marks);
}

void SkippedBlanks::noteText(xmlNodePtr element, const xmlChar* characters, int length) {
    if (element == nullptr || element->type != XML_ELEMENT_NODE) return;
    const std::string_view text(reinterpret_cast<const char*>(characters),
                                static_cast<std::size_t>(length));
    if (!IsXmlSpace(text.front()) || !std::all_of(text.begin(), text.end(), IsXmlSpace)) {
        // The mark matters only where runs were skipped. Without a document
        // type (with one the marks go unused) the parser skips none in an
        // element whose first child is text, so an element whose text came
        // before any skipped run is left unmarked.
        const std::uintptr_t marks = MarksOf(element);
        const xmlNodePtr first = element->children;
        if (FirstRunOf(marks) != 0 || first == nullptr || first->type != XML_TEXT_NODE)
            SetMarks(element, marks | kHoldsData);
    } else if (HoldsLineBreak(text)) {
        SetMarks(element, MarksOf(element) | kKeptIndentation);
    }
}

std::string SkippedBlanks::bytesOf(const Run& run) const {
    if (run.plain) return "\n" + std::string(run.length - 1, ' ');
    return m_bytes.substr(run.offset, run.length);
}

void SkippedBlanks::settleElement(xmlNodePtr element, bool preserve) {
    const std::size_t first = FirstRunOf(MarksOf(element));
    SetMarks(element, 0);
    bool allOfThem = true;
    ContentKinds kinds;
    if (!preserve) {
        kinds = ContentKindsOf(element);
        allOfThem = kinds.data || !kinds.structure;
    }
    if (first != 0) {
        // Latest first, each put back after the child it followed.
        for (std::size_t index = m_runs.size(); index >= first; --index) {
            const Run& run = m_runs[index - 1];
            if (allOfThem || (!run.plain && !HoldsLineBreak(std::string_view(m_bytes).substr(
                                                run.offset, run.length))))
                putBack(element, run);
        }
        forgetRunsFrom(first);
    }
    if (!allOfThem && kinds.indentation) DropIndentation(element);
}

void SkippedBlanks::putBack(xmlNodePtr element, const Run& run) {
    const std::string bytes = bytesOf(run);
    xmlNodePtr text =
        xmlNewDocTextLen(element->doc, AsXml(bytes.c_str()), static_cast<int>(bytes.size()));
    if (text == nullptr) throw _com_error(E_OUTOFMEMORY, "cannot load the document");
    LinkBefore(element, text, run.after != nullptr ? run.after->next : element->children);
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
