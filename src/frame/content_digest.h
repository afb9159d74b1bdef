#pragma once

#include <cstddef>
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

// ContentDigest of bytes given in pieces, for content that is never held
// whole: the digest of all the pieces added, in order, as one run of bytes.
class ContentDigester {
public:
    ContentDigester() noexcept;
    void add(std::string_view piece) noexcept;
    std::optional<std::uint64_t> digest() const noexcept;

private:
    bool m_keyed = false;
    std::uint64_t m_state[4] = {};
    unsigned char m_tail[8] = {};
    std::size_t m_tailSize = 0;
    std::uint64_t m_size = 0;
};

}  // namespace zevxmlul::frame
