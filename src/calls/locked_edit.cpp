#include "calls/locked_edit.h"

#include <utility>

#include "cursor/cursor_calls.h"
#include "frame/last_error.h"

namespace zevxmlul::calls {

LockedEdit::LockedEdit(CString path, GroupDocument& group)
    : m_path(std::move(path)), m_group(group) {}

bool LockedEdit::Load() {
    if (m_group.tree) {
        m_cursor = *m_group.tree;
        m_cursor.ClearPositions();
        m_tookGroupDocument = true;
        m_loaded = true;
        return true;
    }
    m_loaded = CursorCalls::LoadThroughCache(m_cursor, m_path, true);
    // A file another program holds open is no verdict on the file: the call
    // fails as it does when another writer holds the lock.
    if (!m_loaded && LastError().kind == ErrorKind::FileInUse) {
        const ErrorRecord held = LastError();
        frame::RaiseFailure(held.kind, held.hr, held.file, held.message);
    }
    if (m_loaded) {
        ShareCursorDocument();
        m_tookGroupDocument = true;
    }
    return m_loaded;
}

void LockedEdit::ShareCursorDocument() {
    m_group.tree.emplace(m_cursor);
    m_group.tree->ClearPositions();
}

void LockedEdit::WriteBack() {
    ShareCursorDocument();
    m_group.pending = true;
    m_askedForWrite = true;
}

// The lock's target is where symbolic links led when the lock was taken, so
// the file written is the one the lock guards.
void LockedEdit::WriteBackNow() {
    CursorCalls::WriteThroughCache(m_cursor, m_path, m_group.lock);
    // The file now holds this document: the next call goes on from it.
    ShareCursorDocument();
}

}  // namespace zevxmlul::calls
