/*
 * Wraps one fiber-local index. When none could be allocated, get returns null and set does
 * nothing, so ThisThreads needs no check of its own.
 */
#include "frame/thread_state.h"

#include <windows.h>

namespace zevxmlul::frame {

ThreadSlot::ThreadSlot(ThreadExitCallback destroy) : m_index(::FlsAlloc(destroy)) {}

ThreadSlot::~ThreadSlot() {
    if (m_index != FLS_OUT_OF_INDEXES) ::FlsFree(m_index);
    m_index = FLS_OUT_OF_INDEXES;
}

void* ThreadSlot::get() const noexcept {
    return m_index == FLS_OUT_OF_INDEXES ? nullptr : ::FlsGetValue(m_index);
}

void ThreadSlot::set(void* value) noexcept {
    if (m_index != FLS_OUT_OF_INDEXES) ::FlsSetValue(m_index, value);
}

}  // namespace zevxmlul::frame
