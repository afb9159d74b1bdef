#include "printlist/wrong_print_list.h"

#include <string>

#include "calls/wrong_document.h"
#include "frame/last_error.h"

namespace zevxmlul::printlist {

bool RefuseWrongPrintList(CXmlCursor& cursor, const CString& path, const char* what) {
    if (calls::RecordIfWrongRoot(cursor, path, "printlist", "print list")) return false;
    return frame::RecordOutcome(false, ErrorKind::WrongDocument, path,
                                std::string("the print list has no ") + what);
}

}  // namespace zevxmlul::printlist
