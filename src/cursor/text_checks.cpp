/*
 * Checks text for well-formed UTF-8 and for characters that XML 1.0 allows. Both checks step
 * through the text with the same decoder, which reports a length of zero for malformed bytes and
 * so ends the scan at the first fault. Empty text passes both.
 */
#include "cursor/text_checks.h"

#include <cstdint>

namespace zevxmlul::dom {

namespace {

// Decodes one character at text[i]; returns its length, 0 when malformed.
std::size_t Decode(std::string_view text, std::size_t i, std::uint32_t& codePoint) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the range
    // tests would fail.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    std::uint32_t minimum;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; testing first keeps the loop below
    // within bounds.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses overlong forms: C0 80 decodes to 0, below the two-byte minimum of 0x80.
    if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
    // Surrogates belong to UTF-16 and are not characters in UTF-8.
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    return length;
}

bool IsXmlCharacter(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    std::uint32_t codePoint = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Plain ASCII runs are the common case; skip them byte by byte.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Decode(text, i, codePoint);
        if (length == 0) return false;
        // Decode returned at least 1, so the loop moves forward.
        i += length;
    }
    return true;
}

bool HoldsOnlyXmlCharacters(std::string_view text) {
    std::uint32_t codePoint = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Decode(text, i, codePoint);
        if (length == 0 || !IsXmlCharacter(codePoint)) return false;
        i += length;
    }
    return true;
}

}  // namespace zevxmlul::dom
