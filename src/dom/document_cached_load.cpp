// A document's load through the document cache: the cached tree taken,
// shared by readers or taken by a writer, checked against the file's bytes
// where its stamp cannot tell, or the file parsed; and a load that met a
// file changing under it read again.

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "dom/internal.h"
#include "dom/parsing.h"
#include "frame/content_digest.h"
#include "frame/file_io.h"
#include "frame/file_lock.h"

namespace zevxmlul::dom {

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

}  // namespace zevxmlul::dom
