// The document: its creation (with the seam that makes creation fail), load
// (through the cache: document_cached_load.cpp), save and the nodes it
// creates.

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "dom/document_factory.h"
#include "dom/internal.h"
#include "dom/parsing.h"
#include "frame/content_digest.h"
#include "frame/file_io.h"
#include "frame/file_lock.h"

namespace zevxmlul::dom {

namespace {

xmlDocPtr NewEmptyDocument() {
    LibxmlCallGuard guard;
    xmlDocPtr doc = xmlNewDoc(AsXml("1.0"));
    if (doc != nullptr && !guard.memoryFailed()) return doc;
    if (doc != nullptr) xmlFreeDoc(doc);
    Raise(E_OUTOFMEMORY, "cannot create a document");
}

std::atomic<HRESULT> g_creationFailure{S_OK};

// A node just made goes to the tree's orphans until it is inserted; without
// memory to note it there, it goes.
void AdoptOrFree(Tree& tree, xmlNodePtr node) {
    try {
        tree.adoptOrphan(node);
    } catch (...) {
        xmlFreeNode(node);
        throw;
    }
}

// A parsed document takes about this many bytes of memory per byte of its
// file (6 to 12 in measurements of the three kinds of file): what the cache
// counts against its limit.
constexpr std::size_t kMemoryPerFileByte = 10;

}  // namespace

void FailDocumentCreation(HRESULT hr) { g_creationFailure.store(hr); }

Document::Document() = default;

Document::~Document() {
    for (Tree* former : m_formerShared) former->letGo();
    if (m_tree == nullptr) return;
    // A shared tree is in the cache already, or was let go by it.
    if (m_tree->shared()) {
        m_tree->letGo();
        return;
    }
    // Back to the cache only what still is the file's content, with no node
    // of it held anywhere.
    if (m_origin && m_tree->generation() == m_origin->generation && m_tree->heldOnlyOnce()) {
        PutCachedTree(m_origin->path, m_origin->stamp, m_origin->check, m_tree);
    } else {
        m_tree->letGo();
    }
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
    if (doc == nullptr) doc = NewEmptyDocument();
    Tree* tree = nullptr;
    try {
        tree = new Tree(doc);
    } catch (const std::bad_alloc&) {
        xmlFreeDoc(doc);
        throw;
    }
    if (spaceDeclared) tree->noteSpaceAttribute();
    tree->hold();
    adoptTree(tree);
}

void Document::adoptTree(Tree* tree) {
    // Nodes of a shared tree count no reference: the tree stays while the
    // document does, for positions a cursor still holds in it.
    if (m_tree != nullptr && m_tree->shared()) {
        try {
            m_formerShared.push_back(m_tree);
        } catch (...) {
            tree->letGo();
            throw;
        }
    } else if (m_tree != nullptr) {
        m_tree->letGo();
    }
    m_origin.reset();
    m_tree = tree;
}

bool Document::load(const char* path) {
    if (path == nullptr) {
        frame::FileReader file;
        return parseFile(file, ENOENT);
    }
    return loadRereading(path, false, false);
}

bool Document::parseFile(frame::FileReader& file, int openError) {
    if (openError != 0) {
        m_failure = LoadFailure();
        m_failure.cause = frame::ErrorMeansMissing(openError) ? LoadFailure::Cause::Missing
                                                              : LoadFailure::Cause::Unreadable;
        m_failure.error = openError;
        m_failure.reason = std::strerror(openError);
        replaceTree(nullptr, false);
        return false;
    }
    ParserInput input(file);
    const bool parsed = parse(input, file.Size());
    if (m_failure.cause == LoadFailure::Cause::Unreadable) m_failure.error = input.readError();
    return parsed;
}

bool Document::parse(ParserInput& input, std::size_t fileSize) {
    bool spaceDeclared = false;
    xmlDocPtr doc = Parse(input, 0, m_failure, spaceDeclared);
    replaceTree(doc, spaceDeclared);
    m_tree->setEstimatedBytes(fileSize * kMemoryPerFileByte);
    return doc != nullptr;
}

bool Document::loadXML(const char* text) {
    // The text is already characters: a declared encoding does not apply.
    bool spaceDeclared = false;
    ParserInput input(std::string_view(text != nullptr ? text : ""));
    xmlDocPtr doc = Parse(input, XML_PARSE_IGNORE_ENC, m_failure, spaceDeclared);
    m_parseError = m_failure.reason;
    replaceTree(doc, spaceDeclared);
    return doc != nullptr;
}

namespace {

// libxml2's saver, for a tree that holds what the library's own writer does
// not handle, into a buffer of libxml2's own.
class SavedByLibxml {
public:
    explicit SavedByLibxml(Tree& tree) {
        LibxmlCallGuard guard;
        std::optional<PreservedSpaceShield> shield;
        // The shield links nodes into the tree for the time of the save.
        if (tree.mayPreserveSpace()) {
            tree.requireEditable();
            shield.emplace(tree.doc());
        }
        xmlDocDumpFormatMemoryEnc(tree.doc(), &m_memory, &m_size, "UTF-8", 1);
        // A buffer that could not grow leaves the text cut short, which the
        // call does not report.
        if (m_memory == nullptr || guard.memoryFailed()) {
            xmlFree(m_memory);
            m_memory = nullptr;
            Raise(E_OUTOFMEMORY, "cannot serialise the document");
        }
    }
    ~SavedByLibxml() { xmlFree(m_memory); }
    SavedByLibxml(const SavedByLibxml&) = delete;
    SavedByLibxml& operator=(const SavedByLibxml&) = delete;

