#include <new>

#include "calls/string_arguments.h"
#include "cursor/cursor_calls.h"
#include "frame/last_error.h"
#include "printlist/wrong_print_list.h"
#include "zevxmlul/printlist.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul {

extern "C" {

bool PM_GetFileList(CString xmlFilePath, CStringList& fileNames) try {
    calls::RefuseZeroBytes(xmlFilePath);
    fileNames.clear();

    CXmlCursor cursor;
    if (!CursorCalls::LoadThroughCache(cursor, xmlFilePath)) return false;
    if (!cursor.SeekElement("printlist") || !cursor.SeekChildElement("files") ||
        !cursor.DescendIntoChild())
        return printlist::RefuseWrongPrintList(cursor, xmlFilePath, "<files>");

    while (cursor.SeekChildElement("file")) fileNames.push_back(cursor.ChildElementText());
    return true;
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(xmlFilePath);
}

}  // extern "C"

}  // namespace zevxmlul
