#pragma once

// The DOM layer's way from bytes to a tree and back: the parser input, the
// parse, the indentation rule applied while loading and the shield that keeps
// it while saving. Only the DOM layer includes this.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dom/attribute_limit.h"
#include "dom/dom.h"
#include "frame/file_io.h"

namespace zevxmlul::dom {

// ---------------------------------------------------------------------------
// Indentation: dropped on load, kept out of preserved content on save
// ---------------------------------------------------------------------------

// Indentation is whitespace-only text that holds a line break, in element-only
// content (elements, comments, PIs and whitespace, outside
// xml:space="preserve"). It is dropped on load, so that a loaded tree is the
// same whether its file was indented or not; every other whitespace is data
// and stays: text that is an element's only content, whitespace in mixed
// content, and whitespace without a line break, which the serialiser never
// writes as indentation (a value of "   " beside child elements).
//
// The parser's own blank handling (XML_PARSE_NOBLANKS) skips making the text
// nodes of most indentation, which is what makes loading cheap, but its
// heuristic also skips some whitespace that is data and keeps some that is
// indentation. SkippedBlanks notes every run the parser skips, and of every
// element whether it received whitespace holding a line break, data (text
// that is not whitespace, CDATA) or a run that is not plain indentation; when
// such an element ends (its children still in the cache) it applies the rule
// above to it, putting back the runs that were data and dropping indentation
// that was kept. An element with nothing but plain indentation among its
// child elements, most of an indented file, only has its runs forgotten.
// Entity content is copied into the tree past these callbacks, so a document
// with a DTD gets the rule over each element's children as they stand, and
// once more over its whole tree in settle().
class SkippedBlanks {
public:
    // Installs itself on the context, for the time of the parse; call after
    // xmlCtxtUseOptions.
    explicit SkippedBlanks(xmlParserCtxtPtr context);
    ~SkippedBlanks() = default;
    SkippedBlanks(const SkippedBlanks&) = delete;
    SkippedBlanks& operator=(const SkippedBlanks&) = delete;

    // The parse is over: the context no longer reports here.
    void detach();
    // Once the parse is done. Returns whether any element declares
    // xml:space; raises E_OUTOFMEMORY when a run cannot be put back.
    bool settle(xmlDocPtr doc);

private:
    // A skipped run. The runs of an open element follow each other at the
    // end of m_runs, the first marked on the element (through its psvi
    // field, unused without a schema).
    struct Run {
        xmlNodePtr after;    // the child it followed; null when it came first
        std::size_t offset;  // in m_bytes, where its bytes are (or would be)
        std::uint32_t length;
        bool plain;  // a line feed and spaces only: its bytes are not kept
    };

    static SkippedBlanks* ours(void* context);
    static void onEndElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri);
    static void onCharacters(void* context, const xmlChar* characters, int length);
    static void onCdata(void* context, const xmlChar* characters, int length);
    static void onBlank(void* context, const xmlChar* characters, int length);

    void noteRun(xmlNodePtr element, const xmlChar* characters, int length);
    void noteText(xmlNodePtr element, const xmlChar* characters, int length);
    void endElement(xmlNodePtr element);
    // Puts back the run skipped right after a CDATA section that is
    // element's last child, before the next section joins it.
    void putBackRunBeforeCdata(xmlNodePtr element);
    void settleElement(xmlNodePtr element, bool preserve);
    void putBack(xmlNodePtr element, const Run& run);
    void forgetRunsFrom(std::size_t first);
    std::string bytesOf(const Run& run) const;

    xmlParserCtxtPtr m_context;
    std::vector<Run> m_runs;
    std::string m_bytes;
    bool m_spaceDeclared = false;
};