    std::string_view bytes() const {
        return {reinterpret_cast<const char*>(m_memory), static_cast<std::size_t>(m_size)};
    }

private:
    xmlChar* m_memory = nullptr;
    int m_size = 0;
};

// The library's own writer, into text (with a sink, a buffer for it); false
// where the tree holds what it does not handle.
bool WriteCommonTreeOf(const Tree& tree, std::string& text, frame::ContentSink* sink) {
    if (tree.mayPreserveSpace()) return false;
    try {
        if (sink == nullptr) {
            // The file the tree came from, or was last written to, is about
            // the size of what is written now.
            const std::size_t size = tree.estimatedBytes() / kMemoryPerFileByte;
            text.reserve(size + size / 8 + 256);
        }
        return WriteCommonTree(tree.doc(), text, sink);
    } catch (const std::bad_alloc&) {
        Raise(E_OUTOFMEMORY, "cannot serialise the document");
    }
}

// A document as it is written, held whole: by the library's own writer where
// the tree holds only what that writer handles, else by libxml2's saver.
class Serialised {
public:
    explicit Serialised(Tree& tree) {
        if (WriteCommonTreeOf(tree, m_text, nullptr)) return;
        m_text.clear();
        m_text.shrink_to_fit();
        m_saved.emplace(tree);
    }

    std::string_view bytes() const { return m_saved ? m_saved->bytes() : m_text; }

private:
    std::string m_text;
    std::optional<SavedByLibxml> m_saved;
};

// The document as it is written, into sink a piece at a time, with the
// digest and size of what it put there.
class SerialisedPieces final : public frame::ContentSink {
public:
    SerialisedPieces(Tree& tree, frame::ContentSink& sink) : m_sink(sink) {
        std::string buffer;
        if (WriteCommonTreeOf(tree, buffer, this)) return;
        buffer.clear();
        buffer.shrink_to_fit();
        Restart();
        const SavedByLibxml saved(tree);
        Put(saved.bytes());
    }

    void Put(std::string_view piece) override {
        m_sink.Put(piece);
        m_digester.add(piece);
        m_size += piece.size();
    }
    void Restart() override {
        m_sink.Restart();
        m_digester = frame::ContentDigester();
        m_size = 0;
    }

