#include "cursor/dom.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cursor/document_factory.h"
#include "cursor/text_checks.h"
#include "frame/file_io.h"

namespace zevxmlul::dom {

// ---------------------------------------------------------------------------
// Trees and counted node references
//
// A Tree owns one libxml2 document and every subtree that has left it (the
// orphans: removed nodes and created nodes not yet inserted). It lives while
// the Document or any Node refers to it. Each node carries the number of Node
// references to it in its _private field; an orphan subtree is freed as soon
// as no node in it is referenced, and whatever is left goes with the tree.
// ---------------------------------------------------------------------------

class Tree {
public:
    explicit Tree(xmlDocPtr doc) : m_doc(doc) { m_doc->_private = this; }
    ~Tree() {
        for (xmlNodePtr orphan : m_orphans) xmlFreeNode(orphan);
        xmlFreeDoc(m_doc);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    static Tree* of(xmlNodePtr node) { return static_cast<Tree*>(node->doc->_private); }

    xmlDocPtr doc() const { return m_doc; }
    void retain() { ++m_references; }
    void release() {
        if (--m_references == 0) delete this;
    }

    void adoptOrphan(xmlNodePtr root) { m_orphans.insert(root); }
    void forgetOrphan(xmlNodePtr root) { m_orphans.erase(root); }
    bool hasOrphans() const { return !m_orphans.empty(); }
    bool isOrphan(xmlNodePtr root) const { return m_orphans.count(root) != 0; }

    // Set once an xml:space attribute may be in the tree; saving then keeps
    // indentation out of preserved content.
    bool mayPreserveSpace() const { return m_mayPreserveSpace; }
    void noteSpaceAttribute() { m_mayPreserveSpace = true; }

private:
    xmlDocPtr m_doc;
    bool m_mayPreserveSpace = false;
    std::size_t m_references = 0;
    std::unordered_set<xmlNodePtr> m_orphans;
};

namespace {

bool isDocumentNode(xmlNodePtr node) {
    return node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE;
}

std::uintptr_t pinsOf(xmlNodePtr node) { return reinterpret_cast<std::uintptr_t>(node->_private); }
void setPins(xmlNodePtr node, std::uintptr_t pins) { node->_private = reinterpret_cast<void*>(pins); }

bool subtreeIsReferenced(xmlNodePtr root) {
    std::vector<xmlNodePtr> pending{root};
    while (!pending.empty()) {
        xmlNodePtr node = pending.back();
        pending.pop_back();
        if (pinsOf(node) != 0) return true;
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
                if (pinsOf(reinterpret_cast<xmlNodePtr>(attribute)) != 0) return true;
        }
        if (node->type != XML_ATTRIBUTE_NODE && node->type != XML_ENTITY_REF_NODE)
            for (xmlNodePtr child = node->children; child; child = child->next) pending.push_back(child);
    }
    return false;
}

xmlNodePtr topOf(xmlNodePtr node) {
    while (node->parent != nullptr) node = node->parent;
    return node;
}

// Frees the orphan subtree that holds node once nothing in it is referenced.
void collectIfUnreferenced(Tree& tree, xmlNodePtr node) {
    if (!tree.hasOrphans()) return;
    xmlNodePtr top = topOf(node);
    if (isDocumentNode(top) || !tree.isOrphan(top) || subtreeIsReferenced(top)) return;
    tree.forgetOrphan(top);
    xmlFreeNode(top);
}

// A node that has just left the tree: kept as an orphan while referenced.
void detached(Tree& tree, xmlNodePtr node) {
    if (subtreeIsReferenced(node)) {
        tree.adoptOrphan(node);
    } else {
        xmlFreeNode(node);
    }
}

void acquire(xmlNodePtr node) {
    Tree::of(node)->retain();
    if (!isDocumentNode(node)) setPins(node, pinsOf(node) + 1);
}

void release(xmlNodePtr node) {
    Tree* tree = Tree::of(node);
    if (!isDocumentNode(node)) {
        setPins(node, pinsOf(node) - 1);
        if (pinsOf(node) == 0) collectIfUnreferenced(*tree, node);
    }
    tree->release();
}

}  // namespace

struct NodeAccess {
    static xmlNodePtr raw(const Node& node) { return static_cast<xmlNodePtr>(node.m_impl); }
    static Node wrap(xmlNodePtr raw) {
        Node node;
        if (raw != nullptr) {
            acquire(raw);
            node.m_impl = raw;
        }
        return node;
    }
};

Node::Node(const Node& other) noexcept : m_impl(other.m_impl) {
    if (m_impl != nullptr) acquire(static_cast<xmlNodePtr>(m_impl));
}

Node::Node(Node&& other) noexcept : m_impl(other.m_impl) { other.m_impl = nullptr; }

Node& Node::operator=(const Node& other) noexcept {
    // Take the new reference before letting go of the old one.
    if (other.m_impl != nullptr) acquire(static_cast<xmlNodePtr>(other.m_impl));
    if (m_impl != nullptr) release(static_cast<xmlNodePtr>(m_impl));
    m_impl = other.m_impl;
    return *this;
}

Node& Node::operator=(Node&& other) noexcept {
    if (this != &other) {
        if (m_impl != nullptr) release(static_cast<xmlNodePtr>(m_impl));
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

Node::~Node() {
    if (m_impl != nullptr) release(static_cast<xmlNodePtr>(m_impl));
}

namespace {

using Access = NodeAccess;

const xmlChar* asXml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

std::string fromXml(const xmlChar* text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// Takes the result of a libxml2 call that returns memory the caller frees.
std::string takeXml(xmlChar* text) {
    std::string result = fromXml(text);
    xmlFree(text);
    return result;
}

xmlNodePtr require(const Node& node) {
    xmlNodePtr raw = Access::raw(node);
    if (raw == nullptr) throw _com_error(E_POINTER, "no node");
    return raw;
}

// Links node in before reference (or last when reference is null) by hand:
// libxml2's own insert calls merge adjacent text nodes and free the one given.
void linkBefore(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr reference) {
    node->parent = parent;
    if (reference != nullptr) {
        node->next = reference;
        node->prev = reference->prev;
        if (reference->prev) reference->prev->next = node; else parent->children = node;
        reference->prev = node;
    } else {
        node->next = nullptr;
        node->prev = parent->last;
        if (parent->last) parent->last->next = node; else parent->children = node;
        parent->last = node;
    }
}

[[noreturn]] void refuseStructure(const char* why) { throw _com_error(E_FAIL, why); }

std::string qualifiedName(const xmlChar* name, xmlNsPtr ns) {
    if (ns != nullptr && ns->prefix != nullptr) return fromXml(ns->prefix) + ":" + fromXml(name);
    return fromXml(name);
}

void requireXmlName(const char* name, const char* what) {
    if (name == nullptr || *name == '\0') throw _com_error(E_INVALIDARG, std::string("empty ") + what);
    // libxml2's parser refuses longer names: such a document could be written
    // but never loaded again.
    if (std::strlen(name) > XML_MAX_NAME_LENGTH)
        throw _com_error(E_INVALIDARG, std::string("the ") + what + " is longer than 50,000 bytes");
    // A name with more than one colon, or one at either end, is not a
    // qualified name, and namespace-aware parsing would not read it back.
    if (!IsValidUtf8(name) || xmlValidateName(asXml(name), 0) != 0 || xmlValidateQName(asXml(name), 0) != 0)
        throw _com_error(E_INVALIDARG, std::string("not a valid XML ") + what + ": \"" + name + "\"");
}

void requireXmlText(const char* text) {
    if (!IsValidUtf8(text)) throw _com_error(HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), "text");
    if (!HoldsOnlyXmlCharacters(text))
        throw _com_error(E_INVALIDARG, "the text holds a character that XML 1.0 cannot carry");
}

// libxml2's parser refuses a text node of more than 10,000,000 bytes and an
// attribute value of 10,000,000 bytes as written in the file, counted with a
// few bytes of look-ahead. Anything larger could be saved but not loaded
// again; these limits stay clear of the parser's.
constexpr std::size_t kMaxText = XML_MAX_TEXT_LENGTH - 100000;
constexpr std::size_t kMaxWrittenAttributeValue = XML_MAX_TEXT_LENGTH - 100000;

void requireLoadableText(const char* text) {
    if (std::strlen(text) > kMaxText)
        throw _com_error(E_INVALIDARG, "the text is too long to be read back (about 10 MB)");
}

// The length of an attribute value once the serialiser has escaped it.
std::size_t writtenAttributeLength(const char* value) {
    std::size_t length = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        switch (*c) {
        case '&': length += 5; break;   // &amp;
        case '<':
        case '>': length += 4; break;   // &lt; &gt;
        case '"': length += 6; break;   // &quot;
        case '\t': length += 4; break;  // &#9;
        case '\n':
        case '\r': length += 5; break;  // &#10; &#13;
        default: length += 1;
        }
    }
    return length;
}

void requireLoadableAttributeValue(const char* value) {
    if (writtenAttributeLength(value) > kMaxWrittenAttributeValue)
        throw _com_error(E_INVALIDARG, "the attribute value is too long to be read back (about 10 MB)");
}

// ---------------------------------------------------------------------------
// Process-wide set-up, done once, and the per-call guard that keeps libxml2's
// per-thread settings as the host program had them.
// ---------------------------------------------------------------------------

thread_local bool t_parsingOurs = false;
thread_local std::string* t_firstError = nullptr;
xmlExternalEntityLoader g_previousLoader = nullptr;

// Our documents load nothing but their own bytes: no external DTD, entity or
// XInclude. Other users of libxml2 in the process keep the loader they had.
xmlParserInputPtr refuseExternalLoads(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (t_parsingOurs) return nullptr;
    return g_previousLoader != nullptr ? g_previousLoader(url, id, context) : nullptr;
}

void initialiseLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        g_previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&refuseExternalLoads);
    });
}

