#pragma once

// A read-only view of one file for the file check: the file's bytes, the
// tree the library's loader makes of them (same parse, same limits as every
// call), each element flattened into a table in document order, and the
// validation of that tree against an XML Schema. Nothing here writes a file
// or takes a lock, and no libxml2 type shows.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dom/dom.h"

namespace zevxmlul::dom {

// One element of the view. Indexes name other elements of the same view;
// -1 stands for none. Names and texts stay valid while the view lives. The
// rules walk the whole table several times, so an element is kept small:
// the flags are bits, and the table of a large file stays small enough for
// the allocator to hand back memory it already has rather than fresh pages.
struct ViewElement {
    std::string_view name;  // qualified name
    // Its text when no more than one text or CDATA node makes it up (what
    // TextOf gives without going back to the tree): where it starts.
    const char* soleText = nullptr;
    int parent = -1;
    int firstChild = -1;   // first child element
    int nextSibling = -1;  // next sibling element
    int line = 0;          // as the parser counted it; 65535 for any line past that
    // Its attributes in CheckView::Attributes(): where they start, how many
    // (the parser takes no more than 10,000 on an element).
    int firstAttribute = 0;
    std::uint32_t soleTextLength = 0;
    std::uint16_t attributeCount = 0;
    std::uint16_t depth = 0;  // 0 for the root; the parser nests no deeper than 257
    bool hasSoleText : 1;
    // Whether text or CDATA directly inside holds more than whitespace.
    bool ownData : 1;
    bool ownCData : 1;          // a CDATA section directly inside
    bool otherNodes : 1;        // a child node that is no element, text, CDATA, comment or PI
    bool inNamespace : 1;       // the element is in a namespace (a default one too)
    bool xmlSpacePreserve : 1;  // inside xml:space="preserve" (its own or inherited)

    ViewElement()
        : hasSoleText(false),
          ownData(false),
          ownCData(false),
          otherNodes(false),
          inNamespace(false),
          xmlSpacePreserve(false) {}
};

static_assert(sizeof(ViewElement) <= 56, "a view element stays within 56 bytes");

// An error the schema validation reported, on the element (or on an
// attribute of the element, attribute then naming it) where it was found.
struct SchemaFinding {
    int element = -1;  // -1 when it names no element
    std::string attribute;
    int line = 0;
    std::string message;  // libxml2's text, without its trailing line break
};

// Whether the library would create an element of this name (what the
// converter and every export that adds an element take); a loaded file may
// hold names it would not. Changes no failure record.
bool IsCreatableName(const std::string& name);

class CheckView {
public:
    // Reads path once and parses its bytes with the library's loader.
    // Never raises for the file's content; E_OUTOFMEMORY may raise.
    explicit CheckView(const std::string& path);
    ~CheckView();
    CheckView(const CheckView&) = delete;
    CheckView& operator=(const CheckView&) = delete;

    bool loaded() const { return m_loaded; }
    // Why the file did not load; Cause::None when it did.
    const LoadFailure& failure() const { return m_failure; }

    // The bytes the parser was given: a larger file is parsed as it is read
    // and read again here on first use. Empty when the file could not be
    // read, or has changed since it was parsed.
    std::string_view bytes() const;
    // Whether the bytes hold text; a larger file not read into memory yet
    // is searched as it is read again (false when it has changed since).
    bool BytesHold(std::string_view text) const;
    // Whether the bytes begin with a UTF-16 byte-order mark.
    bool HasUtf16Mark() const { return m_utf16Mark; }
    // The encoding the document declares or its bytes show ("" for UTF-8
    // without a declaration), as the parser took it.
    const std::string& encoding() const { return m_encoding; }

    // The elements, in document order; the root is element 0.
    const std::vector<ViewElement>& elements() const { return m_elements; }
    using Attribute = std::pair<std::string_view, std::string_view>;
    // The attributes of element i, qualified names and values, in document
    // order; namespace declarations are not among them.
    std::pair<const Attribute*, const Attribute*> Attributes(int element) const {
        const ViewElement& described = m_elements[static_cast<std::size_t>(element)];
        const Attribute* first = m_attributes.data() + described.firstAttribute;
        return {first, first + described.attributeCount};
    }

    // All text inside element i, its descendants' joined in document order:
    // what a cursor's ElementText() gives for it. Valid while the view lives:
    // the tree's own text where one node holds it all.
    std::string_view TextOf(int element) const;

    // Validates the tree against the XML Schema given as text (schemaName
    // names it in messages). The schema is parsed once per process and
    // shared; nothing is ever fetched, no external entity is resolved.
    std::vector<SchemaFinding> Validate(std::string_view schemaText,
                                        const std::string& schemaName) const;

    // Copies of the texts the view names, side by side in a few large blocks:
    // the rules read them long after the walk, when the tree's own nodes,
    // scattered over memory, would have to be fetched again one by one.
    class TextCopies {
    public:
        std::string_view Copy(std::string_view text);

    private:
        static constexpr std::size_t kBlock = 48 * 1024;
        std::vector<std::unique_ptr<char[]>> m_blocks;
        char* m_next = nullptr;
        std::size_t m_left = 0;
    };

    // The text the parse looks for as the bytes pass, so that BytesHold
    // answers for it without reading them again.
    static constexpr std::string_view kSoughtWhileParsing = "></";

private:
    struct Tree;

    // The steps of the constructor. The parse of the file: false when it
    // gave no tree (m_failure says why); readFirst tells whether its bytes
    // were read before the parse.
    bool parseFile(bool& readFirst);
    // The encoding the document declares, or else whether it has a UTF-16
    // byte-order mark.
    void noteEncoding(bool readFirst);
    // The elements in document order, parents before children, with the
    // links between them.
    void listElements();

    std::unique_ptr<Tree> m_tree;
    bool m_loaded = false;
    LoadFailure m_failure;
    std::string m_path;
    frame::FileStamp m_stamp;
    mutable bool m_bytesRead = false;
    mutable std::string m_bytes;
    // Whether the parse saw all the bytes, and whether they hold
    // kSoughtWhileParsing.
    bool m_soughtKnown = false;
    bool m_soughtFound = false;
    bool m_utf16Mark = false;
    std::string m_encoding;
    std::vector<ViewElement> m_elements;
    std::vector<Attribute> m_attributes;
    TextCopies m_copies;
    // What the views above name that the tree does not hold.
    mutable std::deque<std::string> m_strings;
};

}  // namespace zevxmlul::dom
