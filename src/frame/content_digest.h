#pragma once

#include <cstdint>
#include <string_view>

namespace zevxmlul::frame {

// A 64-bit digest of bytes, to tell whether a file still holds content seen
// before. Not cryptographic: it guards against accidents (a rewrite that
// kept the file's stamp), not against a writer who could put anything in
// the file anyway.
std::uint64_t ContentDigest(std::string_view bytes) noexcept;

}  // namespace zevxmlul::frame