void ignoreGenericMessage(void*, const char*, ...) {}

void recordError(void*, xmlErrorPtr error) {
    if (t_firstError == nullptr || error == nullptr || error->level < XML_ERR_ERROR) return;
    // Undeclared namespace prefixes do not fail a load; they are not its reason.
    if (error->domain == XML_FROM_NAMESPACE) return;
    if (!t_firstError->empty() || error->message == nullptr) return;
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    *t_firstError = message;
}

// Set up before anything reads libxml2's per-thread globals: their first
// read on a thread creates that thread's state, which needs the library
// initialised.
struct LibxmlInitialised {
    LibxmlInitialised() { initialiseLibxml(); }
};

class LibxmlCallGuard : private LibxmlInitialised {
public:
    explicit LibxmlCallGuard(std::string* errorSink = nullptr)
        : LibxmlInitialised(),
          m_genericHandler(xmlGenericError),
          m_genericContext(xmlGenericErrorContext),
          m_structuredHandler(xmlStructuredError),
          m_structuredContext(xmlStructuredErrorContext),
          m_indentOutput(xmlIndentTreeOutput),
          m_indentString(xmlTreeIndentString),
          m_noEmptyTags(xmlSaveNoEmptyTags),
          m_previousSink(t_firstError) {
        xmlSetGenericErrorFunc(nullptr, &ignoreGenericMessage);
        xmlSetStructuredErrorFunc(nullptr, &recordError);
        xmlIndentTreeOutput = 1;
        xmlTreeIndentString = "  ";
        xmlSaveNoEmptyTags = 0;
        t_firstError = errorSink;
    }
    ~LibxmlCallGuard() {
        t_firstError = m_previousSink;
        xmlSaveNoEmptyTags = m_noEmptyTags;
        xmlTreeIndentString = m_indentString;
        xmlIndentTreeOutput = m_indentOutput;
        xmlSetStructuredErrorFunc(m_structuredContext, m_structuredHandler);
        xmlSetGenericErrorFunc(m_genericContext, m_genericHandler);
    }
    LibxmlCallGuard(const LibxmlCallGuard&) = delete;
    LibxmlCallGuard& operator=(const LibxmlCallGuard&) = delete;

private:
    xmlGenericErrorFunc m_genericHandler;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structuredHandler;
    void* m_structuredContext;
    int m_indentOutput;
    const char* m_indentString;
    int m_noEmptyTags;
    std::string* m_previousSink;
};

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------

