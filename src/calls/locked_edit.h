#pragma once

#include "frame/file_lock.h"
#include "zevxmlul/types.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::calls {

// The file of one writing call, under its writer lock. The constructor waits
// for the lock (up to LockTimeout()) and holds it until the object goes, so
// that the load, the edit and the write-back of this call do not interleave
// with another writer's.
// Nothing is written unless WriteBack is called: a call that gives up, or
// raises, leaves the file as it was.
class LockedEdit {
public:
    // Waits for the lock and takes it; raises _com_error when the file stays in use longer
    // than LockTimeout() or the lock file cannot be made.
    explicit LockedEdit(CString path);
    LockedEdit(const LockedEdit&) = delete;
    LockedEdit& operator=(const LockedEdit&) = delete;

    CXmlCursor& cursor() { return m_cursor; }
    const CString& path() const { return m_path; }

    // Reads the file into the cursor, positions cleared. False when it does
    // not load (missing, unreadable or not well-formed). Raises _com_error
    // (ERROR_SHARING_VIOLATION, kind FileInUse) when another program keeps
    // the file open without sharing it for longer than LockTimeout().
    bool Load();
    bool Loaded() const { return m_loaded; }

    // Replaces the file with the cursor's document (atomically, or in place
    // for a file with several hard links, see WriteLockedFile); a failing
    // write raises and leaves the old file.
    void WriteBack();

private:
    CString m_path;
    frame::FileLock m_lock;
    CXmlCursor m_cursor;
    bool m_loaded = false;
};

}  // namespace zevxmlul::calls
