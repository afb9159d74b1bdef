#pragma once

// What the library's own calls do with a cursor beyond its public members:
// load and write the file of one call through the document cache, and find
// an element by the text of a key child through an index instead of a walk.
// A cursor a host holds never goes through these.

#include <cstddef>

#include "zevxmlul/types.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul {

namespace frame {
class FileLock;
}

struct CursorCalls {
    // ReadFromFile for the file of one call: the parsed document comes from
    // the cache when the file is unchanged since it was put there. Without
    // writerLockHeld the call only reads: it shares the document with the
    // other readers of the file, on any thread, and an edit through the
    // cursor raises E_FAIL. With it, the document is the call's own; once
    // the cursor and its copies are gone, it goes back to the cache if it
    // still is the file's content. A load that fails while the file
    // changed under it is tried again; one that fails on a file that may be
    // midway through an in-place write waits once for its writer, unless
    // the caller holds the file's writer lock itself.
    static bool LoadThroughCache(CXmlCursor& cursor, const CString& path,
                                 bool writerLockHeld = false);
    // WriteToFile for a call that loaded path while holding lock: writes the
    // lock's target (path with its links followed); the document then
    // stands for the new file.
    static void WriteThroughCache(CXmlCursor& cursor, const CString& path,
                                  const frame::FileLock& lock);

    // How many elements named name stand at the main position and after it
    // among its siblings; 0 without a main position. Moves nothing: a
    // reader sizes its list with it before it steps through them.
    static std::size_t CountElementsFromMain(const CXmlCursor& cursor, const char* name);

    enum class Seek { Found, StoppedAtMissingKey, NotFound };
    // Among the elements beside the main position (all element children of
    // its parent, from the first) named elementName (any when null or
    // empty), the first whose first child named keyName has the text
    // keyText. A candidate without that child has the empty text or, when
    // missingKeyStops, ends the search. Found: the main position is the
    // element and the child position its key element (none without one);
    // StoppedAtMissingKey: the main position is the element without the key;
    // NotFound: the positions stay. Raises when there is no main position.
    static Seek SeekByKey(CXmlCursor& cursor, const char* elementName, const char* keyName,
                          const CString& keyText, bool missingKeyStops);
};

}  // namespace zevxmlul
