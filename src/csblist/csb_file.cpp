#include <utility>

#include "zevxmlul/csblist.h"

namespace zevxmlul {

CsbFile& CsbFile::operator=(const CsbFile& other) {
    // Copied whole first: a copy that runs out of memory leaves this record
    // as it was, and assigning a record to itself needs no special case.
    CsbFile copy(other);
    return *this = std::move(copy);
}

}  // namespace zevxmlul
