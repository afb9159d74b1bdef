#pragma once

// What the rules of the check share: the findings they add, the view they
// read, and small walks over its elements.

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cursor/check_view.h"
#include "zevxmlul/check.h"

namespace zevxmlul::check {

// One finding as a rule makes it: about an element of the view (or an
// attribute of it), or about the file as a whole.
struct Finding {
    CheckSeverity severity = CheckSeverity::Warning;
    const char* code = "";
    int element = -1;         // -1: the file as a whole
    std::string attribute;    // the attribute it is about, "" for the element
    bool atEncoding = false;  // about the encoding of the XML declaration
    int line = 0;             // for a finding about no element: its line, when known
    int column = 0;
    std::string message;  // UTF-8
    std::vector<const char*> exports;
};

using Exports = std::vector<const char*>;

// The names of a constant list of exports, for a finding.
template <std::size_t Count>
Exports Names(const std::array<const char*, Count>& names) {
    return Exports(names.begin(), names.end());
}

class Findings {
public:
    void Add(CheckSeverity severity, const char* code, int element, std::string message,
             Exports exports, std::string attribute = std::string()) {
        Finding finding;
        finding.severity = severity;
        finding.code = code;
        finding.element = element;
        finding.attribute = std::move(attribute);
        finding.message = std::move(message);
        finding.exports = std::move(exports);
        m_items.push_back(std::move(finding));
    }
    void Add(Finding finding) { m_items.push_back(std::move(finding)); }
    std::vector<Finding>& Items() { return m_items; }

private:
    std::vector<Finding> m_items;
};

// The rules of one format, over the view of a loaded file whose root tells
// that format. Each adds what it finds.
void CheckDirectory(const cursor::CheckView& view, Findings& findings);
void CheckPrintList(const cursor::CheckView& view, Findings& findings);
void CheckProfiles(const cursor::CheckView& view, Findings& findings);

// Tells, of each entry in turn, which earlier entry has its identifier: the
// one the lookups find. Most lists are short and searched as they stand;
// a long one gets a hash table. Its nodes are small blocks like the tree's:
// an open table's few large arrays, freed at the top of the heap, had glibc
// hand that memory back after every check and fault it in again for the
// next (a run of checks of a 1 MB file took twice as long).
template <class Key>
class FirstByIdentifier {
public:
    // The earlier entry with identifier, or -1 when there is none (entry is
    // then the one the lookups find).
    int Claim(const Key& identifier, int entry) {
        if (m_index.empty()) {
            for (const auto& seen : m_entries)
                if (seen.first == identifier) return seen.second;
            m_entries.emplace_back(identifier, entry);
            if (m_entries.size() == kListed)
                for (const auto& seen : m_entries) m_index.emplace(seen.first, seen.second);
            return -1;
        }
        const auto inserted = m_index.emplace(identifier, entry);
        return inserted.second ? -1 : inserted.first->second;
    }

private:
    static constexpr std::size_t kListed = 16;
    std::vector<std::pair<Key, int>> m_entries;
    std::unordered_map<Key, int> m_index;
};

// Whether the file follows its format's schema, told by one walk of the
// view: true only where the schema validator would report nothing (a file
// it cannot vouch for goes to the validator).
bool DirectoryFollowsSchema(const cursor::CheckView& view);
bool PrintListFollowsSchema(const cursor::CheckView& view);
bool ProfilesFollowsSchema(const cursor::CheckView& view);

// Whether the SB_ readers take the whole of a sequence attribute as its
// number: white space, a sign, digits, nothing after them, within 32 bits.
bool IsWholeSequenceNumber(std::string_view text);

// --- Walks over the view ---------------------------------------------------

inline const cursor::ViewElement& At(const cursor::CheckView& view, int element) {
    return view.elements()[static_cast<std::size_t>(element)];
}

// The child elements of element, in document order, for a range for.
class ChildElements {
public:
    class Iterator {
    public:
        Iterator(const cursor::CheckView& view, int element) : m_view(&view), m_element(element) {}
        int operator*() const { return m_element; }
        Iterator& operator++() {
            m_element = m_view->elements()[static_cast<std::size_t>(m_element)].nextSibling;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_element != other.m_element; }

    private:
        const cursor::CheckView* m_view;
        int m_element;
    };
    ChildElements(const cursor::CheckView& view, int element) : m_view(view), m_element(element) {}
    Iterator begin() const {
        return {m_view, m_view.elements()[static_cast<std::size_t>(m_element)].firstChild};
    }
    Iterator end() const { return {m_view, -1}; }

private:
    const cursor::CheckView& m_view;
    int m_element;
};
inline ChildElements ChildrenOf(const cursor::CheckView& view, int element) {
    return {view, element};
}
// The first child element named name, or -1.
int FirstChildNamed(const cursor::CheckView& view, int element, std::string_view name);
// The element a walk from element stands on after DescendIntoChild from a
// child position on its first child named key (its first child element
// when it has none): -1 when it has no child element.
int AnchorOf(const cursor::CheckView& view, int element, std::string_view key);
// The first sibling after anchor named name (SeekElement), or -1.
int NextSiblingNamed(const cursor::CheckView& view, int anchor, std::string_view name);
// Whether an attribute of element has the name.
bool HasAttribute(const cursor::CheckView& view, int element, std::string_view name);
// "line N", the element's line as the messages name it. The number is
// filled in once the positions are known: the text holds the element's
// index between two kLineMark characters until then.
constexpr char kLineMark = '\x01';
std::string LineOf(const cursor::CheckView& view, int element);
// The text quoted for a message: "\"D1\"", or "the empty identifier".
std::string Quoted(std::string_view identifier);

// Reports elements, attributes and text that no export reads. role tells,
// for a child element, whether the format knows it there (Known), reads
// nothing of it (Unread), or has a rule of its own for it (Handled: its
// subtree is left to that rule). knownAttribute and readsText say the same
// of an element's attributes and of its own text.
enum class Role { Known, Unread, Handled };
struct Vocabulary {
    Role (*role)(const cursor::CheckView& view, int parent, int child);
    bool (*knownAttribute)(const cursor::CheckView& view, int element, std::string_view name);
    bool (*readsText)(const cursor::CheckView& view, int element);
};
// Returns the role of every element in its parent (Known for the root).
std::vector<Role> CheckVocabulary(const cursor::CheckView& view, const Vocabulary& vocabulary,
                                  Findings& findings);
// Whether an ancestor of element (below the root) is not Known.
bool InsideOutOfReach(const cursor::CheckView& view, const std::vector<Role>& roles, int element);

}  // namespace zevxmlul::check