// Internal entities are expanded while parsing, under libxml2's depth and
// amplification limits, so no later text read can blow up.
constexpr int kParseOptions = XML_PARSE_NOENT | XML_PARSE_NONET |
                              XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOXINCNODE;

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isWhitespaceOnly(std::string_view text) { return std::all_of(text.begin(), text.end(), isXmlSpace); }

bool isWhitespaceOnly(const xmlChar* text) {
    if (text == nullptr) return true;
    for (; *text; ++text)
        if (!isXmlSpace(static_cast<char>(*text))) return false;
    return true;
}

// xml:space on this element: 1 preserve, 0 default, -1 not given. A parsed
// attribute is in the xml namespace; one assigned through the cursor is
// named "xml:space" as written.
int declaredSpace(xmlNodePtr element) {
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        const char* name = reinterpret_cast<const char*>(attribute->name);
        const bool inXmlNamespace =
            attribute->ns != nullptr && attribute->ns->prefix != nullptr &&
            std::strcmp(reinterpret_cast<const char*>(attribute->ns->prefix), "xml") == 0;
        const bool isSpace = inXmlNamespace ? std::strcmp(name, "space") == 0
                                            : attribute->ns == nullptr && std::strcmp(name, "xml:space") == 0;
        if (!isSpace) continue;
        const std::string value = takeXml(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute)));
        if (value == "preserve") return 1;
        if (value == "default") return 0;
    }
    return -1;
}

// Element-only content: only elements, comments, PIs and whitespace-only text,
// with at least one node that is not text. Text there is indentation.
bool holdsIndentationOnly(xmlNodePtr element) {
    bool structure = false;
    bool whitespace = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        switch (child->type) {
        case XML_ELEMENT_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: structure = true; break;
        case XML_TEXT_NODE:
            if (!isWhitespaceOnly(child->content)) return false;
            whitespace = true;
            break;
        default: return false;  // CDATA, entity references: data
        }
    }
    return structure && whitespace;
}

void dropIndentation(xmlNodePtr element) {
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
bool forEachElementWithSpace(xmlDocPtr doc, Visit&& visit) {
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
        const int space = declaredSpace(next.element);
        spaceDeclared = spaceDeclared || space != -1;
        const bool preserve = space == 1 || (space == -1 && next.inheritedPreserve);
        visit(next.element, preserve);
        for (xmlNodePtr child = next.element->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) pending.push_back({child, preserve});
    }
    return spaceDeclared;
}

// Removes the whitespace that only indents element-only content, so that a
// loaded tree is the same whether its file was indented or not. Returns
// whether any element declares xml:space.
bool removeIndentation(xmlDocPtr doc) {
    return forEachElementWithSpace(doc, [](xmlNodePtr element, bool preserve) {
        if (!preserve && holdsIndentationOnly(element)) dropIndentation(element);
    });
}

// Drops the same indentation while the document is parsed, so that its text
// nodes are never made: whitespace-only text is held back per open element
// and put into the tree only once the element turns out to hold data (other
// text, CDATA, or nothing but that whitespace). The result is the tree that
// removeIndentation gives. Documents with a DTD may copy entity content into
// the tree past these callbacks; for them the filter steps aside and the
// caller runs removeIndentation after the parse.
class IndentationFilter {
public:
    explicit IndentationFilter(xmlParserCtxtPtr context) : m_context(context) {
        xmlSAXHandlerPtr sax = context->sax;
        sax->startElementNs = &onStartElement;
        sax->endElementNs = &onEndElement;
        sax->characters = &onCharacters;
        sax->ignorableWhitespace = &onCharacters;
        sax->cdataBlock = &onCdata;
        context->_private = this;
    }
    ~IndentationFilter() { m_context->_private = nullptr; }
    IndentationFilter(const IndentationFilter&) = delete;
    IndentationFilter& operator=(const IndentationFilter&) = delete;

    bool steppedAside() const { return m_steppedAside; }
    bool spaceDeclared() const { return m_spaceDeclared; }

private:
    // Held-back runs of all open elements live in one list and one string,
    // in the order of the open elements, so holding back allocates nothing
    // per element.
    struct HeldBack {
        xmlNodePtr after;  // the child it follows; null when it comes first
        std::size_t offset;
        std::size_t length;
    };
    struct OpenElement {
        xmlNodePtr element;
        bool preserve;
        bool holdsData;
        std::size_t firstHeldBack;
        std::size_t firstHeldByte;
    };

