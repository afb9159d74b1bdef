#include "frame/edited_file.h"

#include <utility>

#include "cursor/call_cursor.h"
#include "frame/last_error.h"

namespace zevxmlul::frame {

EditedFile::EditedFile(CString path) : m_path(std::move(path)), m_lock(m_path) {}

bool EditedFile::Load() {
    m_loaded = CursorCalls::Load(m_cursor, m_path, true);
    // A file another program holds open is no verdict on the file: the call
    // fails as it does when another writer holds the lock.
    if (!m_loaded && LastError().kind == ErrorKind::FileInUse) {
        const ErrorRecord held = LastError();
        RaiseFailure(held.kind, held.hr, held.file, held.message);
    }
    return m_loaded;
}

// The lock's target is where symbolic links led when the lock was taken, so
// the file written is the one the lock guards.
void EditedFile::WriteBack() { CursorCalls::Write(m_cursor, m_path, m_lock); }

}  // namespace zevxmlul::frame
