// The readers' slots: made once per thread, or taken over from a thread
// that ended, and kept in a list that only grows; and what each thread's
// reader took last.

#include "dom/reader_slots.h"

#include <new>
#include <thread>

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

// Gives the slot back when its thread ends.
struct SlotOfThisThread {
    ReaderSlot* slot = TakeFreeSlot();
    ~SlotOfThisThread() {
        if (slot != nullptr) slot->inUse.store(false, std::memory_order_release);
    }
};

}  // namespace

ReaderSlot* ThisThreadsSlot() noexcept {
    thread_local SlotOfThisThread ownSlot;
    return ownSlot.slot;
}

LastTaken& ThisThreadsLastTaken() noexcept {
    thread_local LastTaken lastTaken;
    return lastTaken;
}

const ReaderSlot* NewestReaderSlot() noexcept { return g_newest.load(std::memory_order_acquire); }

void AwaitNoReaderTaking(const Tree* tree) noexcept {
    for (const ReaderSlot* slot = NewestReaderSlot(); slot; slot = slot->next)
        while (slot->taking.load(std::memory_order_seq_cst) == tree) std::this_thread::yield();
}

}  // namespace zevxmlul::dom
