#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zevxmlul::frame {

// Decodes the character of strict UTF-8 at text[i] (no overlong forms, no
// surrogates, nothing above U+10FFFF) into codePoint and returns its length
// in bytes; 0 when the bytes there are not strict UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& codePoint);

// Offset of the first byte that is not strict UTF-8, or npos: the one check
// of UTF-8 that every layer uses.
std::size_t FirstInvalidUtf8(std::string_view text);

inline bool IsValidUtf8(std::string_view text) {
    return FirstInvalidUtf8(text) == std::string_view::npos;
}

}  // namespace zevxmlul::frame
