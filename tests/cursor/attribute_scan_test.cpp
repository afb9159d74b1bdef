// The scan of a document's bytes for elements with too many attributes. It
// looks at 64 bytes at a time where a piece has that many left, and at one
// byte at a time elsewhere, so a document handed over one byte at a time
// is read by the plain scan alone. Both ways must leave the scan in the
// same place, wherever the pieces end; the probes below tell the places
// apart.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dom/block_bits.h"
#include "dom/parsing.h"

namespace zevxmlul::dom {
namespace {

constexpr std::size_t kLimit = AttributeLimit::kMaxAttributesPerElement;

struct Outcome {
    bool within = true;
    int line = 0;
    std::string refusal;
    bool operator==(const Outcome& other) const {
        return within == other.within &&
               (within || (line == other.line && refusal == other.refusal));
    }
};

Outcome Scan(AttributeLimit& limit, const std::string& text, std::size_t pieceSize) {
    Outcome outcome;
    for (std::size_t at = 0; at < text.size() && outcome.within; at += pieceSize)
        outcome.within = limit.scan(std::string_view(text).substr(at, pieceSize));
    if (!outcome.within) {
        outcome.line = limit.line();
        outcome.refusal = limit.refusal();
    }
    return outcome;
}

// What follows a document and ends in too many attributes: each is refused
// at a different line, or not at all, depending on where the scan stands
// (text, a tag and its count so far, a value and its quote, a comment, a
// declaration...).
const std::vector<std::string>& Probes() {
    static const std::vector<std::string> probes = [] {
        std::vector<std::string> all;
        // Within a tag every '=' outside a value counts: "<e===...".
        const std::string element = "\n<e" + std::string(kLimit + 1, '=') + "/>";
        for (const char* closing :
             {"", "\"", "'", ">", "-->", "?>", "]]>", "]>", "\">", "'>", "\n]>", ")>"})
            all.push_back(closing + element);
        // Within a tag already counting: refused once it holds more than k.
        for (std::size_t k = 0; k < 4; ++k) all.push_back(std::string(kLimit - k, '='));
        all.push_back("|" + std::string(1000, '|'));  // refused only in a declaration's group
        return all;
    }();
    return probes;
}

// Documents of markup that the scan must tell apart, in random order:
// start and end tags with and without attributes, values holding markup,
// comments, CDATA, instructions, a document type declaration with its
// literals and groups, and the zero bytes of a wide encoding.
std::string RandomMarkup(std::mt19937& random) {
    static const std::vector<std::string> tokens = {
        "<",
        ">",
        "=",
        "\"",
        "'",
        "!",
        "?",
        "/",
        "-",
        "[",
        "]",
        "(",
        ")",
        "|",
        " ",
        "\n",
        "a",
        std::string(1, '\0'),
        "<a>",
        "</a>",
        "<b x='1' y=\"2\">",
        "<c/>",
        "x=\"<>\"",
        "'>'",
        "<!--",
        "-->",
        "<![CDATA[",
        "]]>",
        "<?pi ",
        "?>",
        "<!DOCTYPE r [",
        "<!ENTITY e '",
        "<!ATTLIST e v (p|q) 'p'>",
        "]>",
        "<t a=\"x=y\" ",
        "<t a='p=q>' b=\"'\" ",
        "    <Name>value</Name>\n",
        "<file sequence=\"12\" type=\"pdf\">/var/spool/0001.dat</file>\n",
        std::string(70, ' '),
        std::string(64, 'x')};
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    std::uniform_int_distribution<int> length(0, 120);
    std::string text;
    for (int i = length(random); i > 0; --i) text += tokens[pick(random)];
    return text;
}

// Mostly tags, which the scan passes over a block at a time, with single
// bytes of markup put in at random places, so that they fall at every place
// in a block, next to its ends too: tags without attributes, or with values
// quoted one way or both ways, holding markup, and end tags that hold what
// only start tags should.
std::string RandomTags(std::mt19937& random, bool withAttributes) {
    static const std::vector<std::string> plain = {"<Name>", "</Name>", "value", "\n    ",
                                                   "<c/>",   "<a>",     "</a>"};
    static const std::vector<std::string> attributes = {"<file sequence=\"12\" type=\"pdf\">",
                                                        "</file>",
                                                        "/var/spool/0001.dat",
                                                        "\n  ",
                                                        "<e a='x' b='y'/>",
                                                        "<d id=\"D1\">",
                                                        "</d>",
                                                        "</a x=\"1\">",
                                                        "<v a=\"x>y\" b=\"p=q\">",
                                                        "<w a=\"it's\">",
                                                        "</a\">",
                                                        "</b x=\">\">"};
    const std::vector<std::string>& tokens = withAttributes ? attributes : plain;
    static const std::string markup = std::string("<>=\"'!?/-[]()|") + '\0';
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    std::uniform_int_distribution<std::size_t> pickMarkup(0, markup.size() - 1);
    std::string text;
    for (int i = std::uniform_int_distribution<int>(10, 100)(random); i > 0; --i)
        text += tokens[pick(random)];
    for (int i = std::uniform_int_distribution<int>(0, 8)(random); i > 0; --i)
        text[std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random)] =
            markup[pickMarkup(random)];
    // Half of them end within a tag, its count or value open.
    static const std::vector<std::string> open = {"<t a=\"1\" b=", "<t a=\"1\" b=\"2",
                                                  "<t a=\"x=y\" c=\"\" ", "</t x=\""};
    if (withAttributes && random() % 2 == 0)
        text += open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random)];
    return text;
}

