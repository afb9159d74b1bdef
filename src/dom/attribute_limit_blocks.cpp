// The attribute limit's scan over whole blocks of 64 bytes: the blocks of
// text and tags alone, the blocks of start tags with attributes passed at
// once, and the other blocks taken byte by byte through their bits.

#include <cstddef>
#include <cstdint>

#include "dom/attribute_limit.h"
#include "dom/block_bits.h"

namespace zevxmlul::dom {

namespace {

// The bits from bit k up.
std::uint64_t FromBit(int k) { return ~std::uint64_t{0} << k; }

#if defined(__GNUC__)
int LowestBit(std::uint64_t bits) { return __builtin_ctzll(bits); }
int HighestBit(std::uint64_t bits) { return 63 - __builtin_clzll(bits); }
#else
int LowestBit(std::uint64_t) { return 0; }
int HighestBit(std::uint64_t) { return 0; }
#endif

}  // namespace

// Most blocks of a document without many attributes hold only text and
// tags: with no '=', no quote and none of the bytes that open a comment, a
// declaration or an instruction after '<' (those anywhere in the block send
// it on), the state at the block's end follows from its last two angles
// alone. A last '>' ends whatever tag there was, or stands in text;
// a last '<' opens a tag where the scan stands in text, that is after a
// '>' or, with no angle before it, where the block starts in text; within
// a tag the scan passes over a '<', and the block goes through the loop.
bool AttributeLimit::passesCleanBlock(const BlockBits& block, const char* c, State& state,
                                      const char*& tagStart, std::size_t& count) {
    if (block.others != 0) return false;
    const std::uint64_t angles = block.opens | block.closes;
    if (angles == 0 || state == State::Value) return true;
    const int lastAngle = HighestBit(angles);
    if ((block.closes >> lastAngle & 1) != 0) {
        state = State::Text;
        return true;
    }
    // The byte after the '<' lies in the next block.
    if (lastAngle == 63) return false;
    const std::uint64_t before = angles ^ (std::uint64_t{1} << lastAngle);
    const bool inText =
        before == 0 ? state == State::Text : (block.closes >> HighestBit(before) & 1) != 0;
    if (!inText) return false;
    // The bytes after the other '<' are not noted: a note of them matters
    // only to "<!--" in a declaration, whose bytes all go through step.
    tagStart = c + lastAngle;
    count = 0;
    state = opened(c[lastAngle + 1]);
    return true;
}

#if defined(__SSE2__) && defined(__GNUC__)
bool AttributeLimit::scanBlocks(const char*& c, const char* end, State& state,
                                const char*& tagStart) {
    return UsesAvx2() ? scanBlocksWithAvx2(c, end, state, tagStart)
                      : scanBlocksWithSse2(c, end, state, tagStart);
}

// Each a whole copy of the loop, its classifier and the clean-block test
// inlined (flatten), so that each is compiled for its own instructions.
__attribute__((flatten)) bool AttributeLimit::scanBlocksWithSse2(const char*& c, const char* end,
                                                                 State& state,
                                                                 const char*& tagStart) {
    return scanBlocksWith<Sse2Blocks>(c, end, state, tagStart);
}

__attribute__((flatten, target("avx2,popcnt,pclmul"))) bool AttributeLimit::scanBlocksWithAvx2(
    const char*& c, const char* end, State& state, const char*& tagStart) {
    return scanBlocksWith<Avx2Blocks>(c, end, state, tagStart);
}
#else
// Never called: without vector compares every byte goes through scan.
bool AttributeLimit::scanBlocks(const char*&, const char*, State&, const char*&) { return true; }
#endif

// Blocks of start tags with attributes, and their end tags, mostly quote
// values with one kind of quote. Where every quote of the block is of one
// kind, and each lies in a start tag, the values lie from each opening quote
// up to its closing one, as their parity tells, and outside them the angles
// open and close the tags; the state at the block's end follows from the
// last of them, and the count of the tag open there from its '='. Each '<'
// must be followed by a name or a '/', and no tag may reach the limit in
// the block, which the loop then finds; any other block goes through the
// loop too.
// Left whole at 61 lines: each mask is made from the ones before it, and
// steps of their own would pass them all back and forth.
template <typename Blocks>
bool AttributeLimit::passesTagsAtOnce(const BlockBits& block, const AttributeBits& parts,
                                      const char* c, State& state, char& quote,
                                      const char*& tagStart, std::size_t& count) {
    const bool inValue = state == State::Value;
    const char kind = inValue ? quote : parts.singles == 0 ? '"' : '\'';
    const std::uint64_t quotes = kind == '"' ? parts.doubles : parts.singles;
    if ((kind == '"' ? parts.singles : parts.doubles) != 0) return false;
    if ((block.opens >> 63) != 0 ||
        ((block.opens << 1) & (block.opens | block.closes | block.others)) != 0)
        return false;
    const bool startsInTag = state != State::Text;
    // A block holds 64 '=' at most, so only a tag near the limit needs them
    // counted here.
    const std::size_t before = startsInTag ? count : 0;
    if (before + 64 > kMaxAttributesPerElement &&
        before + static_cast<std::size_t>(Blocks::count(parts.equals)) > kMaxAttributesPerElement)
        return false;
    const std::uint64_t all = ~std::uint64_t{0};
    const std::uint64_t values = Blocks::prefixParity(quotes) ^ (inValue ? all : 0);
    const std::uint64_t opens = block.opens & ~values;
    const std::uint64_t closes = block.closes & ~values;
    const std::uint64_t angles = opens | closes;
    const std::uint64_t parity = Blocks::prefixParity(angles);
    // The first, third, fifth... angle must be what the state waits for:
    // '<' in text, '>' in a tag.
    if ((angles & parity) != (startsInTag ? closes : opens)) return false;
    // Each tag from its '<' up to its '>'.
    const std::uint64_t tags = parity ^ (startsInTag ? all : 0);
    // The end tags among them, told by the '/' after their '<' (or by the
    // state, for one that goes on from the block before): adding a tag's
    // first bit carries through its bits, which clears them.
    const std::uint64_t endTagStarts =
        (opens & (parts.slashes >> 1)) | (state == State::EndTag ? 1 : 0);
    const std::uint64_t endTags = tags & ~(tags + endTagStarts);
    const std::uint64_t startTags = tags & ~endTags;
    if ((quotes & ~startTags) != 0) return false;
    const std::uint64_t counted = parts.equals & ~values & startTags;
    const auto inTag = [&](int from) {
        // The tag open at the block's end: in its value, or between them.
        count = static_cast<std::size_t>(Blocks::count(counted & FromBit(from)));
        state = (values >> 63) != 0 ? State::Value : State::Tag;
        quote = kind;
    };
    if (angles == 0) {
        if (startsInTag && state != State::EndTag) {
            const std::size_t counting = count;
            inTag(0);
            count += counting;
        }
        return true;
    }
    const int lastAngle = HighestBit(angles);
    if ((closes >> lastAngle & 1) != 0) {
        state = State::Text;
        return true;
    }
    tagStart = c + lastAngle;
    if (c[lastAngle + 1] == '/') {
        state = State::EndTag;
        count = 0;
    } else {
        inTag(lastAngle);
    }
    return true;
}

// Works on copies of the state it changes, written back once at the end:
// a store through a char (m_quote, for one) could otherwise change any of
// them as far as the compiler knows, and each would be read again.
template <typename Blocks>
bool AttributeLimit::scanBlocksWith(const char*& position, const char* end, State& scanState,
                                    const char*& lastTagStart) {
    constexpr std::ptrdiff_t kBlock = 64;
    const char* c = position;
    State state = scanState;
    const char* tagStart = lastTagStart;
    char quote = m_quote;
    std::size_t count = m_count;
    std::uint32_t last = m_last;
    bool within = true;
    bool leftCommonMarkup = false;
    BlockWalk walk{state, tagStart, quote, count, last, within, leftCommonMarkup};
    while (end - c >= kBlock && within && !leftCommonMarkup) {
        const BlockBits block = Blocks::classify(c);
        if (passesCleanBlock(block, c, state, tagStart, count)) {
            c += kBlock;
            continue;
        }
        const AttributeBits parts =
            block.others != 0 ? Blocks::classifyAttributes(c) : AttributeBits();
        if (block.others != 0 &&
            passesTagsAtOnce<Blocks>(block, parts, c, state, quote, tagStart, count)) {
            c += kBlock;
            continue;
        }
        c += walkBits(block.opens | block.closes | parts.equals | parts.doubles | parts.singles, c,
                      end, walk);
    }
    position = c;
    scanState = state;
    lastTagStart = tagStart;
    m_quote = quote;
    m_count = count;
    m_last = last;
    return within;
}

std::ptrdiff_t AttributeLimit::walkBits(std::uint64_t bits, const char* c, const char* end,
                                        BlockWalk& walk) {
    constexpr std::ptrdiff_t kBlock = 64;
    std::ptrdiff_t next = kBlock;  // where the next block starts
    while (bits != 0) {
        const int k = LowestBit(bits);
        bits &= bits - 1;
        const char* const at = c + k;
        const char byte = *at;
        if (walk.state == State::Text) {
            if (byte != '<') continue;
            walk.tagStart = at;
            // The byte after '<', as the Text case of scan takes it.
            const char* const after = at + 1;
            if (after == end || *after == '\0') {
                walk.state = State::Open;
                next = k + 1;
                walk.leftCommonMarkup = true;
                break;
            }
            walk.last = Shifted(walk.last, *after);
            walk.count = 0;
            walk.state = opened(*after);
            if (!isCommon(walk.state)) {
                next = k + 2;
                walk.leftCommonMarkup = true;
                break;
            }
            if (k + 2 >= kBlock) {
                next = k + 2;
                bits = 0;
            } else {
                bits &= ~std::uint64_t{0} << (k + 2);
            }
        } else if (walk.state == State::Tag) {
            if (byte == '=') {
                if (++walk.count > kMaxAttributesPerElement) {
                    next = k;
                    walk.within = false;
                    break;
                }
            } else if (byte == '>') {
                walk.state = State::Text;
            } else if (byte != '<') {
                walk.quote = byte;
                walk.state = State::Value;
            }
        } else if (walk.state == State::Value) {
            if (byte == walk.quote) walk.state = State::Tag;
        } else if (byte == '>') {
            walk.state = State::Text;  // the end of an end tag
        }
    }
    return next;
}

}  // namespace zevxmlul::dom