    static IndentationFilter* filterFor(void* context) {
        // Entity content is parsed in contexts of its own that share our
        // _private; those pass straight through.
        auto* filter = static_cast<IndentationFilter*>(static_cast<xmlParserCtxtPtr>(context)->_private);
        return filter != nullptr && filter->m_context == context && !filter->m_steppedAside ? filter : nullptr;
    }

    // The open element that the parser is adding children to, when the
    // filter is watching it.
    OpenElement* current() {
        if (m_open.empty() || m_open.back().element != m_context->node) return nullptr;
        return &m_open.back();
    }

    static void onStartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                               int attributeCount, int defaultedCount, const xmlChar** attributes) {
        xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                              defaultedCount, attributes);
        if (IndentationFilter* filter = filterFor(context)) filter->opened();
    }

    static void onEndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri) {
        if (IndentationFilter* filter = filterFor(context)) filter->closing();
        xmlSAX2EndElementNs(context, localName, prefix, uri);
    }

    static void onCharacters(void* context, const xmlChar* characters, int length) {
        IndentationFilter* filter = filterFor(context);
        if (filter == nullptr || !filter->holdBack(characters, length))
            xmlSAX2Characters(context, characters, length);
    }

    static void onCdata(void* context, const xmlChar* characters, int length) {
        if (IndentationFilter* filter = filterFor(context)) filter->dataArrives();
        xmlSAX2CDataBlock(context, characters, length);
    }

    void opened() {
        xmlNodePtr element = m_context->node;
        if (element == nullptr || element->type != XML_ELEMENT_NODE) return;
        if (!m_open.empty() && m_open.back().element == element) return;  // not made (out of memory)
        if (m_open.empty() && element->doc != nullptr &&
            (element->doc->intSubset != nullptr || element->doc->extSubset != nullptr)) {
            m_steppedAside = true;
            return;
        }
        const int space = declaredSpace(element);
        m_spaceDeclared = m_spaceDeclared || space != -1;
        const bool inherited = !m_open.empty() && m_open.back().preserve;
        m_open.push_back(OpenElement{element, space == 1 || (space == -1 && inherited), false, m_heldBack.size(),
                                     m_heldBytes.size()});
    }

    // Whitespace-only text of an element that may hold element-only content
    // is kept aside; true when it was.
    bool holdBack(const xmlChar* characters, int length) {
        OpenElement* open = current();
        if (open == nullptr || open->preserve || open->holdsData) return false;
        const std::string_view text(reinterpret_cast<const char*>(characters), static_cast<std::size_t>(length));
        if (!isWhitespaceOnly(text)) {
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
    void dataArrives() {
        OpenElement* open = current();
        if (open == nullptr || open->holdsData) return;
        open->holdsData = true;
        if (m_heldBack.size() > open->firstHeldBack) putBack(*open);
    }

    void closing() {
        OpenElement* open = current();
        if (open == nullptr) return;
        // Whitespace that is an element's only content is data, not indentation.
        if (m_heldBack.size() > open->firstHeldBack && open->element->children == nullptr) putBack(*open);
        forgetHeldBack(*open);
        m_open.pop_back();
    }

    void forgetHeldBack(const OpenElement& open) {
        m_heldBack.resize(open.firstHeldBack);
        m_heldBytes.resize(open.firstHeldByte);
    }

    void putBack(OpenElement& open) {
        xmlNodePtr element = open.element;
        for (std::size_t i = open.firstHeldBack; i < m_heldBack.size(); ++i) {
            const HeldBack& held = m_heldBack[i];
            xmlNodePtr text = xmlNewDocTextLen(element->doc, asXml(m_heldBytes.data() + held.offset),
                                               static_cast<int>(held.length));
            if (text == nullptr) {
                xmlStopParser(m_context);
                return;
            }
            linkBefore(element, text, held.after != nullptr ? held.after->next : element->children);
        }
        forgetHeldBack(open);
        // The parser appends later characters to its last text node using
        // lengths it keeps for the nodes it made itself; zero makes it measure
        // a node it did not make.
        m_context->nodelen = 0;
        m_context->nodemem = 0;
    }

    xmlParserCtxtPtr m_context;
    std::vector<OpenElement> m_open;
    std::vector<HeldBack> m_heldBack;
    std::string m_heldBytes;
    bool m_steppedAside = false;
    bool m_spaceDeclared = false;
};


bool holdsElementsWithoutText(xmlNodePtr element) {
    bool elements = false;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
            child->type == XML_ENTITY_REF_NODE)
            return false;
        elements = elements || child->type == XML_ELEMENT_NODE;
    }
    return elements;
}

// The serialiser indents every element that holds no text. Inside
// xml:space="preserve" that indentation would become data, so each such
// element gets an empty text node for the time of the save: it writes
// nothing and keeps the serialiser from indenting there.
class PreservedSpaceShield {
public:
    explicit PreservedSpaceShield(xmlDocPtr doc) {
        forEachElementWithSpace(doc, [this](xmlNodePtr element, bool preserve) {
            if (preserve && holdsElementsWithoutText(element)) shield(element);
        });
    }
    ~PreservedSpaceShield() {
        for (xmlNodePtr empty : m_shields) {
            xmlUnlinkNode(empty);
            xmlFreeNode(empty);
        }
    }
    PreservedSpaceShield(const PreservedSpaceShield&) = delete;
    PreservedSpaceShield& operator=(const PreservedSpaceShield&) = delete;

private:
    void shield(xmlNodePtr element) {
        xmlNodePtr empty = xmlNewDocText(element->doc, asXml(""));
        if (empty == nullptr) throw _com_error(E_OUTOFMEMORY, "cannot serialise the document");
        linkBefore(element, empty, element->children);
        m_shields.push_back(empty);
    }

