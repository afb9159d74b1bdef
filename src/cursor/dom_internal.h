#pragma once

// What the files of the DOM layer share. Only the DOM layer includes this.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cursor/dom.h"
#include "frame/file_io.h"
#include "frame/last_error.h"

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

// What a search by key found among an element's children: the first child
// for each key text, and where a search stops (at the first child without
// the key, when a missing key stops it). Valid while the tree is not edited.
struct KeyIndex {
    xmlNodePtr parent = nullptr;
    std::string elementName;  // empty: any element
    std::string keyName;
    bool missingKeyStops = false;
    std::uint64_t generation = 0;
    std::unordered_map<std::string, std::pair<xmlNodePtr, xmlNodePtr>> first;  // element, its key element
    xmlNodePtr stop = nullptr;
};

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

    // Counts the edits of the tree: what was learnt about it (the key
    // indexes, a cached copy's match with its file) holds while it stays.
    std::uint64_t generation() const { return m_generation; }
    void noteEdit() { ++m_generation; }
    // Whether only the one holder of the tree refers to it: no node
    // reference and no orphan.
    bool heldOnlyOnce() const { return m_references == 1 && m_orphans.empty(); }
    std::vector<KeyIndex>& keyIndexes() { return m_keyIndexes; }

    // About how much memory the tree takes, for the document cache.
    std::size_t estimatedBytes() const { return m_estimatedBytes; }
    void setEstimatedBytes(std::size_t bytes) { m_estimatedBytes = bytes; }

private:
    xmlDocPtr m_doc;
    bool m_mayPreserveSpace = false;
    std::size_t m_references = 0;
    std::uint64_t m_generation = 0;
    std::size_t m_estimatedBytes = 0;
    std::unordered_set<xmlNodePtr> m_orphans;
    std::vector<KeyIndex> m_keyIndexes;
};

// ---------------------------------------------------------------------------
// The per-process cache of parsed documents, keyed by path and checked
// against the file's stamp. A tree is in the cache or in one Document, never
// both, so no two threads ever share one.
// ---------------------------------------------------------------------------

// The tree last put back for path, when its stamp is stamp; taken out of the
// cache (the caller holds its reference). Null on a miss; a tree whose stamp
// no longer matches is dropped.
Tree* TakeCachedTree(const std::string& path, const frame::FileStamp& stamp);
// Hands tree (held only by the caller) to the cache as the content of path
// at stamp, dropping the least recently used trees beyond the limit; a tree
// that does not fit, or any tree while the cache is off, is released.
void PutCachedTree(const std::string& path, const frame::FileStamp& stamp, Tree* tree);
// Whether the cache takes trees at all (its limit is not 0).
bool CacheIsOn();

inline bool IsDocumentNode(xmlNodePtr node) {
    return node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE;
}

// Counts one more or one fewer Node reference to node (and to its tree).
void Acquire(xmlNodePtr node);
void Release(xmlNodePtr node);

// A node that has just left the tree: kept as an orphan while referenced.
void Detached(Tree& tree, xmlNodePtr node);

struct NodeAccess {
    static xmlNodePtr raw(const Node& node) { return static_cast<xmlNodePtr>(node.m_impl); }
    static Node wrap(xmlNodePtr raw) {
        Node node;
        if (raw != nullptr) {
            Acquire(raw);
            node.m_impl = raw;
        }
        return node;
    }
};

using Access = NodeAccess;

// Raises _com_error(hr), recorded as the thread's last failure of the kind hr
// stands for.
[[noreturn]] inline void Raise(HRESULT hr, std::string why) {
    frame::RaiseFailure(frame::KindOf(hr), hr, std::string(), std::move(why));
}

inline const xmlChar* AsXml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

