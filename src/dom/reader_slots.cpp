// The readers' slots: made once per thread, or taken over from a thread
// that ended, and kept in a list that only grows; and what each thread's
// reader took last.

#include "dom/reader_slots.h"

#include <new>
#include <thread>

#include "frame/thread_state.h"

namespace zevxmlul::dom {

namespace {

std::atomic<ReaderSlot*> g_newest{nullptr};

ReaderSlot* TakeFreeSlot() noexcept {
    for (ReaderSlot* slot = g_newest.load(std::memory_order_acquire); slot; slot = slot->next) {
        bool free = false;
        if (slot->inUse.compare_exchange_strong(free, true, std::memory_order_acq_rel)) return slot;
    }
    auto* slot = new (std::nothrow) ReaderSlot();
    if (slot == nullptr) return nullptr;
    slot->inUse.store(true, std::memory_order_relaxed);
    slot->next = g_newest.load(std::memory_order_relaxed);
    while (!g_newest.compare_exchange_weak(slot->next, slot, std::memory_order_release,
                                           std::memory_order_relaxed)) {
    }
    return slot;
}

// A thread's reader: its slot, given back when the thread ends, and what it
// took last.
struct ThreadReader {
    ReaderSlot* slot = TakeFreeSlot();
    LastTaken lastTaken;
    ~ThreadReader() {
        if (slot != nullptr) slot->inUse.store(false, std::memory_order_release);
    }
};

// It has a destructor, so it lives where frame::ThisThreads puts it (a
// thread_local with a destructor damages the heap on Windows). Null when
// memory ran out for it, which only Windows allocates.
ThreadReader* ThisThreadsReader() noexcept {
    try {
        return &frame::ThisThreads<ThreadReader>();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

ReaderSlot* ThisThreadsSlot() noexcept {
    ThreadReader* reader = ThisThreadsReader();
    return reader != nullptr ? reader->slot : nullptr;
}

LastTaken* ThisThreadsLastTaken() noexcept {
    ThreadReader* reader = ThisThreadsReader();
    return reader != nullptr ? &reader->lastTaken : nullptr;
}

const ReaderSlot* NewestReaderSlot() noexcept { return g_newest.load(std::memory_order_acquire); }

void AwaitNoReaderTaking(const Tree* tree) noexcept {
    for (const ReaderSlot* slot = NewestReaderSlot(); slot; slot = slot->next)
        while (slot->taking.load(std::memory_order_seq_cst) == tree) std::this_thread::yield();
}

}  // namespace zevxmlul::dom
