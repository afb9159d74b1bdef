#pragma once

// Where things stand in a checked file's bytes: the tree keeps lines only
// (and none past 65535), so the check reads the bytes once more on its own,
// for the line and column of every start tag and of its attributes, and for
// what the tree no longer shows: whitespace that loading dropped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zevxmlul::check {

struct Position {
    int line = 1;
    int column = 1;
};

class SourcePositions {
public:
    // bytes: the file as the parser was given it; encoding: as the parser
    // took it. A UTF-16 file is read in its UTF-8 form.
    SourcePositions(std::string_view bytes, const std::string& encoding);

    // How many start tags (and empty-element tags) the bytes hold.
    std::size_t TagCount() const { return m_tags.size(); }
    // The '<' of the tag-th start tag, in document order.
    Position TagPosition(std::size_t tag) const;
    // The first character of the attribute named name in that tag; the tag's
    // own position when it has no such attribute.
    Position AttributePosition(std::size_t tag, std::string_view name) const;
    // The encoding name of the XML declaration, or 1:1 without one.
    Position EncodingDeclaration() const;
    // Whether the bytes begin with a byte-order mark.
    bool HasByteOrderMark() const { return m_byteOrderMark; }

    // The start tags of elements whose content loading takes for indentation
    // although the saver wrote it as text: only whitespace beside child
    // elements, some of it holding a line break, and no indentation before
    // the end tag (what the saver writes for an element that held text).
    const std::vector<std::size_t>& TextReadAsIndentation() const { return m_readAsIndentation; }

private:
    struct Tag {
        std::size_t offset;     // of the '<'
        std::size_t lineStart;  // offset of the first byte of its line
        int line;
    };

    class Scanner;

    void Scan();

    std::string m_converted;  // the UTF-8 form of a UTF-16 file
    std::string_view m_bytes;
    bool m_byteOrderMark = false;
    bool m_carriageReturns = false;  // whether line breaks need more than line feeds
    std::vector<Tag> m_tags;
    std::vector<std::size_t> m_readAsIndentation;
};

}  // namespace zevxmlul::check
