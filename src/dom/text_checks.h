#pragma once

#include <cstddef>
#include <string_view>

namespace zevxmlul::dom {

// True when every character of valid UTF-8 text may appear in an XML 1.0
// document: TAB, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD, U+10000-U+10FFFF.
bool HoldsOnlyXmlCharacters(std::string_view text);

}  // namespace zevxmlul::dom
