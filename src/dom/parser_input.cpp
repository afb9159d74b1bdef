// Parsing: the bytes of a document handed to libxml2's parser, and the
// parse itself.

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dom/block_bits.h"
#include "dom/internal.h"
#include "dom/parsing.h"

namespace zevxmlul::dom {

namespace {

// Internal entities are expanded while parsing, under libxml2's depth and
// amplification limits, so no later text read can blow up.
// The parser's blank handling only decides which whitespace becomes a node
// at all; SkippedBlanks keeps what it skips, so nothing is lost.
// XML_PARSE_COMPACT keeps a text shorter than two pointers (most attribute
// values: numbers, types, flags) inside its node instead of in a block of
// its own: an eighth less memory for a print list. libxml2's own setters and
// frees know such a text; the DOM layer only reads node->content.
constexpr int kParseOptions = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOBLANKS |
                              XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOXINCNODE |
                              XML_PARSE_COMPACT;

// An external entity is never loaded (see RefuseExternalLoads), and with
// entities substituted a reference to one would leave nothing in the tree, so
// a write-back would drop it. For such a reference substitution is turned off
// for just that reference, which makes the parser hand it to the reference
// callback: the tree keeps an entity reference node, written back as it was.
xmlEntityPtr GetEntityKeepingExternalReferences(void* context, const xmlChar* name) {
    xmlEntityPtr entity = xmlSAX2GetEntity(context, name);
    if (entity != nullptr && entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY)
        static_cast<xmlParserCtxtPtr>(context)->replaceEntities = 0;
    return entity;
}

// Whether the parser, at cur, stands inside a start tag: the nearest '<'
// before it opens one that no '>' outside quotes has closed. A start tag is
// never shrunk out of the input while it is parsed, and a value holds no
// '<'; markup inside a comment, CDATA or a PI can only make this say yes
// where the answer is no.
bool InsideStartTag(xmlParserInputPtr input) {
    if (input == nullptr || input->base == nullptr || input->cur == nullptr) return false;
    const xmlChar* open = input->cur;
    while (open > input->base && *(open - 1) != '<') --open;
    if (open == input->base) return false;
    if (*open == '!' || *open == '?' || *open == '/') return false;
    xmlChar quote = 0;
    for (const xmlChar* c = open; c < input->cur; ++c) {
        if (quote != 0) {
            if (*c == quote) quote = 0;
        } else if (*c == '"' || *c == '\'') {
            quote = *c;
        } else if (*c == '>') {
            return false;
        }
    }
    return true;
}

// A reference to an undeclared entity (where an external subset may
// declare it) is kept as a reference node in content. In an attribute value
// libxml2 drops it from the value and puts the node beside the element, so
// such a document is refused rather than loaded changed.
void KeepReference(void* context, const xmlChar* name) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    if (xmlGetDocEntity(parser->myDoc, name) == nullptr && InsideStartTag(parser->input)) {
        DeclarationLimits::RefuseLostReference(name);
        return;
    }
    xmlSAX2Reference(context, name);
    parser->replaceEntities = 1;
}

}  // namespace

// Up to length bytes of the file, through the read-ahead buffer; -1 when
// reading failed.
long ParserInput::readAhead(char* buffer, std::size_t length) {
    if (m_aheadFrom == m_aheadTo) {
        const long got = m_file->Read(m_ahead.data(), m_ahead.size());
        if (got <= 0) return got;
        m_aheadFrom = 0;
        m_aheadTo = static_cast<std::size_t>(got);
    }
    const std::size_t count = std::min(length, m_aheadTo - m_aheadFrom);
    std::memcpy(buffer, m_ahead.data() + m_aheadFrom, count);
    m_aheadFrom += count;
    return static_cast<long>(count);
}

