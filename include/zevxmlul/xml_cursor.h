#pragma once

#include <memory>
#include <vector>

#include "zevxmlul/types.h"

namespace zevxmlul {

namespace dom {

class Document;

/// A counted reference to one node of the cursor's document; host code only
/// carries it inside a CXmlCursor.
///
/// The node it names stays valid while any reference holds it, also after the
/// node has left the tree or the document has been loaded anew.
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
    XmlNodeKind kind;  ///< what the node is
    CString name;      ///< empty for text, CDATA and comments
    CString value;     ///< empty for elements and entity references
};

/// Reader and writer of one XML document with a main position and a child
/// position.
///
/// The main position is an element (or, after AscendToParent() from the root,
/// the document itself); the child position is an element directly inside
/// it. Either may be none. Searches go forward only, among the following
/// siblings; names are compared as written (qualified names, case counts).
/// Where a name may be null, null and "" match any element.
///
/// A copy shares the document and keeps positions of its own: loading or
/// editing through one copy changes what all of them see. Positions are
/// counted references: a node stays valid while a position holds it, also
/// after it has left the tree or the document has been loaded anew.
///
/// Names, texts and values are zero-terminated strings in the code page
/// (SetCodePage(); by default UTF-8 on Linux, the ANSI code page on Windows);
/// documents on disk are UTF-8. Ordinary
/// outcomes (not found, a file that does not load) are false or empty results.
/// A missing document or position raises _com_error with E_POINTER, a name or
/// text XML refuses E_INVALIDARG, a string that is not valid in the code page
/// (or a text that cannot be represented in it)
/// HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), a structure XML does not
/// allow (a second top-level element, more than 256 levels) E_FAIL; the
/// document is then as it was. Every failure is also recorded in LastError().
///
/// Memory that runs out in any operation raises _com_error(E_OUTOFMEMORY)
/// (ErrorKind::OutOfMemory); none lets std::bad_alloc out.
/// @par Thread rule
/// A cursor and all its copies belong to one thread at a time: they share one
/// document, which is not locked. Cursors that do not share a document may be
/// used on different threads at once.
class ZEVXMLUL_API CXmlCursor {
public:
    /// Makes a cursor with a new, empty document and no positions.
    ///
    /// When the document cannot be created the message handler (see
    /// SetMessageHandler()) receives two messages, LastError() records why,
    /// and the cursor has no document: every member that needs one raises
    /// E_POINTER. Nothing is raised for that.
    /// @throws _com_error E_OUTOFMEMORY when memory ran out (no message is
    ///         passed then).
    CXmlCursor();
    /// Makes a cursor that shares other's document, with a copy of its
    /// positions.
    /// @param[in] other the cursor to copy.
    CXmlCursor(const CXmlCursor& other);
    /// Shares other's document and copies its positions; this cursor's own
    /// document is released (freed when no other cursor holds it).
    /// @param[in] other the cursor to copy; may be this cursor.
    /// @return this cursor.
    CXmlCursor& operator=(const CXmlCursor& other);
    /// Releases the positions and the document; the document is freed with
    /// the last cursor that holds it.
    virtual ~CXmlCursor();

    /// @name Document as a whole
    /// @{

