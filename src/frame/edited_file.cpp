#include "frame/edited_file.h"

#include <utility>

#include "cursor/call_cursor.h"

namespace zevxmlul::frame {

EditedFile::EditedFile(CString path) : m_path(std::move(path)), m_lock(m_path) {}

bool EditedFile::Load() {
    m_loaded = CursorCalls::Load(m_cursor, m_path, true);
    return m_loaded;
}

// The lock's target is where symbolic links led when the lock was taken, so
// the file written is the one the lock guards.
void EditedFile::WriteBack() { CursorCalls::Write(m_cursor, m_path, m_lock); }

}  // namespace zevxmlul::frame
