#pragma once

// What the files of the DOM layer share. Only the DOM layer includes this.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dom/dom.h"
#include "frame/file_io.h"
#include "frame/hresult_table.h"
#include "frame/last_error.h"

namespace zevxmlul::dom {

// ---------------------------------------------------------------------------
// Trees and counted node references
//
// A Tree owns one libxml2 document and every subtree that has left it (the
// orphans: removed nodes and created nodes not yet inserted). It has holders
// (the document cache, and each Document whose content it is, one hold for
// a whole call) and, while one holder has it to itself, Node references. It
// lives while either remain.
//
// A tree is private or shared. A private tree belongs to one Document (and
// the host's thread): each node carries the number of Node references to it
// in its _private field, an orphan subtree is freed as soon as no node in it
// is referenced, and whatever is left goes with the tree. A shared tree is
// one the cache hands to every call that only reads its file, at once, on
// any thread: nothing is written into it, its Node references count nothing
// (the hold of the call's Document keeps it), and it is never edited. It
// becomes private again only when its last reader has let go and a writer
// takes it from the cache.
// ---------------------------------------------------------------------------

// What a search by key found among an element's children: the first child
// for each key text, and where a search stops (at the first child without
// the key, when a missing key stops it). Built for one generation of the
// tree and read-only from then on.
struct KeyIndex {
    xmlNodePtr parent = nullptr;
    std::string elementName;  // empty: any element
    std::string keyName;
    bool missingKeyStops = false;
    std::unordered_map<std::string, std::pair<xmlNodePtr, xmlNodePtr>>
        first;  // element, its key element
    xmlNodePtr stop = nullptr;
    const KeyIndex* next = nullptr;  // the index built before this one

    bool isFor(xmlNodePtr searched, const std::string& element, const std::string& key,
               bool stops) const {
        return parent == searched && missingKeyStops == stops && elementName == element &&
               keyName == key;
    }
};

// The key indexes of one tree. The first search of a kind walks; only a
// second one builds the index, so that a single call on a freshly parsed file
// pays nothing for it. Built indexes are published whole, newest first, and
// read without a lock; what is searched for the first time, and the building,
// go under the mutex, so readers of a shared tree build each index once.
class KeyIndexes {
public:
    KeyIndexes() = default;
    KeyIndexes(const KeyIndexes&) = delete;
    KeyIndexes& operator=(const KeyIndexes&) = delete;

    const KeyIndex* newest() const { return m_newest.load(std::memory_order_acquire); }
    std::mutex& mutex() { return m_mutex; }
    // Under the mutex: whether a search of this kind was made before (and
    // notes it when not).
    bool searchedBefore(const KeyIndex& kind);
    // Under the mutex: publishes a built index.
    void publish(std::unique_ptr<KeyIndex> index);
    // Drops every index, for an edit of a private tree (no other thread can
    // be reading them).
    void clear();
    // The generation of the tree they were made for.
    std::uint64_t generation() const { return m_generation; }
    void setGeneration(std::uint64_t generation) { m_generation = generation; }

private:
    std::mutex m_mutex;
    std::atomic<const KeyIndex*> m_newest{nullptr};
    std::vector<std::unique_ptr<KeyIndex>> m_built;
    std::vector<std::unique_ptr<KeyIndex>> m_searched;  // kinds searched once, not built
    std::uint64_t m_generation = 0;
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

    // One hold for each holder: the cache, a Document. Letting go of the last
    // one frees the tree unless Node references of a private tree remain.
    void hold() { m_holders.fetch_add(1, std::memory_order_relaxed); }
    void letGo() {
        if (m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_references == 0)
            Delete(this);
    }

    // Node references of a private tree. They come and go on every step of a
    // walk: the rare delete stays out of the line that callers inline.
    void retain() { ++m_references; }
    void release() {
        if (--m_references == 0 && m_holders.load(std::memory_order_acquire) == 0) Delete(this);
    }

