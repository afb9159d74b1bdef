/*
 * Replaces the global operator new and delete and libxml2's memory hooks with malloc-based
 * versions that can be told to fail. Requests for memory first ask one shared countdown whether to
 * fail, and only then reach the system allocator; releases go straight to free. A test arms the
 * countdown, runs the code under test, then disarms it and reads how many requests were counted
 * and refused.
 */
#include "allocation_failure.h"

#include <libxml/xmlmemory.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// Every allocation of the test binary, the library linked into it and
// libxml2 passes through here. Counting is on only while a failure is armed,
// and the tests that arm one run on one thread.

namespace zevxmlul::test {

namespace {

std::atomic<long> g_countdown{0};  // 0: nothing armed; 1: this allocation fails
std::atomic<bool> g_persistent{false};
std::atomic<long> g_failed{0};
std::atomic<long> g_counted{0};

// Armed with 3, the first two requests move the countdown to 2 and then 1, and the third is
// refused. The load and the later store are separate steps, so the count is exact only while a
// single thread allocates.
bool ThisAllocationFails() noexcept {
    long countdown = g_countdown.load(std::memory_order_relaxed);
    if (countdown <= 0) return false;
    g_counted.fetch_add(1, std::memory_order_relaxed);
    if (countdown == 1) {
        g_failed.fetch_add(1, std::memory_order_relaxed);
        // A single failure disarms itself here, so later requests succeed uncounted. A persistent
        // one leaves the countdown at 1, and each later request is counted and refused.
        if (!g_persistent.load(std::memory_order_relaxed)) g_countdown.store(0);
        return true;
    }
    g_countdown.store(countdown - 1, std::memory_order_relaxed);
    return false;
}

void* Allocate(std::size_t size) noexcept {
    if (ThisAllocationFails()) return nullptr;
    // malloc(0) may return null, which operator new would take for a failure, so one byte is
    // requested instead.
    return std::malloc(size == 0 ? 1 : size);
}

void* AlignedAllocate(std::size_t size, std::size_t alignment) noexcept {
    if (ThisAllocationFails()) return nullptr;
    void* memory = nullptr;
    // posix_memalign accepts only power-of-two multiples of the pointer size, so an alignment of 4
    // becomes 8 where pointers have 8 bytes.
    if (::posix_memalign(&memory, alignment < sizeof(void*) ? sizeof(void*) : alignment,
                         size == 0 ? 1 : size) != 0)
        return nullptr;
    return memory;
}

void* XmlMalloc(std::size_t size) { return Allocate(size); }

void* XmlRealloc(void* memory, std::size_t size) {
    // Refused before realloc is reached, so the old block stays valid and still belongs to the
    // caller, as with a real realloc failure.
    if (ThisAllocationFails()) return nullptr;
    return std::realloc(memory, size);
}

void XmlFree(void* memory) { std::free(memory); }

char* XmlStrdup(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(Allocate(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

// Before main, and so before libxml2 allocates anything.
const bool g_xmlAllocatorSet = [] {
    xmlMemSetup(&XmlFree, &XmlMalloc, &XmlRealloc, &XmlStrdup);
    return true;
}();

}  // namespace

void ArmAllocationFailure(long k, bool persistent) {
    g_failed.store(0);
    g_counted.store(0);
    g_persistent.store(persistent);
    // Stored last, because a nonzero countdown starts the counting and the totals must be zero by
    // then.
    g_countdown.store(k);
}

AllocationFailureOutcome DisarmAllocationFailure() {
    g_countdown.store(0);
    // The totals stay until the next arming, so disarming twice gives the same outcome.
    return AllocationFailureOutcome{g_counted.load(), g_failed.load()};
}

}  // namespace zevxmlul::test

// The C++ allocator of the binary, every form of it.

using zevxmlul::test::AlignedAllocate;
using zevxmlul::test::Allocate;

void* operator new(std::size_t size) {
    if (void* memory = Allocate(size)) return memory;
    throw std::bad_alloc();
}
// Forwards to the single-object form, which counts the request once and throws on failure.
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* memory = AlignedAllocate(size, static_cast<std::size_t>(alignment))) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AlignedAllocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AlignedAllocate(size, static_cast<std::size_t>(alignment));
}

// Blocks from malloc and posix_memalign are both released with free, so the delete forms can
// ignore size and alignment.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