// Angles, names and line breaks in any order, as dense or as sparse as a
// document's draw makes them, now and then a byte that opens rarer markup or
// an attribute: blocks without attributes whose angles do not take turns,
// or that hold just one angle.
std::string RandomAngles(std::mt19937& random) {
    static const std::string angles = "<<>>/";
    static const std::string other = "aaa\n ";
    static const std::string rare = std::string("!?=\"'") + '\0';
    std::uniform_int_distribution<int> percent(0, 99);
    const int density = std::uniform_int_distribution<int>(1, 60)(random);
    std::string text(std::uniform_int_distribution<std::size_t>(60, 260)(random), ' ');
    for (char& byte : text) {
        const int draw = percent(random);
        const std::string& from = draw == 0 ? rare : draw <= density ? angles : other;
        byte = from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    }
    return text;
}

// The text scanned whole, in pieces of a block and a little more, and byte by
// byte, must leave the scan in the same place: refused alike, or answering
// each probe alike.
void ExpectBlocksAndBytesAlike(const std::string& text, bool inDeclaration) {
    const auto start = [inDeclaration] {
        return inDeclaration ? AttributeLimit::ForDeclarations() : AttributeLimit();
    };
    AttributeLimit byBytes = start();
    const Outcome expected = Scan(byBytes, text, 1);
    std::vector<Outcome> probed;
    if (expected.within) {
        for (const std::string& next : Probes()) {
            AttributeLimit afterBytes = byBytes;
            probed.push_back(Scan(afterBytes, next, next.size()));
        }
    }
    for (const std::size_t pieceSize :
         {text.size() + 1, std::size_t{64}, std::size_t{65}, std::size_t{100}}) {
        SCOPED_TRACE("pieces of " + std::to_string(pieceSize) + ", after " +
                     testing::PrintToString(text));
        AttributeLimit inPieces = start();
        ASSERT_EQ(Scan(inPieces, text, pieceSize), expected);
        for (std::size_t probe = 0; probe < probed.size(); ++probe) {
            AttributeLimit afterPieces = inPieces;
            const std::string& next = Probes()[probe];
            ASSERT_EQ(Scan(afterPieces, next, next.size()), probed[probe]) << "probe " << probe;
        }
    }
}

// Runs check with the scan's AVX2 way, where the processor has it, and with
// SSE2 alone, the way of processors without it.
template <typename Check>
void BothWays(Check check) {
#if defined(__SSE2__) && defined(__GNUC__)
    for (const bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "AVX2 where the processor has it" : "SSE2 alone");
        AllowAvx2(avx2);
        check();
        AllowAvx2(true);
        if (testing::Test::HasFatalFailure()) return;
    }
#else
    check();
#endif
}

