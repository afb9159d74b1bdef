#pragma once

#include <optional>

#include "frame/file_lock.h"
#include "zevxmlul/types.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::calls {

// The document that the edits of one commit group share (see
// commit_queue.h), under the writer lock its first member took. It stands
// for the file as the edits of the group so far have made it.
struct GroupDocument {
    explicit GroupDocument(const frame::FileLock& held) : lock(held) {}

    const frame::FileLock& lock;
    // None: the next member reads the file itself (nothing loaded yet, or
    // what an edit that was not kept left in the tree is thrown away).
    std::optional<CXmlCursor> tree;
    // Whether tree holds edits that are not in the file yet.
    bool pending = false;
};

// One writing call's view of its file, under the file's writer lock: the
// load, the cursor its step walks, and the write-back its rule asks for.
// Made by EditInTurn (commit_queue.h) for the step of one call; the calls of
// a group see, one after another, the document that the calls before them
// left, as if each had loaded the file the one before had written.
// Nothing is written unless WriteBack is called: a call that gives up, or
// raises, leaves nothing of its edit in the file.
class LockedEdit {
public:
    LockedEdit(CString path, GroupDocument& group);
    LockedEdit(const LockedEdit&) = delete;
    LockedEdit& operator=(const LockedEdit&) = delete;

    CXmlCursor& cursor() { return m_cursor; }
    const CString& path() const { return m_path; }

    // Gives the cursor the file's document, positions cleared: the one the
    // calls before this one in its group left, else the file read. False
    // when it does not load (missing, unreadable or not well-formed). Raises
    // _com_error (ERROR_SHARING_VIOLATION, kind FileInUse) when another
    // program keeps the file open without sharing it for longer than
    // LockTimeout().
    bool Load();
    bool Loaded() const { return m_loaded; }

    // Asks for the cursor's document to replace the file. The group writes
    // it once, after its last edit (atomically, or in place for a file with
    // several hard links, see WriteLockedFile); the call returns only once
    // that write is durable, and raises its failure when it fails.
    void WriteBack();
    // Writes the cursor's document now, on the caller's thread, for an edit
    // that must know the write's fate before it goes on (a copy of what the
    // file held is taken away again when the write fails). Called only when
    // nothing of the group waits to be written; a failing write raises and
    // leaves the old file.
    void WriteBackNow();

    // What the edit did to the group's document, for the group.
    bool TookGroupDocument() const { return m_tookGroupDocument; }
    bool AskedForWrite() const { return m_askedForWrite; }

private:
    // The group's document is now the cursor's.
    void ShareCursorDocument();

    CString m_path;
    GroupDocument& m_group;
    CXmlCursor m_cursor;
    bool m_loaded = false;
    bool m_tookGroupDocument = false;
    bool m_askedForWrite = false;
};

}  // namespace zevxmlul::calls
