// The per-process cache of parsed documents: trees keyed by path, each with
// the stamp its file had, least recently used first out beyond the limit,
// and the paths of files called on lately whose trees it does not hold.

#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cursor/dom_internal.h"

namespace zevxmlul::dom {

namespace {

constexpr std::size_t kDefaultLimit = std::size_t{64} << 20;

// At most this many paths are remembered as called on lately.
constexpr std::size_t kMostRemembered = 4096;

// Trees that leave the cache are freed while the lock is held: freeing takes
// no other lock and calls nothing back, and so nothing here allocates on the
// way out of a Document's destructor but the entries themselves.
//
// A file called on once is seldom called on again, and a host that makes one
// call on each of many files gains nothing from the trees of those it left,
// while holding them costs its later calls: each new tree lands in memory
// not touched since several calls before, and misses the processor's cache
// all through. So the cache holds trees, least recently used first out, only
// for files called on lately: within the reach of the limit, counting the
// trees of the files called on since. Of any other file it holds only the
// tree of the latest call, until the next such call, which shows whether
// the file is called on again; that tree is freed after the next tree has
// been made, so that memory goes round between two trees.
class DocumentCache {
public:
    Tree* take(const std::string& path, const frame::FileStamp& stamp, ContentCheck& check) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_byPath.find(path);
        if (found == m_byPath.end()) return nullptr;
        Tree* tree = found->second->tree;
        const bool current = found->second->stamp == stamp;
        check = found->second->check;
        forget(found);
        if (current) return tree;
        tree->release();
        return nullptr;
    }

    void put(const std::string& path, const frame::FileStamp& stamp, const ContentCheck& check,
             Tree* tree) noexcept {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (const auto found = m_byPath.find(path); found != m_byPath.end()) {
            Tree* old = found->second->tree;
            forget(found);
            old->release();
        }
        // A stamp that was not settled could match a later content of the
        // same size; without a digest to tell, a stale tree would then stand
        // for the file.
        if (tree->estimatedBytes() > m_limit || !check.usable() ||
            !insert(path, stamp, check, tree)) {
            tree->release();
            return;
        }
        if (!unremember(path)) putOnProbation(m_entries.begin());
        evictBeyond(m_limit);
        trimRemembered();
    }

    void setLimit(std::size_t bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_limit = bytes;
        evictBeyond(bytes);
        trimRemembered();
    }

    std::size_t limit() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_limit;
    }

    std::vector<std::string> paths() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> paths;
        for (const Entry& entry : m_entries) paths.push_back(entry.path);
        return paths;
    }

private:
    struct Entry {
        std::string path;
        frame::FileStamp stamp;
        ContentCheck check;
        Tree* tree;
    };
    using Entries = std::list<Entry>;
    struct Remembered {
        std::string path;
        std::size_t bytes;  // of its last tree
    };
    using RememberedList = std::list<Remembered>;

    // False when memory runs out; nothing is then in the cache for path.
    bool insert(const std::string& path, const frame::FileStamp& stamp, const ContentCheck& check,
                Tree* tree) noexcept {
        try {
            m_entries.push_front(Entry{path, stamp, check, tree});
        } catch (...) {
            return false;
        }
        try {
            m_byPath.emplace(path, m_entries.begin());
        } catch (...) {
            m_entries.pop_front();
            return false;
        }
        m_bytes += tree->estimatedBytes();
        return true;
    }

    // The tree of a file not called on lately goes on probation; the one on
    // probation before, made by an earlier call, goes.
    void putOnProbation(Entries::iterator entry) {
        if (m_probation) {
            Tree* old = (*m_probation)->tree;
            forget(m_byPath.find((*m_probation)->path));
            old->release();
        }
        m_probation = entry;
    }

    // The path of a tree that leaves the cache is remembered as called on.
    void forget(std::unordered_map<std::string, Entries::iterator>::iterator found) {
        if (m_probation == found->second) m_probation.reset();
        const std::size_t bytes = found->second->tree->estimatedBytes();
        m_bytes -= bytes;
        remember(found->first, bytes);
        m_entries.erase(found->second);
        m_byPath.erase(found);
    }

    void evictBeyond(std::size_t limit) {
        while (m_bytes > limit && !m_entries.empty()) {
            Tree* old = m_entries.back().tree;
            forget(m_byPath.find(m_entries.back().path));
            old->release();
        }
    }

    // Out of memory it remembers nothing, which only costs a later call on
    // path the keeping of its tree.
    void remember(const std::string& path, std::size_t bytes) noexcept {
        unremember(path);
        try {
            m_remembered.push_front(Remembered{path, bytes});
        } catch (...) {
            return;
        }
        try {
            m_rememberedByPath.emplace(path, m_remembered.begin());
        } catch (...) {
            m_remembered.pop_front();
            return;
        }
        m_rememberedBytes += bytes;
        trimRemembered();
    }

    // Whether path was remembered; it is not from now on.
    bool unremember(const std::string& path) noexcept {
        const auto found = m_rememberedByPath.find(path);
        if (found == m_rememberedByPath.end()) return false;
        m_rememberedBytes -= found->second->bytes;
        m_remembered.erase(found->second);
        m_rememberedByPath.erase(found);
        return true;
    }

    // Beyond the limit, counting the trees in the cache, a file was not
    // called on lately.
    void trimRemembered() noexcept {
        while (!m_remembered.empty() &&
               (m_remembered.size() > kMostRemembered || m_bytes + m_rememberedBytes > m_limit)) {
            m_rememberedBytes -= m_remembered.back().bytes;
            m_rememberedByPath.erase(m_remembered.back().path);
            m_remembered.pop_back();
        }
    }

    std::mutex m_mutex;
    Entries m_entries;  // most recently used first
    std::unordered_map<std::string, Entries::iterator> m_byPath;
    std::size_t m_bytes = 0;
    std::size_t m_limit = kDefaultLimit;
    std::optional<Entries::iterator> m_probation;  // the tree of a file not called on lately
    RememberedList m_remembered;                   // most recently called on first
    std::unordered_map<std::string, RememberedList::iterator> m_rememberedByPath;
    std::size_t m_rememberedBytes = 0;
};

// Never destroyed: a host may still call in while static objects go at exit.
DocumentCache& Cache() {
    static DocumentCache* cache = new DocumentCache();
    return *cache;
}

}  // namespace

Tree* TakeCachedTree(const std::string& path, const frame::FileStamp& stamp, ContentCheck& check) {
    return Cache().take(path, stamp, check);
}

void PutCachedTree(const std::string& path, const frame::FileStamp& stamp,
                   const ContentCheck& check, Tree* tree) {
    Cache().put(path, stamp, check, tree);
}

bool CacheIsOn() { return Cache().limit() != 0; }

void SetCacheLimit(std::size_t bytes) { Cache().setLimit(bytes); }

std::size_t CacheLimit() { return Cache().limit(); }

std::vector<std::string> CachedPaths() { return Cache().paths(); }

}  // namespace zevxmlul::dom