TEST(AttributeScan, BlocksAndSingleBytesReadMarkupAlike) {
    BothWays([] {
        std::mt19937 random(20261231);
        for (int round = 0; round < 1200 && !testing::Test::HasFatalFailure(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::string text = round % 4 == 0   ? RandomMarkup(random)
                                     : round % 4 == 1 ? RandomTags(random, false)
                                     : round % 4 == 2 ? RandomTags(random, true)
                                                      : RandomAngles(random);
            ExpectBlocksAndBytesAlike(text, round % 7 == 6);
        }
    });
}

// Markup placed across the end of the first block of 64 bytes.
TEST(AttributeScan, MarkupAcrossABlocksEndIsReadAlike) {
    const auto at = [](std::size_t offset, const std::string& markup) {
        return std::string(offset, ' ') + markup + std::string(80, ' ');
    };
    const std::vector<std::string> texts = {
        // An end tag holding a quote and a '>' that the block after starts in.
        at(60, "</b x=\"><c d=\"1\" e="),
        at(60, "</b x='1'><c d='1' e="),
        // A '<' whose next byte is the last of the block, or in the next one.
        at(62, "<e a=\"1\" b="),
        at(63, "<e a=\"1\" b="),
        at(63, "</e><f g='1' h="),
        // A value that goes on into the next block, with markup in it.
        at(50, "<e a=\"" + std::string(20, 'v') + "<>='\" b="),
        at(50, "<e a='" + std::string(20, 'v') + "\"' b='1' c="),
    };
    BothWays([&texts] {
        for (const std::string& text : texts) {
            ExpectBlocksAndBytesAlike(text, false);
            if (testing::Test::HasFatalFailure()) return;
        }
    });
}

// Elements at the limit and one over it, their attributes quoted one way,
// the other, or both, and '=' alone: blocks and bytes count them alike.
TEST(AttributeScan, ElementsAtAndOverTheLimitAreCountedAlike) {
    const auto element = [](std::size_t count, const char* attribute) {
        std::string text = "<r>\n<e";
        for (std::size_t i = 0; i < count; ++i) text += attribute;
        return text + "/>\n</r>";
    };
    BothWays([&element] {
        for (const std::size_t count : {kLimit, kLimit + 1}) {
            for (const char* attribute : {" a=\"\"", " a=''", " a=\"'\"", "="}) {
                SCOPED_TRACE(std::to_string(count) + " of " + attribute);
                const std::string text = element(count, attribute);
                AttributeLimit limit;
                EXPECT_EQ(Scan(limit, text, text.size()).within, count == kLimit);
                ExpectBlocksAndBytesAlike(text, false);
                if (testing::Test::HasFatalFailure()) return;
            }
        }
        // The line of the element, after lines enough to fill every lane of
        // the count of line feeds.
        const std::string text = std::string(100000, '\n') + element(kLimit + 1, " a=''");
        AttributeLimit limit;
        const Outcome outcome = Scan(limit, text, 4000);
        EXPECT_FALSE(outcome.within);
        EXPECT_EQ(outcome.line, 100002);
    });
}

// The scan classifies blocks with AVX2 where the processor has it, else with
// SSE2: both must find each byte of a block where it stands, and take the
// running parity of its bits alike.
TEST(AttributeScan, BothWaysOfClassifyingABlockFindEachByte) {
#if defined(__SSE2__) && defined(__GNUC__)
    const std::string bytes = std::string("<>=\"'!?/") + '\0' + "a \n\xC3\xA9\x80\xFF";
    std::mt19937 random(64);
    std::uniform_int_distribution<std::size_t> pick(0, bytes.size() - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string block(64, ' ');
        BlockBits expected;
        AttributeBits expectedParts;
        for (std::size_t i = 0; i < block.size(); ++i) {
            const char byte = block[i] = bytes[pick(random)];
            const std::uint64_t bit = std::uint64_t{1} << i;
            if (byte == '<') expected.opens |= bit;
            if (byte == '>') expected.closes |= bit;
            if (byte == '=' || byte == '"' || byte == '\'' || byte == '!' || byte == '?' ||
                byte == '\0')
                expected.others |= bit;
            if (byte == '=') expectedParts.equals |= bit;
            if (byte == '"') expectedParts.doubles |= bit;
            if (byte == '\'') expectedParts.singles |= bit;
            if (byte == '/') expectedParts.slashes |= bit;
        }
        const auto check = [&](const BlockBits& found, const AttributeBits& parts,
                               const char* way) {
            SCOPED_TRACE(std::string(way) + " " + testing::PrintToString(block));
            EXPECT_EQ(found.opens, expected.opens);
            EXPECT_EQ(found.closes, expected.closes);
            EXPECT_EQ(found.others, expected.others);
            EXPECT_EQ(parts.equals, expectedParts.equals);
            EXPECT_EQ(parts.doubles, expectedParts.doubles);
            EXPECT_EQ(parts.singles, expectedParts.singles);
            EXPECT_EQ(parts.slashes, expectedParts.slashes);
        };
        check(Sse2Blocks::classify(block.data()), Sse2Blocks::classifyAttributes(block.data()),
              "SSE2");
        if (ProcessorHasAvx2())
            check(Avx2Blocks::classify(block.data()), Avx2Blocks::classifyAttributes(block.data()),
                  "AVX2");
        const std::uint64_t bits = random() | (std::uint64_t{random()} << 32);
        std::uint64_t parity = 0;
        for (int i = 0, odd = 0; i < 64; ++i) {
            odd ^= static_cast<int>(bits >> i & 1);
            parity |= std::uint64_t(odd) << i;
        }
        EXPECT_EQ(Sse2Blocks::prefixParity(bits), parity);
        if (ProcessorHasAvx2()) {
            EXPECT_EQ(Avx2Blocks::prefixParity(bits), parity);
        }
        if (HasFailure()) return;
    }
    if (!ProcessorHasAvx2()) GTEST_SKIP() << "this processor has no AVX2; SSE2 alone was checked";
#else
    GTEST_SKIP() << "this build classifies no blocks";
#endif
}

}  // namespace
}  // namespace zevxmlul::dom
