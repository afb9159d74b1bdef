#pragma once

// The attribute scan's view of its input: for each block of 64 bytes, which
// bytes open or close a tag, belong to an attribute, or may open rarer
// markup. This is most of the scan's work on most documents, so there are
// two ways to it, one for each width of vector, and the scan is compiled
// once for each (see scanBlocks). Only the attribute limit includes this.

#include <cstdint>

#if defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace zevxmlul::dom {

// The bytes of a block that matter to the scan, one bit each.
struct BlockBits {
    std::uint64_t opens = 0;   // '<'
    std::uint64_t closes = 0;  // '>'
    // '=' and the two quotes, of attributes, and '!', '?' and zero bytes,
    // which after '<' open rarer markup: a block without any is made of
    // text and tags alone.
    std::uint64_t others = 0;
};

// The attribute bytes of a block one by one, for blocks that have some.
struct AttributeBits {
    std::uint64_t equals = 0;   // '='
    std::uint64_t doubles = 0;  // '"'
    std::uint64_t singles = 0;  // '\''
    std::uint64_t slashes = 0;  // '/', which after '<' opens an end tag
};

// Whether this build classifies blocks at all (x86 with SSE2, GCC or Clang);
// where it does not, the scan takes every byte on its own.
#if defined(__SSE2__) && defined(__GNUC__)
constexpr bool kClassifiesBlocks = true;

// Whether the processor running us has AVX2 (and POPCNT and PCLMUL, which
// come with it), and the system saves its registers.
bool ProcessorHasAvx2();
// Whether the scan uses AVX2: where the processor has it, unless
// AllowAvx2(false) said otherwise. That is for tests of the SSE2 way on
// processors with AVX2; scans take it up from their next piece on.
bool UsesAvx2();
void AllowAvx2(bool allowed);

inline std::uint64_t Bits32(int mask) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(mask));
}

// 16 bytes at a time: any x86 processor with SSE2.
struct Sse2Blocks {
    static BlockBits classify(const char* block) {
        BlockBits bits;
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
            const auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
            const auto mask = [](__m128i hits) { return Bits32(_mm_movemask_epi8(hits)); };
            const int shift = 16 * i;
            bits.opens |= mask(is('<')) << shift;
            bits.closes |= mask(is('>')) << shift;
            const __m128i attributes = _mm_or_si128(is('='), _mm_or_si128(is('"'), is('\'')));
            const __m128i rare = _mm_or_si128(is('!'), _mm_or_si128(is('?'), is('\0')));
            bits.others |= mask(_mm_or_si128(attributes, rare)) << shift;
        }
        return bits;
    }
    static AttributeBits classifyAttributes(const char* block) {
        AttributeBits bits;
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
            const auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
            const auto mask = [](__m128i hits) { return Bits32(_mm_movemask_epi8(hits)); };
            const int shift = 16 * i;
            bits.equals |= mask(is('=')) << shift;
            bits.doubles |= mask(is('"')) << shift;
            bits.singles |= mask(is('\'')) << shift;
            bits.slashes |= mask(is('/')) << shift;
        }
        return bits;
    }
    // The line feeds of whole blocks of 64 bytes from `from` while as many
    // are left before `to`, `from` left after them: the matches summed in
    // byte lanes for up to 63 rounds (at most 252 in a lane), then added up.
    static int countLineFeeds(const char*& from, const char* to) {
        const __m128i lineFeed = _mm_set1_epi8('\n');
        // A match is all ones, -1: subtracting it counts it.
        const auto matchesAt = [&lineFeed](const char* at) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), lineFeed);
        };
        int count = 0;
        while (to - from >= 64) {
            __m128i lanes = _mm_setzero_si128();
            for (int round = 0; round < 63 && to - from >= 64; ++round, from += 64) {
                const __m128i pairs = _mm_add_epi8(matchesAt(from), matchesAt(from + 16));
                lanes = _mm_sub_epi8(
                    lanes,
                    _mm_add_epi8(pairs, _mm_add_epi8(matchesAt(from + 32), matchesAt(from + 48))));
            }
            const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
            count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        }
        return count;
    }
    static int count(std::uint64_t bits) { return __builtin_popcountll(bits); }
    // Bit i of the result: whether an odd number of the bits up to i are set.
    static std::uint64_t prefixParity(std::uint64_t bits) {
        for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
        return bits;
    }
};

