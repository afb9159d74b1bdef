// The per-process cache of parsed documents: trees keyed by path, each with
// the stamp its file had, least recently used first out beyond the limit
// (but for the latest, kept whatever its size), and the paths of files
// called on lately whose trees it does not hold.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "dom/internal.h"
#include "dom/reader_slots.h"
#include "frame/physical_memory.h"

namespace zevxmlul::dom {

namespace {

// The default limit is this share of the machine's memory, within these
// bounds: no less than on a small machine of old, and in a 32-bit process
// no more than an eighth of its address space, where a tree larger than
// the limit needs room beside it.
constexpr std::uint64_t kShareOfMemory = 32;
constexpr std::size_t kLeastDefaultLimit = kDefaultDocumentCacheLimit;
constexpr std::uint64_t kMostDefaultLimitIn32Bits = std::uint64_t{256} << 20;

std::size_t DefaultLimitFor(std::uint64_t physicalMemory) {
    const std::uint64_t most =
        sizeof(void*) < 8 ? kMostDefaultLimitIn32Bits : std::uint64_t{SIZE_MAX};
    const std::uint64_t share = std::min(physicalMemory / kShareOfMemory, most);
    return std::max(kLeastDefaultLimit, static_cast<std::size_t>(share));
}

// At most this many paths are remembered as called on lately.
constexpr std::size_t kMostRemembered = 4096;

// Trees that leave the cache are let go while the lock is held: freeing takes
// no other lock and calls nothing back, and so nothing here allocates on the
// way out of a Document's destructor but the entries themselves. A tree that
// readers still hold goes with the last of them.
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
//
// The tree of the latest call stays whatever its size: a tree larger than
// the limit would otherwise make every call on its file parse it again, a
// thousand times the cost of taking it. It stays alone, and only until a
// call on another file begins, which frees it before making a tree of its
// own; so at most one tree beyond the limit is ever held.
//
// A reader that takes the same tree as at its last call, with nothing in the
// cache changed since, takes it without the lock: many threads reading one
// file then share only the tree's count of holds. Every change of the cache
// moves its epoch on; a reader checks the epoch after saying, in its slot,
// which tree it is taking, and the cache lets go of a tree only once no
// reader is taking it.

class DocumentCache {
public:
    DocumentCache() : m_limit(DefaultLimitFor(frame::PhysicalMemoryBytes())) {}

    CachedTree take(const std::string& path, const frame::FileStamp& stamp, CacheTake how) {
        if (how == CacheTake::Read) {
            CachedTree again = takeAgain(path, stamp);
            if (again.tree != nullptr) return again;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        CachedTree result;
        const auto found = m_byPath.find(path);
        if (found != m_byPath.end() && !(found->second->stamp == stamp)) {
            ++m_counts.stale;
            Tree* old = found->second->tree;
            forget(found);
            letGoOf(old);
        } else if (found != m_byPath.end()) {
            Tree* tree = found->second->tree;
            if (how == CacheTake::Write) {
                // Readers that took it without the lock count among its holders.
                changed();
                AwaitNoReaderTaking(tree);
            }
            // A reader shares the tree and leaves it where it is; so does a
            // writer that finds readers on it, which makes a tree of its own.
            if (how == CacheTake::Read || !tree->heldByOneHolder()) {
                if (how == CacheTake::Read) {
                    tree->hold();
                    result.tree = tree;
                    result.check = found->second->check;
                } else {
                    result.heldByReaders = true;
                }
                use(found->second);
                if (how == CacheTake::Read) rememberTaken(path, stamp, result.check, tree);
                return result;
            }
            result.tree = tree;
            result.check = found->second->check;
            forget(found);
            tree->makePrivate();
        }
        // A tree larger than the limit, of another file, goes now.
        evictBeyond(m_limit, 0);
        return result;
    }

    void put(const std::string& path, const frame::FileStamp& stamp, const ContentCheck& check,
             Tree* tree) noexcept {
        std::lock_guard<std::mutex> lock(m_mutex);
        tree->share();
        if (!place(path, stamp, check, tree)) {
            if (m_limit != 0) ++m_counts.notKept;
            tree->letGo();
        }
    }

    bool share(const std::string& path, const frame::FileStamp& stamp, const ContentCheck& check,
               Tree* tree) noexcept {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_limit == 0 || !check.usable()) return false;
        tree->share();
        tree->hold();
        if (place(path, stamp, check, tree)) return true;
        tree->makePrivate();
        tree->letGo();
        return false;
    }

