#pragma once

// Walks over the check's view that the rules of every format share, and how
// their messages name an element.

#include <cstddef>
#include <string>
#include <string_view>

#include "cursor/check_view.h"

namespace zevxmlul::check {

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

}  // namespace zevxmlul::check
