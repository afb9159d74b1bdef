#pragma once

// The library's DOM: the few document and node operations the cursor needs,
// over libxml2, with the results a conforming DOM gives. This is the only
// code that sees libxml2; everything here speaks UTF-8 and dom::Node.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/file_io.h"
#include "zevxmlul/document_cache.h"
#include "zevxmlul/xml_cursor.h"

struct _xmlDoc;

namespace zevxmlul::dom {

// DOM node-type numbers.
enum NodeType : int {
    ELEMENT_NODE = 1,
    ATTRIBUTE_NODE = 2,
    TEXT_NODE = 3,
    CDATA_SECTION_NODE = 4,
    ENTITY_REFERENCE_NODE = 5,
    ENTITY_NODE = 6,
    PROCESSING_INSTRUCTION_NODE = 7,
    COMMENT_NODE = 8,
    DOCUMENT_NODE = 9,
    DOCUMENT_TYPE_NODE = 10,
    DOCUMENT_FRAGMENT_NODE = 11,
    NOTATION_NODE = 12,
};

class Tree;
class ParserInput;
enum class CacheTake;

// Why the last load or loadXML did not give a document.
struct LoadFailure {
    // Limit: well-formed, but past a limit this library keeps against
    // hostile input; the call is refused, the file never taken for broken.
    // OutOfMemory: memory ran out while reading or parsing; says nothing of
    // the file.
    enum class Cause { None, Missing, Unreadable, NotWellFormed, Limit, OutOfMemory };
    Cause cause = Cause::None;
    int error = 0;  // errno of opening or reading the file
    std::string reason;
    // The reason is one of the parser's fatal errors, which alone make a
    // document not well-formed; an earlier error it recovers from is only
    // kept as the reason until a fatal one comes.
    bool fatal = false;
    int line = 0;  // 1-based position of the parser's first error, 0 when unknown
    int column = 0;
};

// One document whose content is replaced (never its identity) by load and
// loadXML. Nodes of an earlier content stay valid while they are referenced.
// What tells a tree's file content apart besides the file's stamp.
struct ContentCheck {
    // The stamp was settled before the content was read, so any later change
    // of the file changes the stamp.
    bool stampSettled = false;
    // The digest of the content's bytes, when they went through this process
    // (as written by it, or checked against the file).
    std::optional<std::uint64_t> digest;

    // Whether the tree is known to be what loading the content gives: so is
    // a parsed tree. An edited tree may not be (indentation-like text beside
    // child elements, for one); one written by a call is checked when a
    // later call takes it, so that a file written once never pays for that.
    bool treeVerified = true;

    // Whether a tree can be matched to the file's content at all.
    bool usable() const { return stampSettled || digest.has_value(); }
};

class Document {
public:
    // Creates an empty document; fails with the HRESULT a DOM class lookup
    // would give (see document_factory.h).
    static HRESULT Create(std::shared_ptr<Document>& document);

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();

    // Loads the named file's bytes (a path, never a URL). False for a
    // missing, unreadable or malformed file; the document is then empty.
    // Read again as loadThroughCache does without a writer lock.
    bool load(const char* path);
    // Parses UTF-8 text; false when it is malformed (see parseErrorReason).
    bool loadXML(const char* text);
    // The first error message of the last failed loadXML.
    const std::string& parseErrorReason() const { return m_parseError; }
    // Why the last load or loadXML failed; Cause::None after one that loaded.
    const LoadFailure& lastFailure() const { return m_failure; }

    // Serialises as UTF-8 with a declaration, indenting element-only content.
    std::string xml() const;
    // Writes xml() to path, replacing the file atomically.
    void save(const char* path) const;

    // The document of one library call on the file at path: load takes the
    // tree from the document cache when the file still has the stamp it had
    // when the tree was put there, and parses the file otherwise. Without
    // writerLockHeld the call only reads: it shares the cached tree with the
    // other readers (or shares the tree it parsed), and must not edit it.
    // With it, the tree is the call's own: taken out of the cache when no
    // reader holds it, else parsed; when the document goes, its tree goes
    // back to the cache if it still is the file's content: unedited since
    // this load, or since a saveThroughCache.
    // Files on network file systems are never cached. A load that fails
    // while the file changed under it, or on a network file system, is tried
    // again (at most three times);
    // one that fails on a file that may be midway through an in-place write
    // waits once for its writer and is tried again, unless writerLockHeld.
    bool loadThroughCache(const char* path, bool writerLockHeld);
    // Writes xml() to the target of lock (path with its links followed) for
    // a call that loaded path while holding lock; from then on the tree
    // stands for the new file, and goes back to the document cache as its
    // content. A failed write raises, and the tree is not put back.
    void saveThroughCache(const char* path, const frame::FileLock& lock);

    Node asNode() const;
    // New nodes, not yet in the tree. Names must be XML names and texts XML
    // characters, else E_INVALIDARG.
    Node createElement(const char* name) const;
    Node createTextNode(const char* text) const;
    Node createAttribute(const char* name) const;

private:
    // The file content the tree matches, as of the tree's generation then.
    struct Origin {
        std::string path;
        frame::FileStamp stamp;
        std::uint64_t generation = 0;
        ContentCheck check;
    };