    std::optional<std::uint64_t> digest() const { return m_digester.digest(); }
    std::size_t size() const { return m_size; }

private:
    frame::ContentSink& m_sink;
    frame::ContentDigester m_digester;
    std::size_t m_size = 0;
};

}  // namespace

std::string Document::xml() const { return std::string(Serialised(*m_tree).bytes()); }

void Document::save(const char* path) const {
    frame::ReplaceFileAtomically(path != nullptr ? path : "", Serialised(*m_tree).bytes());
}

void Document::saveThroughCache(const char* path, const frame::FileLock& lock) {
    // Only a writer's own tree is written: it learns its new file below.
    m_tree->requireEditable();
    // Until the write has succeeded the tree stands for no file: a failed
    // write leaves the old file, which this tree may no longer match.
    m_origin.reset();
    // Written as it is made, the text is never held whole beside the tree
    // (a tenth more memory for a large document); the write may make it
    // more than once, and the last making is what the file holds.
    std::optional<std::uint64_t> digest;
    std::size_t size = 0;
    frame::FileStamp written;
    frame::WriteLockedFile(
        lock,
        [&](frame::ContentSink& sink) {
            const SerialisedPieces pieces(*m_tree, sink);
            digest = pieces.digest();
            size = pieces.size();
        },
        &written);
    // The file is written: from here on nothing may turn the call into a
    // failure. Without memory to note where the tree came from, it is
    // simply not cached; nor is a tree of a file on a network file system,
    // whose stamps another client can keep while it changes the bytes.
    try {
        if (!frame::OnNetworkFileSystem(lock.Target()))
            rememberWritten(path, written, size, digest);
    } catch (...) {
        m_origin.reset();
    }
}

void Document::rememberWritten(const char* path, const frame::FileStamp& written, std::size_t size,
                               std::optional<std::uint64_t> digest) {
    // With the cache off, the tree is not looked at.
    if (path == nullptr || !CacheIsOn()) return;
    m_tree->setEstimatedBytes(size * kMemoryPerFileByte);
    // Written just now, the file's stamp is not settled: its bytes tell.
    // Whether loading them gives this tree back is left to the next call
    // that takes it.
    ContentCheck check;
    check.digest = digest;
    check.treeVerified = false;
    m_origin = Origin{path, written, m_tree->generation(), check};
}

Node Document::asNode() const { return Access::wrap(reinterpret_cast<xmlNodePtr>(m_tree->doc())); }

Node Document::createElement(const char* name) const {
    m_tree->requireEditable();
    RequireXmlName(name, "element name");
    const LibxmlCallGuard guard;
    xmlNodePtr element =
        RequireMadeNode(xmlNewDocNode(m_tree->doc(), nullptr, AsXml(name), nullptr), guard,
                        "cannot create an element");
    AdoptOrFree(*m_tree, element);
    return Access::wrap(element);
}

Node Document::createTextNode(const char* text) const {
    m_tree->requireEditable();
    const char* value = text != nullptr ? text : "";
    RequireXmlText(value);
    RequireLoadableText(value);
    const LibxmlCallGuard guard;
    xmlNodePtr node = RequireMadeNode(xmlNewDocText(m_tree->doc(), AsXml(value)), guard,
                                      "cannot create a text node");
    AdoptOrFree(*m_tree, node);
    return Access::wrap(node);
}

Node Document::createAttribute(const char* name) const {
    m_tree->requireEditable();
    RequireXmlName(name, "attribute name");
    // Namespace declarations are not attributes here; letting one in would
    // write a document that declares the name twice.
    if (std::strcmp(name, "xmlns") == 0 || std::strncmp(name, "xmlns:", 6) == 0)
        Raise(E_INVALIDARG, std::string("reserved attribute name: \"") + name + "\"");
    const LibxmlCallGuard guard;
    xmlNodePtr node = RequireMadeNode(
        reinterpret_cast<xmlNodePtr>(xmlNewDocProp(m_tree->doc(), AsXml(name), nullptr)), guard,
        "cannot create an attribute");
    AdoptOrFree(*m_tree, node);
    return Access::wrap(node);
}

}  // namespace zevxmlul::dom
