#include "frame/content_digest.h"

#include <cstring>

namespace zevxmlul::frame {

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
constexpr std::size_t kBlock = 32;

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return h;
}

// One block of 32 bytes into four independent lanes, so that the
// multiplications overlap.
void Absorb(std::uint64_t (&lanes)[4], const char* block) {
    for (std::uint64_t& lane : lanes) {
        std::uint64_t word;
        std::memcpy(&word, block, sizeof word);
        lane = (lane ^ word) * kMultiplier;
        lane ^= lane >> 29;
        block += sizeof word;
    }
}

}  // namespace

// The last block is padded with zeros; the length, folded in at the end,
// tells padding from bytes.
std::uint64_t ContentDigest(std::string_view bytes) noexcept {
    std::uint64_t lanes[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u,
                              0x082EFA98EC4E6C89u};
    const std::size_t whole = bytes.size() - bytes.size() % kBlock;
    for (std::size_t at = 0; at < whole; at += kBlock) Absorb(lanes, bytes.data() + at);
    char last[kBlock] = {};
    if (bytes.size() > whole) std::memcpy(last, bytes.data() + whole, bytes.size() - whole);
    Absorb(lanes, last);
    std::uint64_t h = Mix(bytes.size() * kMultiplier);
    for (const std::uint64_t lane : lanes) h = Mix(h ^ lane) * kMultiplier;
    return Mix(h);
}

}  // namespace zevxmlul::frame
