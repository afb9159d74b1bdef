#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zevxmlul::frame {

// Decodes the character of strict UTF-8 at text[i] (no overlong forms, no
// surrogates, nothing above U+10FFFF) into codePoint and returns its length
// in bytes; 0 when the bytes there are not strict UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& codePoint);

}  // namespace zevxmlul::frame
