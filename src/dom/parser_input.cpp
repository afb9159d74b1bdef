// Parsing: the bytes of a document handed to libxml2's parser, and the
// parse itself.

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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
    if (!m_foundSought) seek(piece);
    m_reachedEnd = count == 0;
    m_passed += static_cast<std::uint64_t>(count);
    return static_cast<int>(count);
}

void ParserInput::seek(std::string_view piece) {
    const std::size_t keep = m_sought.size() - 1;
    // Where the sought text straddles the end of the last piece.
    if (m_carried != 0) {
        std::array<char, 2 * kMaxSought> joint;
        const std::size_t from = std::min(keep, piece.size());
        std::memcpy(joint.data(), m_soughtCarry.data(), m_carried);
        std::memcpy(joint.data() + m_carried, piece.data(), from);
        m_foundSought = HoldsText({joint.data(), m_carried + from}, m_sought);
    }
    m_foundSought = m_foundSought || HoldsText(piece, m_sought);
    // What may begin the text in the next piece: the last bytes of the
    // two pieces together.
    if (piece.size() >= keep) {
        m_carried = keep;
        std::memcpy(m_soughtCarry.data(), piece.data() + piece.size() - keep, keep);
    } else {
        const std::size_t old = std::min(m_carried, keep - piece.size());
        std::memmove(m_soughtCarry.data(), m_soughtCarry.data() + m_carried - old, old);
        std::memcpy(m_soughtCarry.data() + old, piece.data(), piece.size());
        m_carried = old + piece.size();
    }
}

// Looked for by its last character: in markup, a search by the first one
// of "></" stops at every '>', by the last one only at a '/', about half as
// often.
bool HoldsText(std::string_view bytes, std::string_view text) {
    const std::size_t before = text.size() - 1;
    const char* const start = bytes.data();
    const char* const end = start + bytes.size();
    for (const char* at = start + std::min(before, bytes.size()); at < end; ++at) {
        at = static_cast<const char*>(
            std::memchr(at, text.back(), static_cast<std::size_t>(end - at)));
        if (at == nullptr) return false;
        // What comes before is a character or two: compared here, not
        // through a call of memcmp at every stop.
        std::size_t same = 0;
        while (same < before && (at - before)[same] == text[same]) ++same;
        if (same == before) return true;
    }
    return false;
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

// How the input stopped the parse, if it did: refused (a NUL character or
// a failed read) or limited (the attribute scan, or a declaration).
struct InputStop {
    bool refused = false;
    bool limited = false;
};

// Notes in failure why the input stopped the parse, and where; a later
// reason takes the place of an earlier one. Throws std::bad_alloc.
InputStop NoteInputStop(const ParserInput& input, const DeclarationLimits& declarations,
                        LoadFailure& failure) {
    InputStop stop;
    // The input stops at a NUL character or a failed read, and what came
    // before may well be a whole document.
    if (input.metNul() || input.failedReading()) {
        failure.line = 0;
        failure.column = 0;
        failure.reason =
            input.metNul() ? "the document holds a NUL character" : "the file could not be read";
        stop.refused = true;
    }
    if (input.metAttributeLimit()) {
        failure.line = input.attributeLimitLine();
        failure.column = 0;
        failure.reason = input.attributeLimitRefusal();
        stop.limited = true;
    }
    if (!declarations.refusal().empty()) {
        failure.line = declarations.line();
        failure.column = 0;
        failure.reason = declarations.refusal();
        stop.limited = true;
    }
    return stop;
}

// Completes the failure of a parse that gave no whole document: its reason
// where nothing else gave one, and its cause. Throws std::bad_alloc.
void NoteNotWellFormed(const ParserInput& input, InputStop stop, bool parserWellFormed,
                       LoadFailure& failure) {
    if (!failure.fatal && !stop.refused && !stop.limited &&
        (parserWellFormed || failure.reason.empty())) {
        failure.line = 0;
        failure.column = 0;
        failure.reason = "the document has no root element";
    }
    failure.cause = stop.limited            ? LoadFailure::Cause::Limit
                    : input.failedReading() ? LoadFailure::Cause::Unreadable
                                            : LoadFailure::Cause::NotWellFormed;
}

}  // namespace

xmlDocPtr Parse(ParserInput& input, int extraOptions, LoadFailure& failure, bool& spaceDeclared) {
    failure = LoadFailure();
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
        const InputStop stop = NoteInputStop(input, declarations, failure);
        // Only a fatal error makes a document not well-formed, as for libxml2's
        // own loads; what the parser recovers from loads as it builds it. A
        // fatal error that leaves wellFormed set (bytes that do not decode in
        // the declared encoding, past the root) would leave a document without
        // that part: a load that a write-back would turn into a loss.
        const bool parserWellFormed = context->wellFormed != 0;
        const bool wellFormed = parserWellFormed && !failure.fatal && !stop.refused &&
                                !stop.limited && doc != nullptr && xmlDocGetRootElement(doc);
        if (!wellFormed) {
            NoteNotWellFormed(input, stop, parserWellFormed, failure);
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
