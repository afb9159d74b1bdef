// The attribute limit's scan, byte by byte: the state machine over text,
// tags, values and the rarer markup (declarations, comments, CDATA,
// instructions), and runs of bytes passed over to the next one that matters.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dom/attribute_limit.h"
#include "dom/block_bits.h"

namespace zevxmlul::dom {

namespace {

// The bytes that end a run inside a start tag.
constexpr std::array<bool, 256> kTagStops = [] {
    std::array<bool, 256> stops{};
    stops['='] = stops['"'] = stops['\''] = stops['>'] = true;
    return stops;
}();

// The line feeds in [from, to): whole blocks of 64 bytes with the vectors
// the scan uses (block_bits.h); elsewhere, blocks of bytes summed in a
// byte, which the compiler turns into wide compares; the bytes left over one
// by one.
int CountLineFeeds(const char* from, const char* to) {
    int count = 0;
#if defined(__SSE2__) && defined(__GNUC__)
    count =
        UsesAvx2() ? Avx2Blocks::countLineFeeds(from, to) : Sse2Blocks::countLineFeeds(from, to);
#else
    constexpr std::ptrdiff_t kBlock = 128;
    for (; to - from >= kBlock; from += kBlock) {
        unsigned char inBlock = 0;
        for (std::ptrdiff_t i = 0; i < kBlock; ++i) inBlock += from[i] == '\n' ? 1 : 0;
        count += inBlock;
    }
#endif
    for (; from != to; ++from) count += *from == '\n' ? 1 : 0;
    return count;
}

// The first `byte` in [from, end), or null. Most runs in markup are a few
// bytes long, shorter than memchr takes to start, so the first words are
// looked at here, eight bytes at a time.
const char* FindByte(const char* from, const char* end, char byte) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(byte);
    for (int words = 0; words < 4 && end - from >= 8; ++words, from += 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        const std::uint64_t x = word ^ pattern;
        // The lowest high bit set marks the first zero byte of x exactly.
        const std::uint64_t zeros = (x - kOnes) & ~x & kHighs;
        if (zeros != 0) return from + __builtin_ctzll(zeros) / 8;
    }
#endif
    if (from == end) return nullptr;
    return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
}

}  // namespace

// The steps of scan and step are inline: each is taken for every run of
// bytes, or every byte, and a call would cost more than most of them.

inline void AttributeLimit::passText(const char*& c, const char* end, State& state,
                                     const char*& tagStart) {
    const char* open = FindByte(c, end, '<');
    if (open == nullptr) {
        c = end;
        return;
    }
    tagStart = open;
    c = open + 1;
    // The byte after '<' is taken here, as step takes it; a zero byte (of a
    // wide encoding) or the piece's end leaves it to step.
    if (c == end || *c == '\0') {
        state = State::Open;
        return;
    }
    noteStepped(*c);
    state = opened(*c);
    ++c;
}

inline void AttributeLimit::passTo(char byte, State after, const char*& c, const char* end,
                                   State& state) {
    const char* found = FindByte(c, end, byte);
    if (found == nullptr) {
        c = end;
        return;
    }
    state = after;
    c = found + 1;
}

inline bool AttributeLimit::passTagRun(const char*& c, const char* end, State& state) {
    while (c != end && !kTagStops[static_cast<unsigned char>(*c)]) ++c;
    if (c == end) return true;
    if (*c == '=') {
        if (!countAttribute()) return false;
    } else if (*c == '>') {
        state = State::Text;
    } else {
        m_quote = *c;
        state = State::Value;
    }
    ++c;
    return true;
}

inline bool AttributeLimit::stepRarer(const char*& c, State& state, const char*& tagStart) {
    if (*c != '\0') {
        m_state = state;
        const bool stepped = step(*c);
        state = m_state;
        // A literal or group of the declaration counts from where it opens.
        if (m_literalOpened) {
            m_literalOpened = false;
            tagStart = c;
        }
        if (!stepped) return false;
    }
    ++c;
    return true;
}

