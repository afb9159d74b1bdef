// The per-process cache of parsed documents: trees keyed by path, each with
// the stamp its file had, least recently used first out beyond the limit.

#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "cursor/dom_internal.h"

namespace zevxmlul::dom {

namespace {

constexpr std::size_t kDefaultLimit = std::size_t{64} << 20;

// Trees that leave the cache are freed while the lock is held: freeing takes
// no other lock and calls nothing back, and so nothing here allocates on the
// way out of a Document's destructor but the entry itself.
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
        evictBeyond(m_limit);
    }

    void setLimit(std::size_t bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_limit = bytes;
        evictBeyond(bytes);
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

    void forget(std::unordered_map<std::string, Entries::iterator>::iterator found) {
        m_bytes -= found->second->tree->estimatedBytes();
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

    std::mutex m_mutex;
    Entries m_entries;  // most recently used first
    std::unordered_map<std::string, Entries::iterator> m_byPath;
    std::size_t m_bytes = 0;
    std::size_t m_limit = kDefaultLimit;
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
