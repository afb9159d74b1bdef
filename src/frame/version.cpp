/*
 * Returns the text of the version macro as compiled in.
 */
#include "zevxmlul/version.h"

namespace zevxmlul {

const char* Version() noexcept { return ZEVXMLUL_VERSION_STRING; }

}  // namespace zevxmlul