bool AttributeLimit::scan(std::string_view piece) {
    const char* const begin = piece.data();
    const char* const end = begin + piece.size();
    const char* c = begin;
    // Lines are counted once a piece, and up to a tag's start only where
    // its line may be needed: at the piece's end, or when it is refused.
    const int linesBefore = m_line;
    const char* tagStart = nullptr;
    // Kept in a local, which the compiler need not reload after each store.
    State state = m_state;
    const auto lineAt = [&](const char* at) { return linesBefore + CountLineFeeds(begin, at); };
    const auto refuse = [&] {
        if (tagStart != nullptr) m_tagLine = lineAt(tagStart);
        m_state = state;
        return false;
    };
    while (c != end) {
        // Text, values, end tags and the inside of start tags are most of a
        // document: whole blocks of them are looked at together, and what
        // is left over is passed over to its next byte that matters.
        if (kClassifiesBlocks && isCommon(state) && end - c >= 64) {
            if (!scanBlocks(c, end, state, tagStart)) return refuse();
            continue;
        }
        switch (state) {
        case State::Text: passText(c, end, state, tagStart); break;
        case State::Value: passTo(m_quote, State::Tag, c, end, state); break;
        case State::EndTag: passTo('>', State::Text, c, end, state); break;
        case State::Tag:
            if (!passTagRun(c, end, state)) return refuse();
            break;
        default:
            if (!stepRarer(c, state, tagStart)) return refuse();
            break;
        }
    }
    m_state = state;
    if (tagStart == nullptr) {
        m_line = lineAt(end);
    } else {
        m_tagLine = lineAt(tagStart);
        m_line = m_tagLine + CountLineFeeds(tagStart, end);
    }
    return true;
}

bool AttributeLimit::countAttribute() { return ++m_count <= kMaxAttributesPerElement; }

AttributeLimit AttributeLimit::ForDeclarations() {
    AttributeLimit limit;
    limit.m_state = State::Declaration;
    limit.m_depth = 1;
    return limit;
}

std::string AttributeLimit::refusal() const {
    if (m_tooManyChoices)
        return "a group of the document type declaration has more than " +
               std::to_string(kMaxChoicesPerGroup) + " choices, more than this library reads";
    return "an element has more than " + std::to_string(kMaxAttributesPerElement) +
           " attributes, more than this library reads";
}

AttributeLimit::State AttributeLimit::opened(char c) {
    m_count = 0;
    m_run = 0;
    switch (c) {
    case '!': return State::Bang;
    case '?': return State::Instruction;
    case '/': return State::EndTag;
    case '>': return State::Text;
    default: return State::Tag;
    }
}

bool AttributeLimit::step(char c) {
    constexpr std::uint32_t kCommentStart = ('<' << 16) | ('!' << 8) | '-';
    const bool commentOpens = m_last == kCommentStart && c == '-';
    noteStepped(c);
    if (m_skip > 0) {
        --m_skip;
        return true;
    }
    switch (m_state) {
    case State::Text:
    case State::EndTag:
    case State::Tag:
    case State::Value: break;  // scan passes over these itself
    case State::Open: m_state = opened(c); break;
    case State::Bang: stepBang(c); break;
    case State::Declaration: return stepDeclaration(c, commentOpens);
    case State::Comment:
    case State::Cdata:
    case State::Instruction: stepSection(c); break;
    }
    return true;
}

inline void AttributeLimit::stepBang(char c) {
    if (c == '-') {
        m_state = State::Comment;
        m_afterComment = State::Text;
        m_skip = 1;
    } else if (c == '[') {
        m_state = State::Cdata;
        m_skip = 6;  // CDATA[
    } else {
        m_state = State::Declaration;
        m_depth = 0;
        m_quote = 0;
    }
}

inline bool AttributeLimit::stepDeclaration(char c, bool commentOpens) {
    if (m_quote != 0) return stepLiteral(c);
    if (commentOpens) {
        m_state = State::Comment;
        m_afterComment = State::Declaration;
        m_run = 0;
    } else if (c == '"' || c == '\'') {
        m_quote = c;
        m_count = 0;
        m_literalOpened = true;
    } else if (c == '(' || c == ')') {
        m_choices = 0;
        if (c == '(') m_literalOpened = true;
    } else if (c == '|' && ++m_choices >= kMaxChoicesPerGroup) {
        m_tooManyChoices = true;
        return false;
    } else if (c == '[') {
        ++m_depth;
    } else if (c == ']') {
        --m_depth;
    } else if (c == '>' && m_depth <= 0) {
        m_state = State::Text;
    }
    return true;
}

inline bool AttributeLimit::stepLiteral(char c) {
    if (c == m_quote) {
        m_quote = 0;
        return true;
    }
    return c != '=' || countAttribute();
}

inline void AttributeLimit::stepSection(char c) {
    const char closing = m_state == State::Comment ? '-' : m_state == State::Cdata ? ']' : '?';
    const int needed = m_state == State::Instruction ? 1 : 2;
    if (c == '>' && m_run >= needed) {
        m_state = m_state == State::Comment ? m_afterComment : State::Text;
        m_run = 0;
    } else {
        m_run = c == closing ? m_run + 1 : 0;
    }
}

}  // namespace zevxmlul::dom
