#pragma once

#include "zevxmlul/types.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::calls {

// When a loaded document is not the kind a call expects, records why as the
// thread's last failure (ErrorKind::WrongDocument): its root element is not
// root and holds no root as its first child element. kind names the document
// in the message ("device directory"). Clears the cursor's positions.
// Returns whether it recorded.
bool RecordIfWrongRoot(CXmlCursor& cursor, const CString& path, const char* root, const char* kind);

}  // namespace zevxmlul::calls
