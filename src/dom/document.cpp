// The document: its creation (with the seam that makes creation fail), load,
// save and the nodes it creates.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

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

bool Document::loadThroughCache(const char* path, bool writerLockHeld) {
    if (path == nullptr) return load(path);
    return loadRereading(path, CacheIsOn(), writerLockHeld);
}

bool Document::loadRereading(const char* path, bool useCache, bool writerLockHeld) {
    // Where a failed load may have met a file that changed under it, it is
    // read again: another client's writer may have replaced it, or a writer
    // may have been rewriting it in place.
    constexpr int kMostRereads = 3;
    bool awaitedWriter = writerLockHeld;
    for (int reread = 0;; ++reread) {
        frame::FileReader file;
        if (loadOnce(path, file, useCache, writerLockHeld)) return true;
        if (m_failure.cause == LoadFailure::Cause::Missing) {
            // A FUSE client that replaces a file one of its readers holds
            // open first moves it to a hidden name: on the other clients of
            // the share the file is missing for that moment.
            if (writerLockHeld || reread >= kMostRereads || !frame::OnNetworkFileSystem(path))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // On a network file system the stamp cannot tell: a client's page
        // cache, shared by its processes, can hand one reader pages that
        // another process read from an older version.
        if (reread < kMostRereads && file.OnNetworkFileSystem()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (reread < kMostRereads && !file.Unchanged(path)) continue;
        if (!awaitedWriter && frame::InPlaceWriteMayBeUnderway(path, file)) {
            awaitedWriter = true;
            if (frame::AwaitWriterOf(path)) continue;
        }
        return false;
    }
}

bool Document::loadOnce(const char* path, frame::FileReader& file, bool useCache,
                        bool writerLockHeld) {
    if (useCache && !writerLockHeld && adoptCachedByStamp(path)) return true;
    const int openError = file.Open(path);
    // Another client can change a file on a network file system and leave
    // the stamp this client sees as it was: such files are not cached.
    if (openError != 0 || !useCache || file.OnNetworkFileSystem())
        return parseFile(file, openError);
    // Judged before a byte is read: a stamp settled by then tells this
    // content from any later one.
    ContentCheck check;
    check.stampSettled = frame::StampIsSettled(file.Stamp());
    // A call that only reads shares the cached tree with every other reader;
    // a writer, holding the lock, takes it for itself.
    const CacheTake how = writerLockHeld ? CacheTake::Write : CacheTake::Read;
    CachedTree cached = TakeCachedTree(path, file.Stamp(), how);
    if (cached.tree != nullptr && cached.check.stampSettled) {
        if (adoptCached(path, file.Stamp(), cached.tree, cached.check, false)) return true;
        cached.tree = nullptr;
    }
    if (cached.tree == nullptr && check.stampSettled) {
        NoteCachedLoad(false);
        if (!parseFile(file, 0)) return false;
        m_origin = Origin{path, file.Stamp(), m_tree->generation(), check};
        shareIfRead(how);
        return true;
    }
    // The stamp cannot tell this content from a same-size rewrite: its bytes
    // do, for the cached tree and for the next call.
    std::string bytes;
    if (file.ReadRest(bytes) != 0) {
        if (cached.tree != nullptr) cached.tree->letGo();
        const int error = file.Open(path);  // the parse reports what failed
        return parseFile(file, error);
    }
    check.digest = frame::ContentDigest(bytes);
    if (cached.tree != nullptr && check.digest && cached.check.digest == check.digest) {
        check.treeVerified = cached.check.treeVerified;
        // A stamp settled since the tree went in tells its content from now on.
        const bool learnt = check.stampSettled && !cached.check.stampSettled;
        if (adoptCached(path, file.Stamp(), cached.tree, check, learnt)) return true;
        cached.tree = nullptr;
    }
    if (cached.tree != nullptr) {
        // Under an unchanged stamp, bytes that are not the cached tree's.
        if (cached.tree->shared()) DropSharedTree(path, cached.tree);
        cached.tree->letGo();
    }
    NoteCachedLoad(false);
    ParserInput input{std::string_view(bytes)};
    if (!parse(input, bytes.size())) return false;
    m_origin = Origin{path, file.Stamp(), m_tree->generation(), check};
    shareIfRead(how);
    return true;
}

bool Document::adoptCachedByStamp(const char* path) {
    // A settled stamp that the cached tree has tells its content without a
    // byte of the file; anything less, and the file is opened as below. No
    // look at the file system either: the cache holds only trees of files
    // on local ones, and the device is part of the stamp.
    frame::FileStamp stamp;
    if (!frame::StampOfPath(path, stamp) || !frame::StampIsSettled(stamp)) return false;
    const CachedTree cached = TakeCachedTree(path, stamp, CacheTake::Read);
    if (cached.tree == nullptr) return false;
    if (!cached.check.stampSettled) {
        cached.tree->letGo();
        return false;
    }
    return adoptCached(path, stamp, cached.tree, cached.check, false);
}

void Document::shareIfRead(CacheTake how) {
    // Shared at once, so that the readers that come while this one runs
    // find it; with the cache off, or a content the stamp cannot tell, it
    // stays this call's own.
    if (how == CacheTake::Read)
        ShareCachedTree(m_origin->path, m_origin->stamp, m_origin->check, m_tree);
}

bool Document::adoptCached(const char* path, const frame::FileStamp& stamp, Tree* tree,
                           ContentCheck check, bool learnt) {
    if (!check.treeVerified) {
        // Every reader that finds a shared tree unchecked reads it through
        // (that only reads it); the first to finish tells the cache.
        if (!ReloadsAsItIs(tree->doc())) {
            if (tree->shared()) DropSharedTree(path, tree);
            tree->letGo();
            return false;
        }
        check.treeVerified = true;
        learnt = true;
    }
    // What a reader learnt goes to the cache for the readers after it; a
    // writer's tree takes it back with it.
    if (learnt && tree->shared()) NoteSharedTreeChecked(path, tree, check);
    adoptTree(tree);
    m_failure = LoadFailure();
    m_origin = Origin{path, stamp, tree->generation(), check};
    NoteCachedLoad(true);
    return true;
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