// The serialiser indents every element that holds no text. Inside
// xml:space="preserve" that indentation would become data, so each such
// element gets an empty text node for the time of the save: it writes
// nothing and keeps the serialiser from indenting there.
class PreservedSpaceShield {
public:
    explicit PreservedSpaceShield(xmlDocPtr doc);
    ~PreservedSpaceShield();
    PreservedSpaceShield(const PreservedSpaceShield&) = delete;
    PreservedSpaceShield& operator=(const PreservedSpaceShield&) = delete;

private:
    void shield(xmlNodePtr element);

    std::vector<xmlNodePtr> m_shields;
};

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

// Appends doc to out as libxml2's saver writes it with formatting in UTF-8
// (xmlDocDumpFormatMemoryEnc with "UTF-8" and format 1, at libxml2's default
// indentation settings), byte for byte. Trees holding anything beyond
// elements, attributes, text, CDATA sections, comments and processing
// instructions (a document type declaration, entity references, namespaces,
// text marked not to be escaped, an attribute of another document, a version
// holding a quote) are not written: false, with out holding part of the
// document. With a sink, out is only a buffer: the bytes go to the sink in
// pieces (and a false leaves part of the document there). Throws
// std::bad_alloc, and what the sink raises.
bool WriteCommonTree(xmlDocPtr doc, std::string& out, frame::ContentSink* sink = nullptr);

// ---------------------------------------------------------------------------
// Parser input and parsing
// ---------------------------------------------------------------------------

// libxml2 2.9 also spends time out of all proportion to the bytes on some of
// what a document type declaration can declare, past the reach of the scan
// of the bytes (AttributeLimit):
// - an internal entity's replacement text is parsed wherever the entity is
//   referenced: a general entity's as content, a parameter entity's as
//   declarations. Written with character references ("&#60;e a0&#61;''
//   ...", "(a&#124;b ...)"), its start tags or choices are not in the bytes
//   at all, so each replacement text is scanned as the parser stores it.
// - every default value declared for an element type is added to each of
//   its start tags, and compared with every attribute before it: a bare
//   "<e/>" costs the square of its element type's defaults.
// - each further ID attribute declared for an element type raises one error
//   for every ID attribute declared for it before (errors the parser
//   recovers from: the document loads), so their count is held to a limit.
// Declarations are counted as the parser reports them, after parameter
// entities are expanded, and the parse stops at the first one past a limit.
// A document without a document type declaration never reaches this code.
class DeclarationLimits {
public:
    static constexpr std::size_t kMaxDefaultsPerElementType = 64;
    static constexpr std::size_t kMaxIdsPerElementType = 64;

    // Installs its callbacks on the context for as long as it lives; call
    // after xmlCtxtUseOptions. Parses on one thread do not nest.
    explicit DeclarationLimits(xmlParserCtxtPtr context);
    ~DeclarationLimits();
    DeclarationLimits(const DeclarationLimits&) = delete;
    DeclarationLimits& operator=(const DeclarationLimits&) = delete;

    // Stops the parse in progress on this thread: an attribute value refers
    // to the undeclared entity name, which libxml2 would drop from it.
    static void RefuseLostReference(const xmlChar* name);

    // Why the parse was stopped; empty while no declaration went past a limit.
    const std::string& refusal() const { return m_refusal; }
    // The line of the document the parser had reached then.
    int line() const { return m_line; }

private:
    struct Counts {
        std::size_t defaults = 0;
        std::size_t ids = 0;
    };

    static DeclarationLimits* ours(void* context);
    static void onEntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                             const xmlChar* systemId, xmlChar* content);
    static void onAttributeDecl(void* context, const xmlChar* element, const xmlChar* name,
                                int type, int def, const xmlChar* defaultValue,
                                xmlEnumerationPtr values);

    bool admitsEntity(const xmlChar* name, int type, const xmlChar* content);
    bool admitsAttribute(const xmlChar* element, int type, int def, const xmlChar* defaultValue);
    void refuse(std::string reason);

    xmlParserCtxtPtr m_context;
    DeclarationLimits* m_outer;
    std::unordered_map<std::string, Counts> m_counts;  // by element type, as declared
    std::string m_refusal;
    int m_line = 0;
};

