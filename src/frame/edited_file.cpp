#include "frame/edited_file.h"

#include <utility>

namespace zevxmlul::frame {

EditedFile::EditedFile(CString path) : m_path(std::move(path)), m_lock(m_path) {}

bool EditedFile::Load() {
    m_loaded = m_cursor.ReadFromFile(m_path.c_str());
    return m_loaded;
}

// The lock's target is where symbolic links led when the lock was taken, so
// the file written is the one the lock guards.
void EditedFile::WriteBack() { m_cursor.WriteToFile(m_lock.Target().c_str()); }

}  // namespace zevxmlul::frame
