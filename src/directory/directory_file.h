#pragma once

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::directory {

// The document of one editing call: loaded from its file on construction and
// written back by WriteBack, which does so only when the load succeeded.
// Nothing is written when the walk raises, so the file then stays as it was.
class DirectoryFile {
public:
    explicit DirectoryFile(CString path);
    DirectoryFile(const DirectoryFile&) = delete;
    DirectoryFile& operator=(const DirectoryFile&) = delete;

    CXmlCursor& cursor() { return m_cursor; }
    bool loaded() const { return m_loaded; }

    // Writes the document back to its path when it was loaded and returns
    // result unchanged, whatever the write reports; a write that fails raises.
    int WriteBack(int result);

private:
    CString m_path;
    CXmlCursor m_cursor;
    bool m_loaded;
};

}  // namespace zevxmlul::directory