    // Whether every call that reads the file may use the tree at once; made
    // so and undone only by the cache, while no other holder can see it.
    bool shared() const { return m_shared; }
    void share() {
        // Indexes made before the last edit would be read as they are.
        if (m_keyIndexes.generation() != m_generation) {
            m_keyIndexes.clear();
            m_keyIndexes.setGeneration(m_generation);
        }
        m_shared = true;
    }
    void makePrivate() { m_shared = false; }
    // Raises for an edit of a shared tree: the calls reading it would see it
    // change under them.
    void requireEditable() const {
        if (m_shared) RaiseEditOfShared();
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
    // Whether the one holder of a private tree is all that refers to it: no
    // node reference and no orphan.
    bool heldOnlyOnce() const {
        return m_holders.load(std::memory_order_acquire) == 1 && m_references == 0 &&
               m_orphans.empty();
    }
    // Whether no holder but one (the cache) has the tree.
    bool heldByOneHolder() const { return m_holders.load(std::memory_order_acquire) == 1; }
    KeyIndexes& keyIndexes() { return m_keyIndexes; }

    // About how much memory the tree takes, for the document cache.
    std::size_t estimatedBytes() const { return m_estimatedBytes; }
    void setEstimatedBytes(std::size_t bytes) { m_estimatedBytes = bytes; }

private:
    static void Delete(Tree* tree);
    [[noreturn]] static void RaiseEditOfShared();

    xmlDocPtr m_doc;
    bool m_mayPreserveSpace = false;
    bool m_shared = false;
    std::size_t m_references = 0;
    std::uint64_t m_generation = 0;
    std::size_t m_estimatedBytes = 0;
    std::unordered_set<xmlNodePtr> m_orphans;
    KeyIndexes m_keyIndexes;
    // Counted once a call by every reader, on a line of its own: the fields
    // above are read at every step.
    alignas(64) std::atomic<std::size_t> m_holders{0};
};

// ---------------------------------------------------------------------------
// The per-process cache of parsed documents, keyed by path and checked
// against the file's stamp. A tree in the cache is shared: calls that only
// read take a hold on it and leave it there, so that any number of threads
// read one tree at once. A writer takes it out, private, when no reader
// holds it, and parses the file for a tree of its own when one does.
// ---------------------------------------------------------------------------

// How a call takes the tree of its file from the cache.
enum class CacheTake {
    Read,   // shared, left in the cache
    Write,  // private, taken out of the cache
};
// What the cache had for a call.
struct CachedTree {
    Tree* tree = nullptr;  // held for the caller; null on a miss
    ContentCheck check;    // what else tells the tree's content
    // Write: the file's tree is in the cache but readers hold it; the writer
    // makes a tree of its own, and the one in the cache stays for them.
    bool heldByReaders = false;
};
// The tree last put in the cache for path, when its stamp is stamp; one
// whose stamp no longer matches is dropped.
CachedTree TakeCachedTree(const std::string& path, const frame::FileStamp& stamp, CacheTake take);
// Hands tree (private, held only by the caller) to the cache as the content
// of path at stamp, dropping the least recently used trees beyond the limit;
// a tree that does not fit, one whose content the stamp and check cannot
// tell apart, or any tree while the cache is off, is let go. The caller's
// hold goes to the cache.
void PutCachedTree(const std::string& path, const frame::FileStamp& stamp,
                   const ContentCheck& check, Tree* tree);
// As PutCachedTree, for a reader that has just parsed its file: the tree is
// shared from now on and the caller keeps a hold on it. False, with nothing
// changed, when the cache does not take it.
bool ShareCachedTree(const std::string& path, const frame::FileStamp& stamp,
                     const ContentCheck& check, Tree* tree);
// What a reader learnt of a shared tree (that it is what its file loads
// to, that its stamp has settled) becomes what the cache knows of it.
void NoteSharedTreeChecked(const std::string& path, Tree* tree, const ContentCheck& check);
// A shared tree a reader found not to be its file's content leaves the cache.
void DropSharedTree(const std::string& path, Tree* tree);
// Whether the cache takes trees at all (its limit is not 0).
bool CacheIsOn();
// Counts a call's load with the cache on: its tree taken from the cache
// (reused) or parsed from its file.
void NoteCachedLoad(bool reused);

inline bool IsDocumentNode(xmlNodePtr node) {
    return node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE;
}

// Counts one more or one fewer Node reference to node (and to its tree).
void Acquire(xmlNodePtr node);
void Release(xmlNodePtr node);

// A node about to leave the tree: kept as an orphan while referenced. The
// one step of taking a node out that needs memory, so it comes before the
// tree changes; true when kept, else the node is to be freed once out
// (FreeUnlessKept).
bool KeepIfReferenced(Tree& tree, xmlNodePtr node);
inline void FreeUnlessKept(xmlNodePtr node, bool kept) {
    if (!kept) xmlFreeNode(node);
}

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
    if (hr == E_OUTOFMEMORY) why.insert(0, "out of memory: ");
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
        if (reference->prev)
            reference->prev->next = node;
        else
            parent->children = node;
        reference->prev = node;
    } else {
        node->next = nullptr;
        node->prev = parent->last;
        if (parent->last)
            parent->last->next = node;
        else
            parent->children = node;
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
void RecordError(void*, xmlErrorPtr error) noexcept;

// Notes that memory ran out on this thread, for LibxmlCallGuard::memoryFailed.
void NoteMemoryFailure() noexcept;

// Runs the work of one of our parser callbacks, which libxml2 calls from C:
// memory running out stops the parse, which then fails as out of memory,
// instead of an exception unwinding through libxml2's frames.
template <class Work>
void ContainedInCallback(void* parserContext, Work&& work) noexcept {
    try {
        work();
    } catch (...) {
        NoteMemoryFailure();
        xmlStopParser(static_cast<xmlParserCtxtPtr>(parserContext));
    }
}

// Registers with libxml2 the encodings that documents may declare and that
// this libxml2 lacks (windows-1252 without iconv). Called once, at set-up.
void AddMissingEncodings();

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

    // Whether memory ran out in libxml2 (or in one of our parser callbacks)
    // since the guard was made. libxml2 reports it as an error and carries
    // on: a parse then fails as if the document were not well-formed, and a
    // save may hand back part of the document.
    bool memoryFailed() const;

private:
    xmlGenericErrorFunc m_genericHandler;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structuredHandler;
    void* m_structuredContext;
    int m_indentOutput;
    const char* m_indentString;
    int m_noEmptyTags;
    unsigned long m_memoryFailuresBefore;
    LoadFailure* m_previousSink;
};

// Takes a node just made by libxml2 (made in the scope of guard): raises
// E_OUTOFMEMORY, freeing it, when there is none or memory ran out while it
// was made. libxml2 returns nodes whose name or text it could not copy (a
// null name, a null text) and only reports the failure.
xmlNodePtr RequireMadeNode(xmlNodePtr node, const LibxmlCallGuard& guard, const char* what);

// ---------------------------------------------------------------------------
// Shared by node reads and tree edits
// ---------------------------------------------------------------------------

// The character data below node in document order (DOM text content).
std::string ContentOf(xmlNodePtr node);
// Whether raw is an element whose qualified name is name.
bool IsElementNamedRaw(xmlNodePtr raw, const char* name);
// Whether a name held as localName in ns is written name (prefix and all).
bool HasQualifiedName(const xmlChar* localName, xmlNsPtr ns, const char* name);

// The attribute of element whose qualified name is name; null when none.
xmlAttrPtr FindAttribute(xmlNodePtr element, const char* name);
// The element node, else E_POINTER: only elements have attributes.
xmlNodePtr RequireElement(const Node& node);

}  // namespace zevxmlul::dom
