// SipHash-2-4, written from the published algorithm and checked against its
// reference vectors, keyed with a secret of the process.

#include "frame/content_digest.h"

#include <cstring>
#include <random>

namespace zevxmlul::frame {

namespace {

constexpr bool IsBigEndian() {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return true;
#else
    return false;
#endif
}

[[maybe_unused]] std::uint64_t Swapped(std::uint64_t x) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, x >>= 8) swapped = (swapped << 8) | (x & 0xFF);
    return swapped;
}

std::uint64_t Rotated(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = Rotated(v1, 13);
        v1 ^= v0;
        v0 = Rotated(v0, 32);
        v2 += v3;
        v3 = Rotated(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotated(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotated(v1, 17);
        v1 ^= v2;
        v2 = Rotated(v2, 32);
    }

    void absorb(std::uint64_t word) {
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
};

// Little-endian, whatever the machine's order.
std::uint64_t WordAt(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (IsBigEndian()) word = Swapped(word);
    return word;
}

// The system's source of randomness (getrandom, RDRAND or /dev/urandom on
// Linux, RtlGenRandom through rand_s on Windows); nothing when it fails.
std::optional<DigestKey> RandomKey() noexcept {
    try {
        std::random_device source;
        DigestKey key;
        for (std::uint64_t* half : {&key.k0, &key.k1})
            for (int i = 0; i < 2; ++i)
                *half = (*half << 32) | static_cast<std::uint32_t>(source());
        return key;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

std::uint64_t SipHash24(const DigestKey& key, std::string_view bytes) noexcept {
    SipState s{key.k0 ^ 0x736f6d6570736575u, key.k1 ^ 0x646f72616e646f6du,
               key.k0 ^ 0x6c7967656e657261u, key.k1 ^ 0x7465646279746573u};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t whole = bytes.size() - bytes.size() % 8;
    for (std::size_t at = 0; at < whole; at += 8) s.absorb(WordAt(p + at));
    // The last word: the bytes left, and the length's low byte on top.
    std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xFF) << 56;
    for (std::size_t i = bytes.size() - whole; i > 0; --i)
        last |= static_cast<std::uint64_t>(p[whole + i - 1]) << (8 * (i - 1));
    s.absorb(last);
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::optional<std::uint64_t> ContentDigest(std::string_view bytes) noexcept {
    // Drawn once, on the first call of any thread.
    static const std::optional<DigestKey> key = RandomKey();
    if (!key) return std::nullopt;
    return SipHash24(*key, bytes);
}

}  // namespace zevxmlul::frame
