#pragma once

// What the Windows files of the file service share: a handle that closes
// itself, and the stamp of the file at a path. Windows builds only.

#include <string>

#include "frame/file_io.h"

#include <windows.h>

namespace zevxmlul::frame {

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    void reset(HANDLE handle) {
        close();
        m_handle = handle;
    }
    bool close() {
        if (!valid()) return true;
        const BOOL closed = ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return closed != FALSE;
    }

private:
    HANDLE m_handle;
};

// The stamp of the file now at path. Read right after the replace, while
// this writer still holds the file's writer lock, so no other writer of the
// library can have replaced it in between. A stamp that cannot be read stays
// empty, which matches no file.
FileStamp StampAt(const std::wstring& path);

}  // namespace zevxmlul::frame