    void noteChecked(const std::string& path, Tree* tree, const ContentCheck& check) noexcept {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_byPath.find(path);
        if (found == m_byPath.end() || found->second->tree != tree) return;
        found->second->check = check;
        changed();
    }

    void drop(const std::string& path, Tree* tree) noexcept {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_byPath.find(path);
        if (found == m_byPath.end() || found->second->tree != tree) return;
        forget(found);
        letGoOf(tree);
    }

    void setLimit(std::size_t bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        changed();
        m_limit = bytes;
        m_on.store(bytes != 0, std::memory_order_relaxed);
        evictBeyond(bytes, bytes == 0 ? 0 : 1);
        trimRemembered();
    }

    DocumentCacheCounts counts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        DocumentCacheCounts counts = m_counts;
        counts.reused = m_reused.load(std::memory_order_relaxed);
        counts.parsed = m_parsed.load(std::memory_order_relaxed);
        for (const ReaderSlot* slot = NewestReaderSlot(); slot; slot = slot->next) {
            counts.reused += slot->reused.load(std::memory_order_relaxed);
            counts.parsed += slot->parsed.load(std::memory_order_relaxed);
        }
        counts.heldBytes = m_bytes;
        counts.heldDocuments = m_entries.size();
        return counts;
    }

    void noteLoad(bool reused) noexcept {
        ReaderSlot* slot = ThisThreadsSlot();
        if (slot != nullptr)
            (reused ? slot->reused : slot->parsed).fetch_add(1, std::memory_order_relaxed);
        else
            (reused ? m_reused : m_parsed).fetch_add(1, std::memory_order_relaxed);
    }

    bool on() const noexcept { return m_on.load(std::memory_order_relaxed); }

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

    // The tree this thread took at its last call, if the cache has not
    // changed since; nothing otherwise.
    CachedTree takeAgain(const std::string& path, const frame::FileStamp& stamp) noexcept {
        const LastTaken* last = ThisThreadsLastTaken();
        ReaderSlot* slot = ThisThreadsSlot();
        if (slot == nullptr || last == nullptr || last->tree == nullptr) return CachedTree();
        const std::uint64_t epoch = m_epoch.load(std::memory_order_seq_cst);
        if (last->epoch != epoch || !(last->stamp == stamp) || last->path != path)
            return CachedTree();
        slot->taking.store(last->tree, std::memory_order_seq_cst);
        CachedTree result;
        if (m_epoch.load(std::memory_order_seq_cst) == epoch) {
            last->tree->hold();
            result.tree = last->tree;
            result.check = last->check;
        }
        slot->taking.store(nullptr, std::memory_order_release);
        return result;
    }

    // Under the lock, after a reader took tree: what its next call may take
    // again. Without memory for the path, it is not remembered.
    void rememberTaken(const std::string& path, const frame::FileStamp& stamp,
                       const ContentCheck& check, Tree* tree) noexcept {
        LastTaken* last = ThisThreadsLastTaken();
        if (last == nullptr) return;
        last->tree = nullptr;
        try {
            last->path = path;
        } catch (...) {
            return;
        }
        last->stamp = stamp;
        last->check = check;
        last->tree = tree;
        last->epoch = m_epoch.load(std::memory_order_relaxed);
    }

    // Under the lock: what a reader took before may no longer be so.
    void changed() noexcept { m_epoch.fetch_add(1, std::memory_order_seq_cst); }

    // The cache's hold on a tree no reader can find any more goes.
    static void letGoOf(Tree* tree) noexcept {
        AwaitNoReaderTaking(tree);
        tree->letGo();
    }

    // Puts tree in the cache as the content of path, in place of the tree
    // there before; false when the cache does not keep it.
    bool place(const std::string& path, const frame::FileStamp& stamp, const ContentCheck& check,
               Tree* tree) noexcept {
        if (const auto found = m_byPath.find(path); found != m_byPath.end()) {
            Tree* old = found->second->tree;
            forget(found);
            letGoOf(old);
        }
        // A stamp that was not settled could match a later content of the
        // same size; without a digest to tell, a stale tree would then stand
        // for the file.
        if (m_limit == 0 || !check.usable() || !insert(path, stamp, check, tree)) return false;
        if (!unremember(path)) putOnProbation(m_entries.begin());
        evictBeyond(m_limit, 1);
        trimRemembered();
        return true;
    }

    // A tree taken again is the most recently used, and its file is called
    // on lately.
    void use(Entries::iterator entry) noexcept {
        if (m_probation == entry || entry != m_entries.begin()) changed();
        if (m_probation == entry) m_probation.reset();
        m_entries.splice(m_entries.begin(), m_entries, entry);
        evictBeyond(m_limit, 1);
        trimRemembered();
    }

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
        changed();
        return true;
    }

