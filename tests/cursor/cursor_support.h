#pragma once

#include <ostream>
#include <string>

#include "support/com_errors.h"
#include "zevxmlul/types.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::test {

// Compact form of a document parsed independently of the cursor:
// `R{k=v}(A[text],B,"mixed",<!--c-->,<?pi d?>,<![CDATA[x]]>)`. An element with
// one text child is written `Name[text]`; attributes are sorted by name;
// indentation (whitespace-only text beside elements, outside
// xml:space="preserve") is left out. Malformed text gives "malformed: ...".
std::string treeOf(const std::string& xml);

// The same form for element names and leaf texts, obtained by walking the
// cursor's document with its own navigation. Leaves the positions cleared.
std::string walkTree(CXmlCursor& cursor);

// "main/child" as names ("-" for none); an element carrying an id attribute
// shows it as Name#id. Does not move the cursor.
std::string where(const CXmlCursor& cursor);

// Runs a space-separated list of cursor steps and returns the result of the
// last one ("true", "false", or the raised HRESULT as "0x80004003"):
//   seek[:N]  child[:N]  down  up  clear  clearchild  delete
//   insert:N[=t]  insertchild:N[=t]  attr:k=v  childattr:k=v  text:t
// A name after ':' may be empty (the empty-name search). A step that raises
// ends the run.
std::string run(CXmlCursor& cursor, const std::string& steps);

// What run() and raised() give for E_POINTER.
inline constexpr char kRaisesPointer[] = "0x80004003";

// Makes document creation fail with hr while alive.
class FailingCreation {
public:
    explicit FailingCreation(HRESULT hr);
    ~FailingCreation();
    FailingCreation(const FailingCreation&) = delete;
    FailingCreation& operator=(const FailingCreation&) = delete;
};

// Collects the messages shown to the user while alive.
class ShownMessages {
public:
    ShownMessages();
    ~ShownMessages();
    ShownMessages(const ShownMessages&) = delete;
    ShownMessages& operator=(const ShownMessages&) = delete;

    // Messages so far, each followed by '\n'.
    std::string text() const;

private:
    MessageHandler m_previous;
};

// A cursor loaded from XML text; fails the test when the text does not load.
CXmlCursor loaded(const std::string& xml);

// path of a file in this folder's fixtures
std::string fixture(const std::string& name);

}  // namespace zevxmlul::test
