#include "calls/locked_edit.h"

#include <utility>

#include "cursor/cursor_calls.h"
#include "frame/last_error.h"

namespace zevxmlul::calls {

LockedEdit::LockedEdit(CString path) : m_path(std::move(path)), m_lock(m_path) {}

bool LockedEdit::Load() {
    m_loaded = CursorCalls::LoadThroughCache(m_cursor, m_path, true);
    // A file another program holds open is no verdict on the file: the call
    // fails as it does when another writer holds the lock.
    if (!m_loaded && LastError().kind == ErrorKind::FileInUse) {
        const ErrorRecord held = LastError();
        frame::RaiseFailure(held.kind, held.hr, held.file, held.message);
    }
    return m_loaded;
}

// The lock's target is where symbolic links led when the lock was taken, so
// the file written is the one the lock guards.
void LockedEdit::WriteBack() { CursorCalls::WriteThroughCache(m_cursor, m_path, m_lock); }

}  // namespace zevxmlul::calls
