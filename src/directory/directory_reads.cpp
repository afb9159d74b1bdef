// The two reads of a directory: its whole document into a caller's cursor,
// and its version.

#include "zevxmlul/directory.h"

#include <new>

#include "calls/string_arguments.h"
#include "cursor/cursor_calls.h"
#include "frame/last_error.h"

namespace zevxmlul {

extern "C" {

// The copy shares the caller's document, so the caller's cursor sees the
// loaded file; the caller's own positions are not touched.
int DIR_getXMLCode(CString xmlFilePath, CXmlCursor cursor) try {
    calls::RefuseZeroBytes(xmlFilePath);
    return cursor.ReadFromFile(xmlFilePath.c_str()) ? DIR_RESULT_SUCCESS
                                                    : DIR_RESULT_DOCUMENT_NOT_LOADED;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

// A file that does not load, another root and a missing NUMBER all read as
// the empty version.
int DIR_getVersion(CString xmlFilePath, CString& versionOut) try {
    calls::RefuseZeroBytes(xmlFilePath);
    versionOut.clear();
    CXmlCursor cursor;
    CursorCalls::LoadThroughCache(cursor, xmlFilePath);
    cursor.ClearPositions();
    if (cursor.SeekElement("VERSION")) versionOut = cursor.ElementAttribute("NUMBER");
    return DIR_RESULT_SUCCESS;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
