#pragma once

#include <cstddef>

namespace zevxmlul::printlist {

// Every new print list starts from this text: declaration, CR LF, empty root,
// CR LF.
inline constexpr char kEmptyPrintListText[] = "<?xml version=\"1.0\"?>\r\n<printlist/>\r\n";
inline constexpr std::size_t kEmptyPrintListSize = sizeof kEmptyPrintListText - 1;
static_assert(kEmptyPrintListSize == 37);

// Suffix of the copy kept of a file that an update replaces because it is
// not well-formed XML; later copies of the same path add ".1", ".2", ...
inline constexpr char kUnreadableSuffix[] = ".unreadable";

}  // namespace zevxmlul::printlist
