#pragma once

// The scan of a document's bytes on their way to the parser that holds
// elements to a number of attributes, and the groups of the document type
// declaration to a number of choices. The byte-by-byte state machine is in
// attribute_limit.cpp; the passes over whole blocks of 64 bytes, which do
// most of the work on most documents, in attribute_limit_blocks.cpp. Only
// the DOM layer includes this.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zevxmlul::dom {

struct BlockBits;
struct AttributeBits;

// libxml2 2.9 compares each attribute of a start tag with all those before
// it, so one element with 100,000 attributes (a 1 MB file) takes half a
// minute to parse. The bytes on their way to the parser are scanned for start
// tags, and the input fails at the first element with more than
// kMaxAttributesPerElement attributes, long before the parser spends that
// time. An attribute is counted by its '=' outside quoted values; comments,
// CDATA sections and processing instructions are skipped, and in the
// document type declaration each quoted literal (an entity's replacement
// text) counts on its own. For a document in a wide encoding the zero bytes
// are passed over, which counts ASCII markup alike.
//
// libxml2 also checks each value of an enumerated attribute type against all
// before it, so the declaration's groups are held to kMaxChoicesPerGroup
// choices, told by the '|' outside literals since the last '(' or ')'.
class AttributeLimit {
public:
    static constexpr std::size_t kMaxAttributesPerElement = 10000;
    static constexpr std::size_t kMaxChoicesPerGroup = 1000;

    // A scan of text that stands inside a document type declaration, such
    // as a parameter entity's replacement text.
    static AttributeLimit ForDeclarations();

    // False once an element has more than the limit, or a group more
    // choices.
    bool scan(std::string_view piece);
    // The line where that element, literal or group starts.
    int line() const { return m_tagLine; }
    // Which limit the scan met, as a message.
    std::string refusal() const;

private:
    enum class State {
        Text,
        Open,
        Bang,
        Declaration,
        Comment,
        Cdata,
        Instruction,
        EndTag,
        Tag,
        Value
    };

    // The states scanBlocks passes through: text, start and end tags, values.
    static bool isCommon(State state) {
        return state == State::Text || state == State::Tag || state == State::Value ||
               state == State::EndTag;
    }
    // The common states, 64 bytes at a time from c while as many are left
    // before end; stops at the rarer markup (leaving c after what it took)
    // or when fewer are left. False (c at the '=') once an element has more
    // than the limit; tagStart is where the last '<' was.
    bool scanBlocks(const char*& c, const char* end, State& state, const char*& tagStart);
    // scanBlocks with one way of classifying blocks (block_bits.h); the
    // AVX2 one is for processors that have it alone.
    template <typename Blocks>
    bool scanBlocksWith(const char*& c, const char* end, State& state, const char*& tagStart);
    bool scanBlocksWithSse2(const char*& c, const char* end, State& state, const char*& tagStart);
    bool scanBlocksWithAvx2(const char*& c, const char* end, State& state, const char*& tagStart);
    // The copies of the state that scanBlocksWith works on, for walkBits.
    struct BlockWalk {
        State& state;
        const char*& tagStart;
        char& quote;
        std::size_t& count;
        std::uint32_t& last;
        bool& within;            // no element went past the limit
        bool& leftCommonMarkup;  // the rarer markup starts: back to scan
    };
    // For scanBlocks: the bytes that matter of a block (at c), one bit each
    // in bits, taken one by one from walk's state. Returns where the next
    // block starts: 64 bytes on, or where the walk stops.
    std::ptrdiff_t walkBits(std::uint64_t bits, const char* c, const char* end, BlockWalk& walk);
    // For scanBlocks: a block (at c) of start tags with attributes quoted
    // with one kind of quote, and of end tags, passed over as a whole; false,
    // changing nothing, for any other.
    template <typename Blocks>
    bool passesTagsAtOnce(const BlockBits& block, const AttributeBits& parts, const char* c,
                          State& state, char& quote, const char*& tagStart, std::size_t& count);
    // For scanBlocks: a block (at c) without attributes or rarer markup,
    // whose state at its end follows from its last angles, passed over as a
    // whole; false, changing nothing, for any other.
    bool passesCleanBlock(const BlockBits& block, const char* c, State& state,
                          const char*& tagStart, std::size_t& count);
    // The steps of scan, one for each state it may stand in at c, each
    // moving c past what it takes; false where an element or group goes
    // past its limit. They and the steps of step are inline, defined in
    // attribute_limit.cpp alone.
    // Text: to just after the next '<' and the byte after it.
    inline void passText(const char*& c, const char* end, State& state, const char*& tagStart);
    // A value or an end tag: to just after the byte that ends it, where the
    // state becomes after.
    static inline void passTo(char byte, State after, const char*& c, const char* end,
                              State& state);
    // Inside a start tag: to just after its next '=', quote or '>'.
    inline bool passTagRun(const char*& c, const char* end, State& state);
    // The rarer markup: its byte at c, through step.
    inline bool stepRarer(const char*& c, State& state, const char*& tagStart);

    // One byte of the rarer markup (the start of a tag, declarations,
    // comments, CDATA, instructions), which scan hands over one by one; it
    // goes on in the step of the state it stands in.
    bool step(char c);
    // After "<!": a comment, a CDATA section or a declaration opens.
    inline void stepBang(char c);
    // In the document type declaration, outside a comment; commentOpens
    // when c completes "<!--".
    inline bool stepDeclaration(char c, bool commentOpens);
    // In a quoted literal of the declaration, where each '=' counts.
    inline bool stepLiteral(char c);
    // In a comment, CDATA section or instruction: to the end that closes it.
    inline void stepSection(char c);
    // Keeps c among the bytes before, as step does.
    void noteStepped(char c) { m_last = Shifted(m_last, c); }
    static std::uint32_t Shifted(std::uint32_t last, char c) {
        return ((last << 8) | static_cast<unsigned char>(c)) & 0xFFFFFFu;
    }
    // The state after '<' and c; a new tag's count starts afresh.
    State opened(char c);
    bool countAttribute();

    State m_state = State::Text;
    State m_afterComment = State::Text;  // comments also stand in the document type declaration
    char m_quote = 0;
    int m_skip = 0;   // bytes of "<!--" or "<![CDATA[" still to pass over
    int m_run = 0;    // '-', ']' or '?' just before: how a section may end
    int m_depth = 0;  // '[' open in the document type declaration
    std::size_t m_count = 0;
    std::size_t m_choices = 0;  // '|' in the declaration's open group
    bool m_tooManyChoices = false;
    int m_line = 1;
    int m_tagLine = 0;
    bool m_literalOpened = false;  // step met the quote or '(' that opens a literal or group
    // The three bytes stepped before, the latest lowest, for "<!--" in the
    // declaration.
    std::uint32_t m_last = 0;
};

}  // namespace zevxmlul::dom