    Document();
    // Takes doc (an empty document when null) as the new content.
    void replaceTree(::_xmlDoc* doc, bool spaceDeclared);

    // Takes tree, with the reference its giver held, as the new content.
    void adoptTree(Tree* tree);
    // Loads path, read again where a failed load may have met a file that
    // changed under it (see loadThroughCache), through the cache when useCache.
    bool loadRereading(const char* path, bool useCache, bool writerLockHeld);
    // One load of path, through the cache when useCache and the file is not
    // on a network file system; file is left open for the caller to look at.
    bool loadOnce(const char* path, frame::FileReader& file, bool useCache, bool writerLockHeld);
    // For a reader: takes the cached tree of path by the file's stamp alone,
    // without opening it, where that stamp tells its content; false when the
    // file is to be opened.
    bool adoptCachedByStamp(const char* path);
    // After a reader parsed its file: the tree goes to the cache at once,
    // shared, where the cache takes it.
    void shareIfRead(CacheTake how);
    // Parses the opened file (openError: the errno of opening it, 0 when it
    // opened) into a new tree, recording why when it fails.
    bool parseFile(frame::FileReader& file, int openError);
    // Parses the input, a file of fileSize bytes, into a new tree.
    bool parse(ParserInput& input, std::size_t fileSize);
    // Takes a tree from the cache as the content of path at stamp, if it
    // is what loading that content gives; false (the tree let go) if not.
    // learnt: check tells more than the cache knew (a stamp settled since).
    bool adoptCached(const char* path, const frame::FileStamp& stamp, Tree* tree,
                     ContentCheck check, bool learnt);
    // After saveThroughCache wrote size bytes of that digest to path: the
    // tree stands for that file.
    void rememberWritten(const char* path, const frame::FileStamp& written, std::size_t size,
                         std::optional<std::uint64_t> digest);

    Tree* m_tree = nullptr;
    // Shared trees this document held before its content was replaced:
    // positions in them count no reference and stay valid while it lives.
    std::vector<Tree*> m_formerShared;
    std::optional<Origin> m_origin;
    std::string m_parseError;
    LoadFailure m_failure;
};

// Node operations, named after those of the DOM. A null node raises E_POINTER.
int NodeTypeOf(const Node& node);
std::string NodeName(const Node& node);
// Whether node is an element whose NodeName is name, without building the name.
bool IsElementNamed(const Node& node, const char* name);
// How many of node and the siblings after it are elements named name: a
// walk of the links alone, which takes no node reference.
std::size_t CountElementsNamedFrom(const Node& node, const char* name);
Node ParentNode(const Node& node);
Node FirstChild(const Node& node);
Node PreviousSibling(const Node& node);
Node NextSibling(const Node& node);
// All descendant text joined in document order.
std::string Text(const Node& node);

// Attributes: only elements have an attribute map.
bool HasAttributeMap(const Node& node);
// The qualified names of the element's attributes, in document order.
// Namespace declarations are not attributes here.
std::vector<std::string> AttributeNames(const Node& element);
// Adds the attribute, replacing one of the same name in its place.
void SetNamedItem(const Node& element, const Node& attribute);
// The value of element's attribute written name; none when it has no such.
std::optional<std::string> AttributeValue(const Node& element, const char* name);
void SetValue(const Node& attribute, const char* value);

// Tree edits. These refuse what would not be a document: a second top-level
// element, text at the top level, a node inserted into itself or its own
// descendant, a node of another document.
void InsertBefore(const Node& parent, const Node& newChild, const Node& reference);
void AppendChild(const Node& parent, const Node& newChild);
void ReplaceChild(const Node& parent, const Node& newChild, const Node& oldChild);
void RemoveChild(const Node& parent, const Node& child);

// Searches by key: among parent's element children named elementName (any
// element when it is null or empty), in document order, the first whose
// first child element named keyName has exactly keyText as its text. A child
// without that key element has the empty text, or, when missingKeyStops,
// ends the search. Lookups share an index kept with the tree until its next
// edit, so that many of them cost one walk.
enum class KeySearch { Found, StoppedAtMissingKey, NotFound };
struct KeyMatch {
    Node element;  // Found: the element; StoppedAtMissingKey: the one without the key
    Node key;      // Found: its key element, none when it has none
};
KeySearch FindChildByKey(const Node& parent, const char* elementName, const char* keyName,
                         const std::string& keyText, bool missingKeyStops, KeyMatch& match);

// The document cache's bound, in estimated bytes of parsed documents; 0
// turns the cache off and empties it.
void SetCacheLimit(std::size_t bytes);
std::size_t CacheLimit();
// The bound that applies until SetCacheLimit is called, from the machine's
// memory.
std::size_t DefaultCacheLimit();
// What the cache holds now and has done so far.
DocumentCacheCounts CacheCounts();
// The paths whose documents the cache holds, most recently put back first.
std::vector<std::string> CachedPaths();

}  // namespace zevxmlul::dom