// 32 bytes at a time, compiled for AVX2 whatever the build targets: only
// for code that runs where UsesAvx2(). A lambda or helper taking a
// 256-bit vector would not be compiled for AVX2 itself, so the compares are
// written out.
struct Avx2Blocks {
    __attribute__((target("avx2"))) static BlockBits classify(const char* block) {
        BlockBits bits;
        for (int i = 0; i < 2; ++i) {
            const __m256i bytes =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * i));
            const __m256i opens = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('<'));
            const __m256i closes = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('>'));
            const __m256i attributes =
                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('=')),
                                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('"')),
                                                _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\''))));
            const __m256i rare =
                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('!')),
                                _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('?')),
                                                _mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
            const int shift = 32 * i;
            bits.opens |= Bits32(_mm256_movemask_epi8(opens)) << shift;
            bits.closes |= Bits32(_mm256_movemask_epi8(closes)) << shift;
            bits.others |= Bits32(_mm256_movemask_epi8(_mm256_or_si256(attributes, rare))) << shift;
        }
        return bits;
    }
    __attribute__((target("avx2"))) static AttributeBits classifyAttributes(const char* block) {
        AttributeBits bits;
        for (int i = 0; i < 2; ++i) {
            const __m256i bytes =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * i));
            const __m256i equals = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('='));
            const __m256i doubles = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('"'));
            const __m256i singles = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\''));
            const __m256i slashes = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('/'));
            const int shift = 32 * i;
            bits.equals |= Bits32(_mm256_movemask_epi8(equals)) << shift;
            bits.doubles |= Bits32(_mm256_movemask_epi8(doubles)) << shift;
            bits.singles |= Bits32(_mm256_movemask_epi8(singles)) << shift;
            bits.slashes |= Bits32(_mm256_movemask_epi8(slashes)) << shift;
        }
        return bits;
    }
    // As Sse2Blocks::countLineFeeds, 32 bytes a compare (at most 126 in a
    // lane).
    __attribute__((target("avx2"))) static int countLineFeeds(const char*& from, const char* to) {
        const __m256i lineFeed = _mm256_set1_epi8('\n');
        int count = 0;
        while (to - from >= 64) {
            __m256i lanes = _mm256_setzero_si256();
            for (int round = 0; round < 63 && to - from >= 64; ++round, from += 64) {
                // A match is all ones, -1: subtracting it counts it.
                const __m256i low = _mm256_cmpeq_epi8(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)), lineFeed);
                const __m256i high = _mm256_cmpeq_epi8(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32)), lineFeed);
                lanes = _mm256_sub_epi8(lanes, _mm256_add_epi8(low, high));
            }
            const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
            count += _mm256_extract_epi32(sums, 0) + _mm256_extract_epi32(sums, 2) +
                     _mm256_extract_epi32(sums, 4) + _mm256_extract_epi32(sums, 6);
        }
        return count;
    }
    // POPCNT and PCLMUL are checked beside AVX2 (ProcessorHasAvx2).
    __attribute__((target("avx2,popcnt"))) static int count(std::uint64_t bits) {
        return __builtin_popcountll(bits);
    }
    // The carry-less product with 64 ones: bit i is the sum, less carries,
    // of the bits up to i.
    __attribute__((target("avx2,pclmul"))) static std::uint64_t prefixParity(std::uint64_t bits) {
        const __m128i product = _mm_clmulepi64_si128(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bits)), _mm_set1_epi8(-1), 0);
        std::uint64_t parity;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&parity), product);
        return parity;
    }
};
#else
constexpr bool kClassifiesBlocks = false;
#endif

}  // namespace zevxmlul::dom