inline std::string FromXml(const xmlChar* text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// Takes the result of a libxml2 call that returns memory the caller frees.
inline std::string TakeXml(xmlChar* text) {
    std::string result = FromXml(text);
    xmlFree(text);
    return result;
}

inline xmlNodePtr Require(const Node& node) {
    xmlNodePtr raw = Access::raw(node);
    if (raw == nullptr) Raise(E_POINTER, "no node");
    return raw;
}

// Links node in before reference (or last when reference is null) by hand:
// libxml2's own insert calls merge adjacent text nodes and free the one given.
inline void LinkBefore(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr reference) {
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

[[noreturn]] inline void RefuseStructure(const char* why) { Raise(E_FAIL, why); }

inline std::string QualifiedName(const xmlChar* name, xmlNsPtr ns) {
    if (ns != nullptr && ns->prefix != nullptr) return FromXml(ns->prefix) + ":" + FromXml(name);
    return FromXml(name);
}

// Input checks: each raises E_INVALIDARG (or, for text that is not UTF-8,
// ERROR_NO_UNICODE_TRANSLATION) for what a document could not carry or a
// later load could not read back.
void RequireXmlName(const char* name, const char* what);
void RequireXmlText(const char* text);
void RequireLoadableText(const char* text);
void RequireLoadableAttributeValue(const char* value);

// ---------------------------------------------------------------------------
// Process-wide set-up, done once, and the per-call guard that keeps libxml2's
// per-thread settings as the host program had them.
// ---------------------------------------------------------------------------

// Set while our own document is parsed: the entity loader then loads nothing.
extern thread_local bool t_parsingOurs;

// The structured error handler: records the first error of a parse, with
// its line and column, in the sink of the innermost LibxmlCallGuard.
void RecordError(void*, xmlErrorPtr error);

// Set up before anything reads libxml2's per-thread globals: their first
// read on a thread creates that thread's state, which needs the library
// initialised.
struct LibxmlInitialised {
    LibxmlInitialised();
};

// Held around every libxml2 call: sets the error handlers and save settings
// the DOM layer needs and restores the host program's on the way out.
// errorSink, when given, receives the first error.
class LibxmlCallGuard : private LibxmlInitialised {
public:
    explicit LibxmlCallGuard(LoadFailure* errorSink = nullptr);
    ~LibxmlCallGuard();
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
    LoadFailure* m_previousSink;
};

// ---------------------------------------------------------------------------
// Indentation: dropped on load, kept out of preserved content on save
// ---------------------------------------------------------------------------

// Indentation is whitespace-only text that holds a line break, in element-only
// content (elements, comments, PIs and whitespace, outside
// xml:space="preserve"). It is dropped on load, so that a loaded tree is the
// same whether its file was indented or not; every other whitespace is data
// and stays: text that is an element's only content, whitespace in mixed
// content, and whitespace without a line break, which the serialiser never
// writes as indentation (a value of "   " beside child elements).
//
// The parser's own blank handling (XML_PARSE_NOBLANKS) skips making the text
// nodes of most indentation, which is what makes loading cheap, but its
// heuristic also skips some whitespace that is data and keeps some that is
// indentation. SkippedBlanks notes every run the parser skips and every
// element that received whitespace holding a line break; when such an element
// ends (its children still in the cache) it applies the rule above to it,
// putting back the runs that were data and dropping indentation that was
// kept. Entity content is copied into the tree past these callbacks, so a
// document with a DTD gets the same rule over its whole tree in settle().
class SkippedBlanks {
public:
    // Installs itself on the context, for the time of the parse; call after
    // xmlCtxtUseOptions.
    explicit SkippedBlanks(xmlParserCtxtPtr context);
    ~SkippedBlanks() = default;
    SkippedBlanks(const SkippedBlanks&) = delete;
    SkippedBlanks& operator=(const SkippedBlanks&) = delete;

    // The parse is over: the context no longer reports here.
    void detach();
    // Once the parse is done. Returns whether any element declares
    // xml:space; raises E_OUTOFMEMORY when a run cannot be put back.
    bool settle(xmlDocPtr doc);

private:
    // A skipped run. An open element points (through its psvi field, unused
    // without a schema) at its last run, and each run at the one before it in
    // the same element.
    struct Run {
        xmlNodePtr after;        // the child it followed; null when it came first
        std::size_t offset;      // in m_bytes, where its bytes are (or would be)
        std::uint32_t length;
        std::uint32_t previous;  // 1-based index of the element's run before; 0 when none
        bool plain;              // a line feed and spaces only: its bytes are not kept
    };

    static SkippedBlanks* ours(void* context);
    static void onStartElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                               int attributeCount, int defaultedCount, const xmlChar** attributes);
    static void onEndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri);
    static void onCharacters(void* context, const xmlChar* characters, int length);
    static void onBlank(void* context, const xmlChar* characters, int length);

    void noteRun(xmlNodePtr element, const xmlChar* characters, int length);
    void noteKeptWhitespace(xmlNodePtr element, const xmlChar* characters, int length);
    void settleElement(xmlNodePtr element, bool preserve);
    std::string bytesOf(const Run& run) const;

    xmlParserCtxtPtr m_context;
    std::vector<Run> m_runs;
    std::string m_bytes;
    bool m_spaceDeclared = false;
};