    std::vector<xmlNodePtr> m_shields;
};

// The bytes of a document on their way to the parser, from memory or from a
// file, handed over through a read callback as libxml2 asks for them. Given
// one large block of memory instead, libxml2 refuses an attribute value that
// stands beyond the first 10 MB ("Huge input lookup"); read from a file, the
// document needs no copy of its own in memory.
//
// libxml2 takes a NUL character for the end of the input, so a document
// holding one would load without whatever follows it and a write-back would
// lose that part: the input fails when it meets one.
class ParserInput {
public:
    explicit ParserInput(std::string_view bytes) : m_memory(bytes) {}
    explicit ParserInput(frame::FileReader& file) : m_file(&file) {}

    bool metNul() const { return m_metNul; }
    bool failedReading() const { return m_failedReading; }

    static int read(void* input, char* buffer, int length) {
        return static_cast<ParserInput*>(input)->next(buffer, static_cast<std::size_t>(length));
    }

private:
    int next(char* buffer, std::size_t length) {
        long count = 0;
        if (m_file != nullptr) {
            count = m_file->Read(buffer, length);
            if (count < 0) {
                m_failedReading = true;
                return -1;
            }
        } else {
            count = static_cast<long>(std::min(length, m_memory.size()));
            std::memcpy(buffer, m_memory.data(), static_cast<std::size_t>(count));
            m_memory.remove_prefix(static_cast<std::size_t>(count));
        }
        const std::string_view piece(buffer, static_cast<std::size_t>(count));
        if (m_unitWidth == 0) m_unitWidth = codeUnitWidth(piece);
        if (holdsNul(piece)) {
            m_metNul = true;
            return -1;
        }
        return static_cast<int>(count);
    }

    // The width of the code units of a document in a wide encoding (UTF-16 or
    // UCS-4, told by a byte-order mark or the bytes of "<?"), else 1.
    static std::size_t codeUnitWidth(std::string_view start) {
        const auto starts = [&](const char* prefix, std::size_t length) {
            return start.substr(0, length) == std::string_view(prefix, length);
        };
        if (starts("\xFF\xFE\0\0", 4) || starts("\0\0\xFE\xFF", 4) || starts("\0\0\0<", 4) ||
            starts("<\0\0\0", 4))
            return 4;
        if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || starts("<\0?\0", 4) || starts("\0<\0?", 4))
            return 2;
        return 1;
    }

    // Whether a code unit made only of zero bytes ends in this piece; code
    // units may straddle pieces.
    bool holdsNul(std::string_view piece) {
        if (m_unitWidth == 1) return piece.find('\0') != std::string_view::npos;
        for (const char byte : piece) {
            m_unitAllZero = m_unitAllZero && byte == '\0';
            if (++m_unitFill < m_unitWidth) continue;
            if (m_unitAllZero) return true;
            m_unitFill = 0;
            m_unitAllZero = true;
        }
        return false;
    }

    std::string_view m_memory;
    frame::FileReader* m_file = nullptr;
    std::size_t m_unitWidth = 0;
    std::size_t m_unitFill = 0;
    bool m_unitAllZero = true;
    bool m_metNul = false;
    bool m_failedReading = false;
};

// Parses a whole document; null (with the first error message in reason)
// when it is not well-formed.
xmlDocPtr parse(ParserInput& input, int extraOptions, std::string& reason, bool& spaceDeclared) {
    reason.clear();
    spaceDeclared = false;
    LibxmlCallGuard guard(&reason);
    xmlParserCtxtPtr context = xmlCreateIOParserCtxt(nullptr, nullptr, &ParserInput::read, nullptr, &input,
                                                     XML_CHAR_ENCODING_NONE);
    if (context == nullptr) {
        reason = "out of memory";
        return nullptr;
    }
    xmlCtxtUseOptions(context, kParseOptions | extraOptions);
    context->sax->serror = &recordError;
    bool filtered = false;
    {
        IndentationFilter filter(context);
        t_parsingOurs = true;
        xmlParseDocument(context);
        t_parsingOurs = false;
        filtered = !filter.steppedAside();
        spaceDeclared = filter.spaceDeclared();
    }
    xmlDocPtr doc = context->myDoc;
    // The input stops at a NUL character or a failed read, and what came
    // before may well be a whole document.
    if (input.metNul()) reason = "the document holds a NUL character";
    if (input.failedReading()) reason = "the file could not be read";
    // An error the parser recovers from (bytes that do not decode in the
    // declared encoding, for one) leaves a document without that part: a load
    // that a write-back would turn into a loss. Namespace errors are not
    // recorded, and do not fail a load.
    const bool wellFormed = context->wellFormed != 0 && reason.empty() && doc != nullptr &&
                            xmlDocGetRootElement(doc);
    context->myDoc = nullptr;
    xmlFreeParserCtxt(context);
    if (!wellFormed) {
        if (doc != nullptr) xmlFreeDoc(doc);
        if (reason.empty()) reason = "the document has no root element";
        return nullptr;
    }
    if (!filtered) spaceDeclared = removeIndentation(doc);
    return doc;
}

