#pragma once

#include <optional>
#include <string>

#include "calls/locked_edit.h"
#include "zevxmlul/types.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::printlist {

// One update of a print list (PM_AddParameter, PM_AddFiles) under the list's
// writer lock: what it found at the path, and its write-back, which keeps a
// copy of a file that is not well-formed before the new list replaces it.
// Nothing is written unless WriteBack is called.
class LockedUpdate {
public:
    // The update of the step of one call (calls::EditInTurn).
    explicit LockedUpdate(calls::LockedEdit& edit) : m_edit(edit) {}

    // Loads the list. A missing file, or one that is not well-formed XML, is
    // no failure of an update, which starts a new list then (StartsNew): the
    // thread's last failure stays as it was. Any other reason the file did
    // not load (it cannot be read, a limit of the library) says nothing of
    // what it holds: raises with that reason, and the file stays. So does a
    // list that is not well-formed and has other names.
    void Load();
    // Whether the update starts a new list in place of what the path held.
    bool StartsNew() const { return m_startsNew; }

    CXmlCursor& cursor() { return m_edit.cursor(); }
    const CString& path() const { return m_edit.path(); }

    // Replaces the file with the cursor's document (see
    // calls::LockedEdit::WriteBack). The copy of a file that is not
    // well-formed is in place first, under the first free name of
    // PATH.unreadable, PATH.unreadable.1, ...; the new list is then written
    // at once, so that a write that fails takes the copy away again, as the
    // file still holds those bytes. Raises when either write fails.
    void WriteBack();

private:
    calls::LockedEdit& m_edit;
    bool m_startsNew = false;
    // The bytes of a file that is there but did not load.
    std::optional<std::string> m_unloadableBytes;
};

}  // namespace zevxmlul::printlist
