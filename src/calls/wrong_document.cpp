#include "calls/wrong_document.h"

#include "frame/last_error.h"

namespace zevxmlul::calls {

bool RecordIfWrongRoot(CXmlCursor& cursor, const CString& path, const char* root,
                       const char* kind) {
    cursor.ClearPositions();
    if (!cursor.SeekElement(nullptr)) return false;
    const CString found = cursor.ElementName();
    const bool rootFound =
        found == root || (cursor.SeekChildElement(nullptr) && cursor.ChildElementName() == root);
    cursor.ClearPositions();
    if (rootFound) return false;
    frame::RecordFailure(
        ErrorKind::WrongDocument, E_FAIL, path,
        std::string("not a ") + kind + ": the root element is <" + found + ">, not <" + root + ">");
    return true;
}

}  // namespace zevxmlul::calls