    /// Loads a file into the document, replacing what it held, and clears both
    /// positions.
    ///
    /// Copies see the new content; their positions still name nodes of the
    /// old one. The file is read as it is, whatever its root.
    /// @param[in] path the file; null reads as a missing file.
    /// @retval true  the file loaded.
    /// @retval false it is missing, unreadable or not well-formed; the
    ///               document is then empty, and LastError() says why (with
    ///               line and column for XML errors).
    /// @throws _com_error E_POINTER when the cursor has no document (its
    ///         creation failed), E_OUTOFMEMORY when memory ran out while
    ///         loading (the file is not judged; the document is then empty).
    bool ReadFromFile(const char* path);
    /// Writes the document to a file, replacing it atomically.
    ///
    /// The text is UTF-8, indented, with an XML declaration. It is written to
    /// a temporary file in the same folder, synced and renamed over the
    /// target, so readers see the whole old or the whole new file. A symbolic
    /// link is followed; an existing file keeps its permission bits; a file
    /// whose bits grant no write permission is refused. No lock is taken:
    /// the exports' writer lock (\ref zevxmlul_threads) is theirs alone.
    /// @param[in] path the file to create or replace.
    /// @retval true always: a failure raises.
    /// @throws _com_error with E_ACCESSDENIED, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
    ///         HRESULT_FROM_WIN32(ERROR_DISK_FULL) or another write failure
    ///         (\ref zevxmlul_failures), or E_POINTER without a document; the
    ///         file is then as it was and no temporary file is left.
    bool WriteToFile(const char* path);
    /// Parses a text into the document, replacing what it held, and clears
    /// both positions.
    ///
    /// The text is in the code page; an encoding its declaration names is not
    /// applied.
    /// @param[in] text the XML text; null reads as "".
    /// @retval true  the text parsed.
    /// @retval false it is not well-formed; the document is then empty and
    ///               ErrorText() gives the reason.
    /// @throws _com_error HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when
    ///         the text is not valid in the code page (nothing is changed),
    ///         E_OUTOFMEMORY when memory ran out while parsing, or E_POINTER
    ///         without a document.
    bool ReadFromText(const char* text);
    /// Gives the whole document as text, as WriteToFile() would write it.
    /// @return the text, in the code page.
    /// @throws _com_error HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) when
    ///         the document holds a character the code page cannot represent,
    ///         or E_POINTER without a document.
    CString DocumentText();

    /// @}
    /// @name Main level
    /// @{

    /// Clears both positions; the next SeekElement() starts at the top level.
    void ClearPositions();
    /// Moves the main position forward to the next element with a name.
    ///
    /// Searches the siblings after the main position, or the top level of the
    /// document from its start when there is none. On success the child
    /// position is cleared.
    /// @param[in] name the element name; null or "" matches any element.
    /// @retval true  found: the main position is on it.
    /// @retval false no such element follows; both positions are unchanged.
    /// @throws _com_error E_POINTER without a document, or
    ///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION) for a name not
    ///         valid in the code page.
    bool SeekElement(const char* name);
    /// Gives the name of the element at the main position.
    /// @return its qualified name ("#document" for the document itself).
    /// @throws _com_error E_POINTER when there is no main position.
    CString ElementName();
    /// Gives the value of one attribute of the element at the main position.
    /// @param[in] name the attribute's qualified name.
    /// @return its value; "" when the element has no such attribute.
    /// @throws _com_error E_POINTER when there is no main position or it is
    ///         the document itself.
    CString ElementAttribute(const char* name);
    /// Gives all text inside the element at the main position, the text of
    /// its descendants joined in document order.
    /// @return the text; "" when there is no main position or no text.
    CString ElementText();
    /// Lists the attributes of the element at the main position.
    ///
    /// @return the qualified names of its attributes in document order (read
    ///         each with ElementAttribute); empty when it has none. Namespace
    ///         declarations (xmlns) are not among them.
    /// @throws _com_error E_POINTER when there is no main position or it is
    ///         the document itself.
    CStringList ElementAttributeNames();
    /// Lists every node directly inside the element at the main position:
    /// child elements, text, CDATA sections, comments, processing
    /// instructions and entity references, in document order.
    ///
    /// @return one entry per node; indentation that loading dropped is not
    ///         among them. At the document itself (ElementName() "#document"):
    ///         the comments and processing instructions around the root, the
    ///         root element, and the document type as XmlNodeKind::Other.
    /// @throws _com_error E_POINTER when there is no main position.
    std::vector<XmlChildNode> ElementChildNodes();
    /// Inserts a new element directly after the main position and moves the
    /// main position onto it.
    ///
    /// Without a main position the element becomes the document's top-level
    /// element, which only an empty document may receive. The child position
    /// is cleared.
    /// @param[in] name the new element's name, a qualified name; not empty.
    /// @param[in] text its text; null or "": no text.
    /// @retval true the element was inserted.
    /// @throws _com_error E_INVALIDARG for a name or text XML refuses, E_FAIL
    ///         for a second top-level element or one nested deeper than 256
    ///         levels, HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), or
    ///         E_POINTER without a document; the document and the positions
    ///         are then as they were.
    bool InsertElementAfter(const char* name, const char* text);

    /// @}
    /// @name Child level
    /// @{