// The bytes of a document on their way to the parser, from memory or from a
// file, handed over through a read callback as libxml2 asks for them. Given
// one large block of memory instead, libxml2 refuses an attribute value that
// stands beyond the first 10 MB ("Huge input lookup"); read from a file, the
// document needs no copy of its own in memory.
//
// libxml2 takes a NUL character for the end of the input, so a document
// holding one would load without whatever follows it and a write-back would
// lose that part: the input fails when it meets one.
class ParserInput {
public:
    explicit ParserInput(std::string_view bytes) : m_memory(bytes) {}
    explicit ParserInput(frame::FileReader& file) : m_file(&file) {}

    bool metNul() const { return m_metNul; }
    // An element had more attributes than AttributeLimit allows, or a
    // group of the declaration more choices; at line, for the reason given.
    bool metAttributeLimit() const { return m_metAttributeLimit; }
    int attributeLimitLine() const { return m_attributes.line(); }
    std::string attributeLimitRefusal() const { return m_attributes.refusal(); }
    bool failedReading() const { return m_failedReading; }
    // errno of the read that failed.
    int readError() const { return m_readError; }

    // Looks for text (at most kMaxSought bytes) in the bytes as they pass,
    // while they are still in the cache: whoever needs to know whether the
    // document holds it then reads no byte again. The answer is whole once
    // the parser has had the last byte (reachedEnd, or passed() the size of
    // the whole document).
    static constexpr std::size_t kMaxSought = 8;
    void lookFor(std::string_view text) {
        m_sought = text.substr(0, kMaxSought);
        m_foundSought = m_sought.empty();
    }
    bool foundSought() const { return m_foundSought; }
    // Whether the input has told the parser that nothing follows.
    bool reachedEnd() const { return m_reachedEnd; }
    // How many bytes the input has handed to the parser.
    std::uint64_t passed() const { return m_passed; }

    static int read(void* input, char* buffer, int length) {
        return static_cast<ParserInput*>(input)->next(buffer, static_cast<std::size_t>(length));
    }

private:
    int next(char* buffer, std::size_t length);
    long readAhead(char* buffer, std::size_t length);
    static std::size_t codeUnitWidth(std::string_view start);
    bool holdsNul(std::string_view piece);
    void seek(std::string_view piece);

    // Bytes of the file read ahead of the parser, which asks for 4,000 at a
    // time: one system call then serves four requests. Left uninitialised.
    std::array<char, 16384> m_ahead;
    std::size_t m_aheadFrom = 0;
    std::size_t m_aheadTo = 0;

    std::string_view m_memory;
    frame::FileReader* m_file = nullptr;
    std::size_t m_unitWidth = 0;
    std::size_t m_unitFill = 0;
    bool m_unitAllZero = true;
    bool m_metNul = false;
    bool m_metAttributeLimit = false;
    AttributeLimit m_attributes;
    bool m_failedReading = false;
    int m_readError = 0;
    bool m_reachedEnd = false;
    std::uint64_t m_passed = 0;
    // What lookFor seeks, and the end of the bytes before the current
    // piece, where it may begin.
    std::string_view m_sought;
    bool m_foundSought = true;
    std::array<char, kMaxSought> m_soughtCarry;
    std::size_t m_carried = 0;
};

// Whether bytes hold text (which is not empty).
bool HoldsText(std::string_view bytes, std::string_view text);

// Parses a whole document; null (with the first error, its line and column,
// in failure) when it is not well-formed.
xmlDocPtr Parse(ParserInput& input, int extraOptions, LoadFailure& failure, bool& spaceDeclared);

// Whether text (null counts as empty) holds nothing but XML whitespace.
bool IsWhitespaceOnly(const xmlChar* text);

// Whether loading the tree's own serialisation gives the same tree back,
// judged strictly: false for some trees that would, never for one that
// would not.
bool ReloadsAsItIs(xmlDocPtr doc);

}  // namespace zevxmlul::dom
