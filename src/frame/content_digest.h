#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zevxmlul::frame {

// A 128-bit key of the keyed digest.
struct DigestKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};

// SipHash-2-4 of bytes under key (Aumasson and Bernstein, "SipHash: a fast
// short-input PRF", 2012): a pseudo-random function, so that without the
// key no one can choose bytes whose digest matches given ones better than
// by chance (2^-64 a try).
std::uint64_t SipHash24(const DigestKey& key, std::string_view bytes) noexcept;

// The digest of bytes under this process's secret key, drawn at random on
// first use and never kept anywhere but in the process's memory: tells
// whether a file still holds content this process saw, even against a
// writer who chooses what it writes. Nothing when the system gave no
// random key: no content is then told by its digest.
std::optional<std::uint64_t> ContentDigest(std::string_view bytes) noexcept;

}  // namespace zevxmlul::frame
