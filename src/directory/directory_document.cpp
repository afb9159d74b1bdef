#include "zevxmlul/directory.h"

#include <new>

#include "calls/locked_edit.h"
#include "calls/string_arguments.h"
#include "cursor/cursor_calls.h"
#include "frame/last_error.h"

namespace zevxmlul {

extern "C" {

// The file is not read: whatever it held is replaced by an empty DEVICES root.
// The reserved string is never used, so it is not checked either.
int DIR_createVersionAndDevices(CString xmlFilePath, [[maybe_unused]] CString reserved) try {
    calls::RefuseZeroBytes(xmlFilePath);
    calls::LockedEdit file(xmlFilePath);  // a copy: a failure raised below names the path
    const bool created = file.cursor().InsertElementAfter("DEVICES", nullptr);
    file.WriteBack();
    if (created) return DIR_RESULT_SUCCESS;
    return frame::RecordOutcome(DIR_RESULT_ROOT_NOT_CREATED, ErrorKind::Internal, file.path(),
                                "the DEVICES root was not created (the empty document was "
                                "written)");
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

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
    CursorCalls::Load(cursor, xmlFilePath);
    cursor.ClearPositions();
    if (cursor.SeekElement("VERSION")) versionOut = cursor.ElementAttribute("NUMBER");
    return DIR_RESULT_SUCCESS;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
