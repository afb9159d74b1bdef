// SipHash-2-4, written from the published algorithm and checked against its
// reference vectors, keyed with a secret of the process.

#include "frame/content_digest.h"

#include <cstring>
#include <random>

namespace zevxmlul::frame {

namespace {

// Decided at compile time; a compiler without these macros counts as little-endian.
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

// bits must lie between 1 and 63, since a shift by 64 is undefined.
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

    // The word enters v3 before the two rounds and v0 after them; this order is part of the
    // algorithm, and changing it changes every digest.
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
    // Copied rather than read through a cast pointer, because p may have any alignment.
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
        // std::random_device reports failure by throwing, which must not leave a noexcept
        // function.
        return std::nullopt;
    }
}

}  // namespace

namespace {

SipState InitialState(const DigestKey& key) {
    return {key.k0 ^ 0x736f6d6570736575u, key.k1 ^ 0x646f72616e646f6du,
            key.k0 ^ 0x6c7967656e657261u, key.k1 ^ 0x7465646279746573u};
}

// The last word (the bytes left, fewer than 8, and the length's low byte on
// top) and the finalisation.
std::uint64_t Finished(SipState s, const unsigned char* left, std::size_t count,
                       std::uint64_t size) {
    // count must stay below 8 to leave the top byte to the length. For 10 bytes, two are left
    // over: the top byte is 0x0A, left[1] sits at bits 8 to 15 and left[0] at the bottom.
    std::uint64_t last = (size & 0xFF) << 56;
    for (std::size_t i = count; i > 0; --i)
        last |= static_cast<std::uint64_t>(left[i - 1]) << (8 * (i - 1));
    s.absorb(last);
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// Drawn once, on the first call of any thread.
const std::optional<DigestKey>& ProcessKey() noexcept {
    // A failed draw is kept too, so the answer stays the same for the whole process and digests
    // never mix keyed and unkeyed results.
    static const std::optional<DigestKey> key = RandomKey();
    return key;
}

}  // namespace

std::uint64_t SipHash24(const DigestKey& key, std::string_view bytes) noexcept {
    SipState s = InitialState(key);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // Rounds down to a multiple of 8: 20 bytes give 16 here and leave 4 to Finished().
    const std::size_t whole = bytes.size() - bytes.size() % 8;
    for (std::size_t at = 0; at < whole; at += 8) s.absorb(WordAt(p + at));
    return Finished(s, p + whole, bytes.size() - whole, bytes.size());
}

std::optional<std::uint64_t> ContentDigest(std::string_view bytes) noexcept {
    const std::optional<DigestKey>& key = ProcessKey();
    if (!key) return std::nullopt;
    return SipHash24(*key, bytes);
}

ContentDigester::ContentDigester() noexcept {
    const std::optional<DigestKey>& key = ProcessKey();
    // Without a key m_keyed stays false, which makes add() do nothing and digest() return nothing.
    if (!key) return;
    m_keyed = true;
    const SipState s = InitialState(*key);
    m_state[0] = s.v0;
    m_state[1] = s.v1;
    m_state[2] = s.v2;
    m_state[3] = s.v3;
}

// Splitting the input differently must not change the digest, so words are formed across pieces.
// After a piece of 5 bytes, one of 12 gives 3 to complete the tail, 8 as a whole word and 1 to the
// new tail, with m_size at 17.
void ContentDigester::add(std::string_view piece) noexcept {
    if (!m_keyed) return;
    m_size += piece.size();
    SipState s{m_state[0], m_state[1], m_state[2], m_state[3]};
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    std::size_t left = piece.size();
    // A word begun by the pieces before is completed first.
    while (m_tailSize > 0 && m_tailSize < 8 && left > 0) {
        m_tail[m_tailSize++] = *p++;
        --left;
    }
    // If the piece ran out before filling the tail, it is kept as it is and the steps below find
    // nothing left.
    if (m_tailSize == 8) {
        s.absorb(WordAt(m_tail));
        m_tailSize = 0;
    }
    for (; left >= 8; left -= 8, p += 8) s.absorb(WordAt(p));
    // Bytes can only be left here once the tail is empty, and they are fewer than 8, so they fit.
    if (left > 0) {
        std::memcpy(m_tail + m_tailSize, p, left);
        m_tailSize += left;
    }
    m_state[0] = s.v0;
    m_state[1] = s.v1;
    m_state[2] = s.v2;
    m_state[3] = s.v3;
}

std::optional<std::uint64_t> ContentDigester::digest() const noexcept {
    if (!m_keyed) return std::nullopt;
    // Works on a copy of the state, so more pieces can be added afterwards and a later call covers
    // them too.
    return Finished(SipState{m_state[0], m_state[1], m_state[2], m_state[3]}, m_tail, m_tailSize,
                    m_size);
}

}  // namespace zevxmlul::frame