xmlDocPtr newEmptyDocument() {
    LibxmlCallGuard guard;
    xmlDocPtr doc = xmlNewDoc(asXml("1.0"));
    if (doc == nullptr) throw _com_error(E_OUTOFMEMORY, "cannot create a document");
    return doc;
}

std::atomic<HRESULT> g_creationFailure{S_OK};

}  // namespace

void FailDocumentCreation(HRESULT hr) { g_creationFailure.store(hr); }

// ---------------------------------------------------------------------------
// Document
// ---------------------------------------------------------------------------

Document::Document() = default;

Document::~Document() {
    if (m_tree != nullptr) m_tree->release();
}

HRESULT Document::Create(std::shared_ptr<Document>& document) {
    document.reset();
    const HRESULT failure = g_creationFailure.load();
    if (failure != S_OK) return failure;
    try {
        std::shared_ptr<Document> created(new Document());
        created->replaceTree(nullptr, false);
        document = std::move(created);
        return S_OK;
    } catch (const _com_error& error) {
        return error.Error();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void Document::replaceTree(xmlDocPtr doc, bool spaceDeclared) {
    Tree* tree = new Tree(doc != nullptr ? doc : newEmptyDocument());
    if (spaceDeclared) tree->noteSpaceAttribute();
    tree->retain();
    if (m_tree != nullptr) m_tree->release();
    m_tree = tree;
}

bool Document::load(const char* path) {
    frame::FileReader file;
    std::string reason;
    bool spaceDeclared = false;
    xmlDocPtr doc = nullptr;
    if (path != nullptr && file.Open(path) == 0) {
        ParserInput input(file);
        doc = parse(input, 0, reason, spaceDeclared);
    }
    replaceTree(doc, spaceDeclared);
    return doc != nullptr;
}

bool Document::loadXML(const char* text) {
    // The text is already characters: a declared encoding does not apply.
    bool spaceDeclared = false;
    ParserInput input(std::string_view(text != nullptr ? text : ""));
    xmlDocPtr doc = parse(input, XML_PARSE_IGNORE_ENC, m_parseError, spaceDeclared);
    replaceTree(doc, spaceDeclared);
    return doc != nullptr;
}

namespace {

// A document as libxml2 serialises it, held in libxml2's own buffer.
class Serialised {
public:
    explicit Serialised(Tree& tree) {
        LibxmlCallGuard guard;
        std::optional<PreservedSpaceShield> shield;
        if (tree.mayPreserveSpace()) shield.emplace(tree.doc());
        xmlDocDumpFormatMemoryEnc(tree.doc(), &m_memory, &m_size, "UTF-8", 1);
        if (m_memory == nullptr) throw _com_error(E_OUTOFMEMORY, "cannot serialise the document");
    }
    ~Serialised() { xmlFree(m_memory); }
    Serialised(const Serialised&) = delete;
    Serialised& operator=(const Serialised&) = delete;

    std::string_view bytes() const {
        return {reinterpret_cast<const char*>(m_memory), static_cast<std::size_t>(m_size)};
    }

private:
    xmlChar* m_memory = nullptr;
    int m_size = 0;
};

}  // namespace

std::string Document::xml() const { return std::string(Serialised(*m_tree).bytes()); }

void Document::save(const char* path) const {
    frame::ReplaceFileAtomically(path != nullptr ? path : "", Serialised(*m_tree).bytes());
}

Node Document::asNode() const { return Access::wrap(reinterpret_cast<xmlNodePtr>(m_tree->doc())); }

Node Document::createElement(const char* name) const {
    requireXmlName(name, "element name");
    xmlNodePtr element = xmlNewDocNode(m_tree->doc(), nullptr, asXml(name), nullptr);
    if (element == nullptr) throw _com_error(E_OUTOFMEMORY, "cannot create an element");
    m_tree->adoptOrphan(element);
    return Access::wrap(element);
}

Node Document::createTextNode(const char* text) const {
    const char* value = text != nullptr ? text : "";
    requireXmlText(value);
    requireLoadableText(value);
    xmlNodePtr node = xmlNewDocText(m_tree->doc(), asXml(value));
    if (node == nullptr) throw _com_error(E_OUTOFMEMORY, "cannot create a text node");
    m_tree->adoptOrphan(node);
    return Access::wrap(node);
}

Node Document::createAttribute(const char* name) const {
    requireXmlName(name, "attribute name");
    // Namespace declarations are not attributes here; letting one in would
    // write a document that declares the name twice.
    if (std::strcmp(name, "xmlns") == 0 || std::strncmp(name, "xmlns:", 6) == 0)
        throw _com_error(E_INVALIDARG, std::string("reserved attribute name: \"") + name + "\"");
    xmlAttrPtr attribute = xmlNewDocProp(m_tree->doc(), asXml(name), nullptr);
    if (attribute == nullptr) throw _com_error(E_OUTOFMEMORY, "cannot create an attribute");
    xmlNodePtr node = reinterpret_cast<xmlNodePtr>(attribute);
    m_tree->adoptOrphan(node);
    return Access::wrap(node);
}

// ---------------------------------------------------------------------------
// Node operations
// ---------------------------------------------------------------------------

int nodeType(const Node& node) {
    switch (require(node)->type) {
    case XML_ELEMENT_NODE: return ELEMENT_NODE;
    case XML_ATTRIBUTE_NODE: return ATTRIBUTE_NODE;
    case XML_TEXT_NODE: return TEXT_NODE;
    case XML_CDATA_SECTION_NODE: return CDATA_SECTION_NODE;
    case XML_ENTITY_REF_NODE: return ENTITY_REFERENCE_NODE;
    case XML_PI_NODE: return PROCESSING_INSTRUCTION_NODE;
    case XML_COMMENT_NODE: return COMMENT_NODE;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return DOCUMENT_NODE;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return DOCUMENT_TYPE_NODE;
    case XML_DOCUMENT_FRAG_NODE: return DOCUMENT_FRAGMENT_NODE;
    case XML_NOTATION_NODE: return NOTATION_NODE;
    default: return ENTITY_NODE;
    }
}

bool isElementNamed(const Node& node, const char* name) {
    xmlNodePtr raw = require(node);
    if (raw->type != XML_ELEMENT_NODE || name == nullptr) return false;
    const char* local = name;
    if (raw->ns != nullptr && raw->ns->prefix != nullptr) {
        const char* prefix = reinterpret_cast<const char*>(raw->ns->prefix);
        const std::size_t length = std::strlen(prefix);
        if (std::strncmp(name, prefix, length) != 0 || name[length] != ':') return false;
        local = name + length + 1;
    }
    return std::strcmp(reinterpret_cast<const char*>(raw->name), local) == 0;
}

std::string nodeName(const Node& node) {
    xmlNodePtr raw = require(node);
    switch (raw->type) {
    case XML_ELEMENT_NODE: return qualifiedName(raw->name, raw->ns);
    case XML_ATTRIBUTE_NODE: return qualifiedName(raw->name, reinterpret_cast<xmlAttrPtr>(raw)->ns);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return fromXml(raw->name);
    }
}

Node parentNode(const Node& node) {
    xmlNodePtr raw = require(node);
    if (raw->type == XML_ATTRIBUTE_NODE) return Node();
    return Access::wrap(raw->parent);
}

Node firstChild(const Node& node) {
    xmlNodePtr raw = require(node);
    if (raw->type == XML_ENTITY_REF_NODE) return Node();  // children belong to the declaration
    return Access::wrap(raw->children);
}

Node previousSibling(const Node& node) {
    xmlNodePtr raw = require(node);
    return raw->type == XML_ATTRIBUTE_NODE ? Node() : Access::wrap(raw->prev);
}

Node nextSibling(const Node& node) {
    xmlNodePtr raw = require(node);
    return raw->type == XML_ATTRIBUTE_NODE ? Node() : Access::wrap(raw->next);
}

namespace {

// Appends the character data below node in document order, as
// xmlNodeGetContent does, but without a libxml2 call (and its per-call guard)
// for each text read. False when the subtree holds something only libxml2
// can expand (an entity reference).
bool appendCharacterData(xmlNodePtr node, std::string& out) {
    for (xmlNodePtr child = node->children; child != nullptr;) {
        switch (child->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (child->content != nullptr) out += reinterpret_cast<const char*>(child->content);
            break;
        case XML_ENTITY_REF_NODE: return false;
        case XML_ELEMENT_NODE:
            if (child->children != nullptr) {
                child = child->children;
                continue;
            }
            break;
        default: break;
        }
        while (child->next == nullptr && child->parent != node) child = child->parent;
        child = child->next;
    }
    return true;
}

std::string contentOf(xmlNodePtr node) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_NODE: {
        std::string content;
        if (appendCharacterData(node, content)) return content;
        break;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return fromXml(node->content);
    default: break;
    }
    LibxmlCallGuard guard;
    return takeXml(xmlNodeGetContent(node));
}

}  // namespace

std::string text(const Node& node) {
    xmlNodePtr raw = require(node);
    if (raw->type == XML_DTD_NODE || raw->type == XML_DOCUMENT_TYPE_NODE) return std::string();
    return contentOf(raw);
}

bool hasAttributeMap(const Node& node) { return require(node)->type == XML_ELEMENT_NODE; }

namespace {

xmlAttrPtr findAttribute(xmlNodePtr element, const char* name) {
    if (name == nullptr) return nullptr;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        if (qualifiedName(attribute->name, attribute->ns) == name) return attribute;
    return nullptr;
}

xmlNodePtr requireElement(const Node& node) {
    xmlNodePtr raw = require(node);
    if (raw->type != XML_ELEMENT_NODE) throw _com_error(E_POINTER, "the node has no attributes");
    return raw;
}

xmlAttrPtr requireDetachedAttribute(const Node& node, xmlDocPtr doc) {
    xmlNodePtr raw = require(node);
    if (raw->type != XML_ATTRIBUTE_NODE) refuseStructure("not an attribute");
    if (raw->parent != nullptr) refuseStructure("the attribute belongs to another element");
    if (raw->doc != doc) refuseStructure("the attribute belongs to another document");
    return reinterpret_cast<xmlAttrPtr>(raw);
}

}  // namespace

Node getNamedItem(const Node& element, const char* name) {
    return Access::wrap(reinterpret_cast<xmlNodePtr>(findAttribute(requireElement(element), name)));
}

void setNamedItem(const Node& element, const Node& attributeNode) {
    xmlNodePtr owner = requireElement(element);
    xmlAttrPtr attribute = requireDetachedAttribute(attributeNode, owner->doc);
    Tree& tree = *Tree::of(owner);
    const std::string name = qualifiedName(attribute->name, attribute->ns);
    xmlAttrPtr old = findAttribute(owner, name.c_str());
    if (name == "xml:space") tree.noteSpaceAttribute();

    // Linked by hand: xmlAddChild would free an attribute of the same name
    // that a reference may still hold.
    tree.forgetOrphan(reinterpret_cast<xmlNodePtr>(attribute));
    attribute->parent = owner;
    if (old != nullptr) {
        attribute->prev = old->prev;
        attribute->next = old->next;
        if (old->prev) old->prev->next = attribute; else owner->properties = attribute;
        if (old->next) old->next->prev = attribute;
        old->parent = nullptr;
        old->prev = old->next = nullptr;
        detached(tree, reinterpret_cast<xmlNodePtr>(old));
    } else {
        xmlAttrPtr last = owner->properties;
        while (last != nullptr && last->next != nullptr) last = last->next;
        attribute->prev = last;
        attribute->next = nullptr;
        if (last) last->next = attribute; else owner->properties = attribute;
    }
}

std::string nodeValue(const Node& attribute) { return contentOf(require(attribute)); }

void setValue(const Node& attributeNode, const char* value) {
    xmlNodePtr raw = require(attributeNode);
    if (raw->type != XML_ATTRIBUTE_NODE) refuseStructure("not an attribute");
    const char* content = value != nullptr ? value : "";
    requireXmlText(content);
    requireLoadableAttributeValue(content);
    // The value is stored as given: no entity references are interpreted.
    xmlNodePtr text = xmlNewDocText(raw->doc, asXml(content));
    if (text == nullptr) throw _com_error(E_OUTOFMEMORY, "cannot create an attribute value");
    xmlFreeNodeList(raw->children);
    text->parent = raw;
    raw->children = raw->last = text;
}

namespace {

bool isAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
    for (; node != nullptr; node = node->parent)
        if (node == candidate) return true;
    return false;
}

bool hasRootElement(xmlNodePtr document, xmlNodePtr except) {
    for (xmlNodePtr child = document->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && child != except) return true;
    return false;
}

// The deepest nesting a document may have and still load again (libxml2's
// parser refuses deeper documents).
constexpr int kMaxElementDepth = 256;

int elementDepthOf(xmlNodePtr node) {
    int depth = 0;
    for (; node != nullptr; node = node->parent)
        if (node->type == XML_ELEMENT_NODE) ++depth;
    return depth;
}

int subtreeElementDepth(xmlNodePtr root) {
    if (root->type != XML_ELEMENT_NODE) return 0;
    int deepest = 0;
    for (xmlNodePtr child = root->children; child; child = child->next)
        deepest = std::max(deepest, subtreeElementDepth(child));
    return deepest + 1;
}

// Checks that newChild may become a child of parent, in place of `replaced`
// when that is set.
void requireInsertable(xmlNodePtr parent, xmlNodePtr newChild, xmlNodePtr replaced) {
    if (newChild->doc != parent->doc) refuseStructure("the node belongs to another document");
    if (isAncestorOrSelf(newChild, parent))
        refuseStructure("a node cannot be inserted into itself or its own descendant");
    switch (newChild->type) {
    case XML_ELEMENT_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
        if (parent->type != XML_ELEMENT_NODE) refuseStructure("text belongs inside an element");
        break;
    default: refuseStructure("this kind of node cannot be inserted");
    }
    if (newChild->type == XML_ELEMENT_NODE &&
        elementDepthOf(parent) + subtreeElementDepth(newChild) > kMaxElementDepth)
        refuseStructure("elements may be nested at most 256 levels deep");
    if (isDocumentNode(parent)) {
        if (newChild->type == XML_ELEMENT_NODE && hasRootElement(parent, replaced))
            refuseStructure("a document holds exactly one top-level element");
    } else if (parent->type != XML_ELEMENT_NODE) {
        refuseStructure("only elements and the document hold children");
    }
}

// Unlinks a node from wherever it is, leaving it as a lone subtree.
void takeOut(Tree& tree, xmlNodePtr node) {
    if (node->parent == nullptr) {
        tree.forgetOrphan(node);
    } else {
        xmlUnlinkNode(node);
    }
}

}  // namespace