    // The tree of a file not called on lately goes on probation; the one on
    // probation before, made by an earlier call, goes.
    void putOnProbation(Entries::iterator entry) {
        if (m_probation) {
            Tree* old = (*m_probation)->tree;
            forget(m_byPath.find((*m_probation)->path));
            letGoOf(old);
            ++m_counts.dropped;
        }
        m_probation = entry;
    }

    // The path of a tree that leaves the cache is remembered as called on.
    void forget(std::unordered_map<std::string, Entries::iterator>::iterator found) {
        changed();
        if (m_probation == found->second) m_probation.reset();
        const std::size_t bytes = found->second->tree->estimatedBytes();
        m_bytes -= bytes;
        remember(found->first, bytes);
        m_entries.erase(found->second);
        m_byPath.erase(found);
    }

    // Least recently used first, all but the `kept` most recently put back.
    void evictBeyond(std::size_t limit, std::size_t kept) {
        while (m_bytes > limit && m_entries.size() > kept) {
            Tree* old = m_entries.back().tree;
            forget(m_byPath.find(m_entries.back().path));
            letGoOf(old);
            ++m_counts.dropped;
        }
    }

    // Out of memory it remembers nothing, which only costs a later call on
    // path the keeping of its tree. A tree larger than the limit can only
    // be kept as the latest, and is not counted as one called on lately.
    void remember(const std::string& path, std::size_t bytes) noexcept {
        unremember(path);
        if (bytes > m_limit) return;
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

    // Beyond the limit, counting the trees in the cache (but one larger than
    // the limit, which goes at the next call on another file), a file was
    // not called on lately.
    void trimRemembered() noexcept {
        const std::size_t held = m_bytes > m_limit ? 0 : m_bytes;
        while (!m_remembered.empty() &&
               (m_remembered.size() > kMostRemembered || held + m_rememberedBytes > m_limit)) {
            m_rememberedBytes -= m_remembered.back().bytes;
            m_rememberedByPath.erase(m_remembered.back().path);
            m_remembered.pop_back();
        }
    }

    std::mutex m_mutex;
    Entries m_entries;  // most recently used first
    std::unordered_map<std::string, Entries::iterator> m_byPath;
    std::size_t m_bytes = 0;
    std::size_t m_limit;
    std::optional<Entries::iterator> m_probation;  // the tree of a file not called on lately
    RememberedList m_remembered;                   // most recently called on first
    std::unordered_map<std::string, RememberedList::iterator> m_rememberedByPath;
    std::size_t m_rememberedBytes = 0;
    DocumentCacheCounts m_counts;
    // Counted without the lock, in each thread's slot (here without one).
    std::atomic<std::uint64_t> m_reused{0};
    std::atomic<std::uint64_t> m_parsed{0};
    std::atomic<std::uint64_t> m_epoch{1};
    std::atomic<bool> m_on{m_limit != 0};
};

// Never destroyed: a host may still call in while static objects go at exit.
DocumentCache& Cache() {
    static DocumentCache* cache = new DocumentCache();
    return *cache;
}

}  // namespace

CachedTree TakeCachedTree(const std::string& path, const frame::FileStamp& stamp, CacheTake how) {
    return Cache().take(path, stamp, how);
}

void PutCachedTree(const std::string& path, const frame::FileStamp& stamp,
                   const ContentCheck& check, Tree* tree) {
    Cache().put(path, stamp, check, tree);
}

bool ShareCachedTree(const std::string& path, const frame::FileStamp& stamp,
                     const ContentCheck& check, Tree* tree) {
    return Cache().share(path, stamp, check, tree);
}

void NoteSharedTreeChecked(const std::string& path, Tree* tree, const ContentCheck& check) {
    Cache().noteChecked(path, tree, check);
}

void DropSharedTree(const std::string& path, Tree* tree) { Cache().drop(path, tree); }

bool CacheIsOn() { return Cache().on(); }

void NoteCachedLoad(bool reused) { Cache().noteLoad(reused); }

std::size_t DefaultCacheLimit() { return DefaultLimitFor(frame::PhysicalMemoryBytes()); }

DocumentCacheCounts CacheCounts() { return Cache().counts(); }

void SetCacheLimit(std::size_t bytes) { Cache().setLimit(bytes); }

std::size_t CacheLimit() { return Cache().limit(); }

std::vector<std::string> CachedPaths() { return Cache().paths(); }

}  // namespace zevxmlul::dom
