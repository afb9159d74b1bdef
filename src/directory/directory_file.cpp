#include "directory/directory_file.h"

#include <utility>

namespace zevxmlul::directory {

DirectoryFile::DirectoryFile(CString path)
    : m_path(std::move(path)), m_loaded(m_cursor.ReadFromFile(m_path.c_str())) {}

int DirectoryFile::WriteBack(int result) {
    if (m_loaded) m_cursor.WriteToFile(m_path.c_str());
    return result;
}

}  // namespace zevxmlul::directory