int ParserInput::next(char* buffer, std::size_t length) {
    long count = 0;
    if (m_file != nullptr) {
        count = readAhead(buffer, length);
        if (count < 0) {
            m_failedReading = true;
            m_readError = errno;
            return -1;
        }
    } else {
        count = static_cast<long>(std::min(length, m_memory.size()));
        std::memcpy(buffer, m_memory.data(), static_cast<std::size_t>(count));
        m_memory.remove_prefix(static_cast<std::size_t>(count));
    }
    const std::string_view piece(buffer, static_cast<std::size_t>(count));
    if (m_unitWidth == 0) m_unitWidth = codeUnitWidth(piece);
    if (holdsNul(piece)) {
        m_metNul = true;
        return -1;
    }
    if (!m_attributes.scan(piece)) {
        m_metAttributeLimit = true;
        return -1;
    }
    return static_cast<int>(count);
}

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
        std::uint64_t bits =
            block.opens | block.closes | parts.equals | parts.doubles | parts.singles;
        std::ptrdiff_t next = kBlock;  // where the next block starts
        while (bits != 0) {
            const int k = LowestBit(bits);
            bits &= bits - 1;
            const char* const at = c + k;
            const char byte = *at;
            if (state == State::Text) {
                if (byte != '<') continue;
                tagStart = at;
                // The byte after '<', as the Text case of scan takes it.
                const char* const after = at + 1;
                if (after == end || *after == '\0') {
                    state = State::Open;
                    next = k + 1;
                    leftCommonMarkup = true;
                    break;
                }
                last = Shifted(last, *after);
                count = 0;
                state = opened(*after);
                if (!isCommon(state)) {
                    next = k + 2;
                    leftCommonMarkup = true;
                    break;
                }
                if (k + 2 >= kBlock) {
                    next = k + 2;
                    bits = 0;
                } else {
                    bits &= ~std::uint64_t{0} << (k + 2);
                }
            } else if (state == State::Tag) {
                if (byte == '=') {
                    if (++count > kMaxAttributesPerElement) {
                        next = k;
                        within = false;
                        break;
                    }
                } else if (byte == '>') {
                    state = State::Text;
                } else if (byte != '<') {
                    quote = byte;
                    state = State::Value;
                }
            } else if (state == State::Value) {
                if (byte == quote) state = State::Tag;
            } else if (byte == '>') {
                state = State::Text;  // the end of an end tag
            }
        }
        c += next;
    }
    position = c;
    scanState = state;
    lastTagStart = tagStart;
    m_quote = quote;
    m_count = count;
    m_last = last;
    return within;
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
        case State::Text: {
            const char* open = FindByte(c, end, '<');
            if (open == nullptr) {
                c = end;
                break;
            }
            tagStart = open;
            c = open + 1;
            // The byte after '<' is taken here, as step takes it; a zero
            // byte (of a wide encoding) or the piece's end leaves it to step.
            if (c == end || *c == '\0') {
                state = State::Open;
                continue;
            }
            noteStepped(*c);
            state = opened(*c);
            ++c;
            continue;
        }
        case State::Value: {
            const char* quote = FindByte(c, end, m_quote);
            if (quote == nullptr) {
                c = end;
                break;
            }
            state = State::Tag;
            c = quote + 1;
            continue;
        }
        case State::EndTag: {
            const char* close = FindByte(c, end, '>');
            if (close == nullptr) {
                c = end;
                break;
            }
            state = State::Text;
            c = close + 1;
            continue;
        }
        case State::Tag:
            while (c != end && !kTagStops[static_cast<unsigned char>(*c)]) ++c;
            if (c == end) break;
            if (*c == '=') {
                if (!countAttribute()) return refuse();
            } else if (*c == '>') {
                state = State::Text;
            } else {
                m_quote = *c;
                state = State::Value;
            }
            ++c;
            continue;
        default:
            if (*c != '\0') {
                m_state = state;
                const bool stepped = step(*c);
                state = m_state;
                // A literal or group of the declaration counts from where it
                // opens.
                if (m_literalOpened) {
                    m_literalOpened = false;
                    tagStart = c;
                }
                if (!stepped) return refuse();
            }
            ++c;
            continue;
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
    case State::Bang:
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
        break;
    case State::Declaration:
        if (m_quote != 0) {
            if (c == m_quote) {
                m_quote = 0;
            } else if (c == '=' && !countAttribute()) {
                return false;
            }
        } else if (commentOpens) {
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
        break;
    case State::Comment:
    case State::Cdata:
    case State::Instruction: {
        const char closing = m_state == State::Comment ? '-' : m_state == State::Cdata ? ']' : '?';
        const int needed = m_state == State::Instruction ? 1 : 2;
        if (c == '>' && m_run >= needed) {
            m_state = m_state == State::Comment ? m_afterComment : State::Text;
            m_run = 0;
        } else {
            m_run = c == closing ? m_run + 1 : 0;
        }
        break;
    }
    }
    return true;
}

// The width of the code units of a document in a wide encoding (UTF-16 or
// UCS-4, told by a byte-order mark or the bytes of "<?"), else 1.
std::size_t ParserInput::codeUnitWidth(std::string_view start) {
    const auto starts = [&](const char* prefix, std::size_t length) {
        return start.substr(0, length) == std::string_view(prefix, length);
    };
    if (starts("\xFF\xFE\0\0", 4) || starts("\0\0\xFE\xFF", 4) || starts("\0\0\0<", 4) ||
        starts("<\0\0\0", 4))
        return 4;
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || starts("<\0?\0", 4) ||
        starts("\0<\0?", 4))
        return 2;
    return 1;
}

// Whether a code unit made only of zero bytes ends in this piece; code
// units may straddle pieces.
bool ParserInput::holdsNul(std::string_view piece) {
    if (m_unitWidth == 1) return piece.find('\0') != std::string_view::npos;
    for (const char byte : piece) {
        m_unitAllZero = m_unitAllZero && byte == '\0';
        if (++m_unitFill < m_unitWidth) continue;
        if (m_unitAllZero) return true;
        m_unitFill = 0;
        m_unitAllZero = true;
    }
    return false;
}

