/*
 * Decodes UTF-8 one code point at a time and fails at the first that does not decode or that XML
 * 1.0 forbids. A decoded length of 0 must end the loop, since i would not advance.
 */
#include "dom/text_checks.h"

#include <cstdint>

#include "frame/utf8.h"

namespace zevxmlul::dom {

namespace {

bool IsXmlCharacter(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

bool HoldsOnlyXmlCharacters(std::string_view text) {
    std::uint32_t codePoint = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = frame::DecodeUtf8(text, i, codePoint);
        if (length == 0 || !IsXmlCharacter(codePoint)) return false;
        i += length;
    }
    return true;
}

}  // namespace zevxmlul::dom