// The serialiser indents every element that holds no text. Inside
// xml:space="preserve" that indentation would become data, so each such
// element gets an empty text node for the time of the save: it writes
// nothing and keeps the serialiser from indenting there.
class PreservedSpaceShield {
public:
    explicit PreservedSpaceShield(xmlDocPtr doc);
    ~PreservedSpaceShield();
    PreservedSpaceShield(const PreservedSpaceShield&) = delete;
    PreservedSpaceShield& operator=(const PreservedSpaceShield&) = delete;

private:
    void shield(xmlNodePtr element);

    std::vector<xmlNodePtr> m_shields;
};

// ---------------------------------------------------------------------------
// Parser input and parsing
// ---------------------------------------------------------------------------

// libxml2 2.9 compares each attribute of a start tag with all those before
// it, so one element with 100,000 attributes (a 1 MB file) takes half a
// minute to parse. The bytes on their way to the parser are scanned for start
// tags, and the input fails at the first element with more than
// kMaxAttributesPerElement attributes, long before the parser spends that
// time. An attribute is counted by its '=' outside quoted values; comments,
// CDATA sections and processing instructions are skipped, and in the
// document type declaration each quoted literal (an entity's replacement
// text) counts on its own. For a document in a wide encoding the zero bytes
// are passed over, which counts ASCII markup alike.
class AttributeLimit {
public:
    static constexpr std::size_t kMaxAttributesPerElement = 10000;

    // False once an element has more than the limit.
    bool scan(std::string_view piece);
    // The line where that element starts.
    int line() const { return m_tagLine; }

private:
    enum class State { Text, Open, Bang, Declaration, Comment, Cdata, Instruction, EndTag, Tag, Value };

    bool step(char c);
    bool countAttribute();

    State m_state = State::Text;
    State m_afterComment = State::Text;  // comments also stand in the document type declaration
    char m_quote = 0;
    int m_skip = 0;       // bytes of "<!--" or "<![CDATA[" still to pass over
    int m_run = 0;        // '-', ']' or '?' just before: how a section may end
    int m_depth = 0;      // '[' open in the document type declaration
    std::size_t m_count = 0;
    int m_line = 1;
    int m_tagLine = 0;
    char m_last[3] = {0, 0, 0};  // the bytes before, for "<!--" in the declaration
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
    // An element had more attributes than AttributeLimit allows; at line.
    bool metAttributeLimit() const { return m_metAttributeLimit; }
    int attributeLimitLine() const { return m_attributes.line(); }
    bool failedReading() const { return m_failedReading; }
    // errno of the read that failed.
    int readError() const { return m_readError; }

    static int read(void* input, char* buffer, int length) {
        return static_cast<ParserInput*>(input)->next(buffer, static_cast<std::size_t>(length));
    }

private:
    int next(char* buffer, std::size_t length);
    static std::size_t codeUnitWidth(std::string_view start);
    bool holdsNul(std::string_view piece);

    std::string_view m_memory;
    frame::FileReader* m_file = nullptr;
    std::size_t m_unitWidth = 0;
    std::size_t m_unitFill = 0;
    bool m_unitAllZero = true;
    bool m_metNul = false;
    bool m_metAttributeLimit = false;
    AttributeLimit m_attributes;
    bool m_failedReading = false;
    int m_readError = 0;
};

// Parses a whole document; null (with the first error, its line and column,
// in failure) when it is not well-formed.
xmlDocPtr Parse(ParserInput& input, int extraOptions, LoadFailure& failure, bool& spaceDeclared);

// ---------------------------------------------------------------------------
// Shared by node reads and tree edits
// ---------------------------------------------------------------------------

// The character data below node in document order (DOM text content).
std::string ContentOf(xmlNodePtr node);
// Whether raw is an element whose qualified name is name.
bool IsElementNamedRaw(xmlNodePtr raw, const char* name);

// The attribute of element whose qualified name is name; null when none.
xmlAttrPtr FindAttribute(xmlNodePtr element, const char* name);
// The element node, else E_POINTER: only elements have attributes.
xmlNodePtr RequireElement(const Node& node);

}  // namespace zevxmlul::dom