    /// Clears the child position; the next SeekChildElement() starts at the
    /// first child of the main position.
    void ClearChildPosition();
    /// Moves the child position forward to the next element with a name inside
    /// the main position.
    ///
    /// Searches the children of the main element after the child position, or
    /// from the first when there is none. Without a main position it first
    /// seeks the first top-level element (SeekElement(nullptr)).
    /// @param[in] name the element name; null or "" matches any element.
    /// @retval true  found: the child position is on it.
    /// @retval false no such child follows; the child position is unchanged.
    /// @throws _com_error E_POINTER without a document, or
    ///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION).
    bool SeekChildElement(const char* name);
    /// Moves the main position down onto the child position and clears the
    /// child position.
    ///
    /// Without a child position it first seeks the first child element
    /// (SeekChildElement(nullptr)).
    /// @retval true  the main position is now the former child.
    /// @retval false the main element has no child element; nothing moved
    ///               (but see SeekChildElement() when there was no main
    ///               position).
    /// @throws _com_error E_POINTER without a document.
    bool DescendIntoChild();
    /// Moves the main position up to its parent, the child position onto the
    /// element it left.
    ///
    /// From the top-level element the main position becomes the document
    /// itself (ElementName() "#document").
    /// @retval true  moved.
    /// @retval false the main position is the document itself, or an element
    ///               that has left the tree.
    /// @throws _com_error E_POINTER when there is no main position.
    bool AscendToParent();
    /// Gives the name of the element at the child position.
    /// @return its qualified name.
    /// @throws _com_error E_POINTER when there is no child position.
    CString ChildElementName();
    /// Gives all text inside the element at the child position.
    /// @return the text; "" when there is no child position or no text.
    CString ChildElementText();

    /// @}
    /// @name Editing
    /// @{

    /// Inserts a new element inside the main element, directly after the
    /// child position (or as the last child when there is none), and moves
    /// the child position onto it.
    /// @param[in] name the new element's name, a qualified name; not empty.
    /// @param[in] text its text; null or "": no text.
    /// @retval true  the element was inserted.
    /// @retval false there is no main position; nothing changed.
    /// @throws _com_error as InsertElementAfter(); the document and the
    ///         positions are then as they were.
    bool InsertChildElementAfter(const char* name, const char* text);
    /// Sets an attribute of the element at the main position, adding it or
    /// replacing its value.
    /// @param[in] name  the attribute's qualified name; not empty, not xmlns.
    /// @param[in] value its value; null reads as "".
    /// @retval true  the attribute is set.
    /// @retval false there is no main position; nothing changed.
    /// @throws _com_error E_INVALIDARG for a name or value XML refuses,
    ///         E_POINTER when the main position is the document itself,
    ///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION).
    bool AssignAttribute(const char* name, const char* value);
    /// Sets an attribute of the element at the child position, as
    /// AssignAttribute() does for the main position.
    /// @param[in] name  the attribute's qualified name.
    /// @param[in] value its value; null reads as "".
    /// @retval true  the attribute is set.
    /// @retval false there is no child position; nothing changed.
    /// @throws _com_error as AssignAttribute().
    bool AssignChildAttribute(const char* name, const char* value);
    /// Replaces the leading text of the element at the child position.
    ///
    /// A first child that is text or CDATA is replaced by the new text; an
    /// element without children gets it as its only child.
    /// @param[in] text the new text; null reads as "".
    /// @retval true  the text was replaced or added.
    /// @retval false the element's first child is an element, a comment or
    ///               another node that is not text; nothing changed.
    /// @throws _com_error E_POINTER when there is no child position,
    ///         E_INVALIDARG for text XML cannot carry,
    ///         HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION).
    bool ReplaceChildElementText(const char* text);
    /// Removes the element at the main position with everything inside it.
    ///
    /// The main position moves to the node before it (none when it was the
    /// first), so a following SeekElement() continues after the gap; the
    /// child position is cleared.
    /// @retval true  the element was removed.
    /// @retval false there is no main position, or it has no parent (the
    ///               document itself, an element already removed).
    bool DeleteElement();

    /// @}

    /// Gives the reason the last failed ReadFromText() of this cursor gave.
    /// @return "line L, column C: reason"; "" until a ReadFromText() failed. It is
    ///         not cleared by later successes.
    const CString& ErrorText() const { return m_errorText; }

private:
    // The library's own calls load, write and search through it.
    friend struct CursorCalls;

    std::shared_ptr<dom::Document> m_document;  // null when creation failed
    dom::Node m_main;
    dom::Node m_child;
    CString m_errorText;
};

}  // namespace zevxmlul
