#pragma once

#include "zevxmlul/types.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::printlist {

// False, having recorded why (ErrorKind::WrongDocument): the document is no
// print list at all, or lacks the element the call needs (what, as
// "<files> after <parameters>"). Clears the cursor's positions.
bool RefuseWrongPrintList(CXmlCursor& cursor, const CString& path, const char* what);

}  // namespace zevxmlul::printlist
