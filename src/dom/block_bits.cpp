// Which way to classify blocks: the processor is asked once a process.

#include "dom/block_bits.h"

#include <atomic>

namespace zevxmlul::dom {

#if defined(__SSE2__) && defined(__GNUC__)
namespace {
std::atomic<bool> g_avx2Allowed{true};
}  // namespace

bool ProcessorHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0 &&
               __builtin_cpu_supports("pclmul") != 0;
    }();
    return has;
}

bool UsesAvx2() { return ProcessorHasAvx2() && g_avx2Allowed.load(std::memory_order_relaxed); }

void AllowAvx2(bool allowed) { g_avx2Allowed.store(allowed, std::memory_order_relaxed); }
#endif

}  // namespace zevxmlul::dom
