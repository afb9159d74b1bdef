#pragma once

// A slot for each thread that reads through the document cache: the tree it
// is taking a hold on without the cache's lock, so that the cache lets go of
// no tree a reader is just taking, and the thread's counts of loads, so that
// no two readers write one cache line on every call. Slots are never freed:
// a thread that ends leaves its slot (and its counts) to the next one.

#include <atomic>
#include <cstdint>
#include <string>

#include "dom/dom.h"
#include "frame/file_io.h"

namespace zevxmlul::dom {

class Tree;

struct alignas(64) ReaderSlot {
    std::atomic<const Tree*> taking{nullptr};
    std::atomic<std::uint64_t> reused{0};
    std::atomic<std::uint64_t> parsed{0};
    std::atomic<bool> inUse{false};
    ReaderSlot* next = nullptr;  // the slot made before this one
};

// The tree a thread's reader took from the cache at its last call, and the
// cache's epoch then.
struct LastTaken {
    std::string path;
    frame::FileStamp stamp;
    ContentCheck check;
    Tree* tree = nullptr;  // not held: valid while the epoch is
    std::uint64_t epoch = 0;
};
// Null when memory ran out for it.
LastTaken* ThisThreadsLastTaken() noexcept;

// The calling thread's slot; null when memory ran out for a new one.
ReaderSlot* ThisThreadsSlot() noexcept;
// The slot made last; the others follow by next.
const ReaderSlot* NewestReaderSlot() noexcept;
// Waits until no reader is taking tree: for the cache, before it lets go of
// a tree that readers can no longer find.
void AwaitNoReaderTaking(const Tree* tree) noexcept;

}  // namespace zevxmlul::dom
