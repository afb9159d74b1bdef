#pragma once

#include <initializer_list>

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::directory {

// From an element at the main position (a device's DEVICEID), moves the main
// position to the first following sibling named name; when there is none,
// creates it empty directly after the first of anchors found among those
// siblings, or directly after the current element when none is.
void SeekOrInsertElement(CXmlCursor& cursor, const char* name,
                         std::initializer_list<const char*> anchors);

// Appends an empty element entryName as the last child of the main element,
// enters it and gives it the child idName holding id. The main position is
// then the new entry and the child position its identifier. False as soon as
// a step fails.
bool BeginEntry(CXmlCursor& cursor, const char* entryName, const char* idName, const CString& id);

// BeginEntry followed by an ACTION child holding action.
bool AppendEntryWithAction(CXmlCursor& cursor, const char* entryName, const char* idName,
                           const CString& id, const CString& action);

}  // namespace zevxmlul::directory