void insertBefore(const Node& parentNode, const Node& newChildNode, const Node& referenceNode) {
    xmlNodePtr parent = require(parentNode);
    xmlNodePtr newChild = require(newChildNode);
    xmlNodePtr reference = Access::raw(referenceNode);
    if (reference == newChild) return;  // already where it is asked to go
    if (reference != nullptr && reference->parent != parent)
        refuseStructure("the reference node is not a child of the parent");
    requireInsertable(parent, newChild, newChild->parent == parent ? newChild : nullptr);
    takeOut(*Tree::of(parent), newChild);
    linkBefore(parent, newChild, reference);
}

void appendChild(const Node& parent, const Node& newChild) { insertBefore(parent, newChild, Node()); }

void replaceChild(const Node& parentNode, const Node& newChildNode, const Node& oldChildNode) {
    xmlNodePtr parent = require(parentNode);
    xmlNodePtr newChild = require(newChildNode);
    xmlNodePtr oldChild = require(oldChildNode);
    if (oldChild->parent != parent) refuseStructure("the node to replace is not a child of the parent");
    if (newChild == oldChild) return;
    requireInsertable(parent, newChild, oldChild);
    Tree& tree = *Tree::of(parent);
    takeOut(tree, newChild);
    linkBefore(parent, newChild, oldChild);
    xmlUnlinkNode(oldChild);
    detached(tree, oldChild);
}

void removeChild(const Node& parentNode, const Node& childNode) {
    xmlNodePtr parent = require(parentNode);
    xmlNodePtr child = require(childNode);
    if (child->parent != parent) refuseStructure("the node to remove is not a child of the parent");
    xmlUnlinkNode(child);
    detached(*Tree::of(parent), child);
}

}  // namespace zevxmlul::dom
