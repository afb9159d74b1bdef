#pragma once

#include <memory>
#include <vector>

#include "zevxmlul/types.h"

namespace zevxmlul {

namespace dom {

class Document;

// A counted reference to one node of a dom::Document. The node it names stays
// valid while any reference holds it, also after the node has left the tree or
// the document has been loaded anew. Host code only carries it inside a cursor.
class Node {
public:
    Node() noexcept = default;
    Node(const Node& other) noexcept;
    Node(Node&& other) noexcept;
    Node& operator=(const Node& other) noexcept;
    Node& operator=(Node&& other) noexcept;
    ~Node();

    explicit operator bool() const noexcept { return m_impl != nullptr; }
    friend bool operator==(const Node& a, const Node& b) noexcept { return a.m_impl == b.m_impl; }
    friend bool operator!=(const Node& a, const Node& b) noexcept { return a.m_impl != b.m_impl; }

private:
    friend struct NodeAccess;
    void* m_impl = nullptr;
};

}  // namespace dom

/// The kind of a node inside an element, as CXmlCursor::ElementChildNodes
/// tells it.
enum class XmlNodeKind : int {
    Element,                ///< an element; name is its qualified name
    Text,                   ///< character data; value is the text
    CData,                  ///< a CDATA section; value is its text
    Comment,                ///< a comment; value is its text
    ProcessingInstruction,  ///< name is the target, value the data
    EntityReference,        ///< an entity reference kept as such; name is the entity's name
    Other,                  ///< any other node; name is its DOM node name
};

/// One node directly inside an element.
struct XmlChildNode {
    XmlNodeKind kind;
    CString name;   ///< empty for text, CDATA and comments
    CString value;  ///< empty for elements and entity references
};

// Reader and writer of one XML document with a main position and a child
// position. A copy shares the document and keeps positions of its own.
//
// Name and text arguments are zero-terminated UTF-8; where a name may be null,
// null and "" match any element. Ordinary outcomes (not found, a file that does
// not load) are false or empty results; a missing document or position and a
// failing DOM call raise _com_error.
class ZEVXMLUL_API CXmlCursor {
public:
    CXmlCursor();
    CXmlCursor(const CXmlCursor& other);
    CXmlCursor& operator=(const CXmlCursor& other);
    virtual ~CXmlCursor();

    // Document as a whole.
    bool ReadFromFile(const char* path);
    bool WriteToFile(const char* path);
    bool ReadFromText(const char* text);
    CString DocumentText();

    // Main level.
    void ClearPositions();
    bool SeekElement(const char* name);
    CString ElementName();
    CString ElementAttribute(const char* name);
    CString ElementText();
    /// Lists the attributes of the element at the main position.
    ///
    /// @return the qualified names of its attributes in document order (read
    ///         each with ElementAttribute); empty when it has none. Namespace
    ///         declarations (xmlns) are not among them.
    /// @throws _com_error E_POINTER when there is no main position.
    /// Thread rule: as for every member, one thread at a time per document.
    CStringList ElementAttributeNames();
    /// Lists every node directly inside the element at the main position:
    /// child elements, text, CDATA sections, comments, processing
    /// instructions and entity references, in document order.
    ///
    /// @return one entry per node; indentation that loading dropped is not
    ///         among them.
    /// @throws _com_error E_POINTER when there is no main position.
    /// Thread rule: as for every member, one thread at a time per document.
    std::vector<XmlChildNode> ElementChildNodes();
    bool InsertElementAfter(const char* name, const char* text);

    // Child level.
    void ClearChildPosition();
    bool SeekChildElement(const char* name);
    bool DescendIntoChild();
    bool AscendToParent();
    CString ChildElementName();
    CString ChildElementText();

    // Editing.
    bool InsertChildElementAfter(const char* name, const char* text);
    bool AssignAttribute(const char* name, const char* value);
    bool AssignChildAttribute(const char* name, const char* value);
    bool ReplaceChildElementText(const char* text);
    bool DeleteElement();

    // Parse-error reason of the last ReadFromText that failed.
    const CString& ErrorText() const { return m_errorText; }

private:
    std::shared_ptr<dom::Document> m_document;  // null when creation failed
    dom::Node m_main;
    dom::Node m_child;
    CString m_errorText;
};

}  // namespace zevxmlul
