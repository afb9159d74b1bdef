// Which way to classify blocks, chosen once a process.

#include "cursor/dom_block_bits.h"

namespace zevxmlul::dom {

#if defined(__SSE2__) && defined(__GNUC__)
bool ProcessorHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0 &&
               __builtin_cpu_supports("pclmul") != 0;
    }();
    return has;
}
#endif

}  // namespace zevxmlul::dom
