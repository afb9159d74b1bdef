#include "directory/entry_steps.h"

namespace zevxmlul::directory {

void SeekOrInsertElement(CXmlCursor& cursor, const char* name,
                         std::initializer_list<const char*> anchors) {
    if (cursor.SeekElement(name)) return;
    // A failed search leaves the main position where it was, so each anchor
    // is looked for among the same siblings.
    for (const char* anchor : anchors) {
        if (cursor.SeekElement(anchor)) break;
    }
    cursor.InsertElementAfter(name, nullptr);
}

bool BeginEntry(CXmlCursor& cursor, const char* entryName, const char* idName, const CString& id) {
    return cursor.InsertChildElementAfter(entryName, nullptr) && cursor.DescendIntoChild() &&
           cursor.InsertChildElementAfter(idName, id.c_str());
}

bool AppendEntryWithAction(CXmlCursor& cursor, const char* entryName, const char* idName,
                           const CString& id, const CString& action) {
    return BeginEntry(cursor, entryName, idName, id) &&
           cursor.InsertChildElementAfter("ACTION", action.c_str());
}

}  // namespace zevxmlul::directory