namespace {

// Frees a parser context, with the document still on it, however the parse
// ends: a reason that cannot be stored for want of memory throws.
class ParserContextOwner {
public:
    explicit ParserContextOwner(xmlParserCtxtPtr context) : m_context(context) {}
    ~ParserContextOwner() {
        if (m_context->myDoc != nullptr) xmlFreeDoc(m_context->myDoc);
        m_context->myDoc = nullptr;
        xmlFreeParserCtxt(m_context);
    }
    ParserContextOwner(const ParserContextOwner&) = delete;
    ParserContextOwner& operator=(const ParserContextOwner&) = delete;

private:
    xmlParserCtxtPtr m_context;
};

// What xmlCreateIOParserCtxt makes, made step by step: where it cannot make
// the input stream it loses the input buffer it made before.
xmlParserCtxtPtr NewParserContext(ParserInput& input) {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) return nullptr;
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateIO(&ParserInput::read, nullptr, &input, XML_CHAR_ENCODING_NONE);
    xmlParserInputPtr stream =
        buffer != nullptr ? xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE) : nullptr;
    if (stream == nullptr) {
        if (buffer != nullptr) xmlFreeParserInputBuffer(buffer);
        xmlFreeParserCtxt(context);
        return nullptr;
    }
    // A failed push frees the stream with its buffer.
    if (inputPush(context, stream) < 0) {
        xmlFreeParserCtxt(context);
        return nullptr;
    }
    return context;
}

// The failure of a parse that memory ran out for: the file was not judged.
xmlDocPtr OutOfMemory(LoadFailure& failure) noexcept {
    failure.cause = LoadFailure::Cause::OutOfMemory;
    failure.reason.assign("out of memory");  // fits the string's own room
    failure.line = 0;
    failure.column = 0;
    return nullptr;
}

}  // namespace

xmlDocPtr Parse(ParserInput& input, int extraOptions, LoadFailure& failure, bool& spaceDeclared) {
    failure = LoadFailure();
    std::string& reason = failure.reason;
    spaceDeclared = false;
    LibxmlCallGuard guard(&failure);
    xmlParserCtxtPtr context = NewParserContext(input);
    if (context == nullptr) return OutOfMemory(failure);
    const ParserContextOwner owner(context);
    xmlCtxtUseOptions(context, kParseOptions | extraOptions);
    context->sax->serror = &RecordError;
    context->sax->getEntity = &GetEntityKeepingExternalReferences;
    context->sax->reference = &KeepReference;
    SkippedBlanks blanks(context);
    DeclarationLimits declarations(context);
    t_parsingOurs = true;
    xmlParseDocument(context);
    t_parsingOurs = false;
    blanks.detach();
    // Memory that ran out stops the parser as a fatal error would, and may
    // leave a document without the part it could not make: either way the
    // file has not been judged.
    if (guard.memoryFailed() || context->errNo == XML_ERR_NO_MEMORY) return OutOfMemory(failure);
    try {
        xmlDocPtr doc = context->myDoc;
        // The input stops at a NUL character or a failed read, and what came
        // before may well be a whole document.
        bool refused = false;
        if (input.metNul() || input.failedReading()) {
            failure.line = 0;
            failure.column = 0;
            reason = input.metNul() ? "the document holds a NUL character"
                                    : "the file could not be read";
            refused = true;
        }
        bool limited = false;
        if (input.metAttributeLimit()) {
            failure.line = input.attributeLimitLine();
            failure.column = 0;
            reason = input.attributeLimitRefusal();
            limited = true;
        }
        if (!declarations.refusal().empty()) {
            failure.line = declarations.line();
            failure.column = 0;
            reason = declarations.refusal();
            limited = true;
        }
        // Only a fatal error makes a document not well-formed, as for libxml2's
        // own loads; what the parser recovers from loads as it builds it. A
        // fatal error that leaves wellFormed set (bytes that do not decode in
        // the declared encoding, past the root) would leave a document without
        // that part: a load that a write-back would turn into a loss.
        const bool parserWellFormed = context->wellFormed != 0;
        const bool wellFormed = parserWellFormed && !failure.fatal && !refused && !limited &&
                                doc != nullptr && xmlDocGetRootElement(doc);
        if (!wellFormed) {
            if (!failure.fatal && !refused && !limited && (parserWellFormed || reason.empty())) {
                failure.line = 0;
                failure.column = 0;
                reason = "the document has no root element";
            }
            failure.cause = limited                 ? LoadFailure::Cause::Limit
                            : input.failedReading() ? LoadFailure::Cause::Unreadable
                                                    : LoadFailure::Cause::NotWellFormed;
            return nullptr;
        }
        spaceDeclared = blanks.settle(doc);
        if (guard.memoryFailed()) return OutOfMemory(failure);
        // The reason of an error the parser recovered from is no failure.
        failure = LoadFailure();
        context->myDoc = nullptr;  // the caller's from here on
        return doc;
    } catch (...) {
        return OutOfMemory(failure);
    }
}

}  // namespace zevxmlul::dom
