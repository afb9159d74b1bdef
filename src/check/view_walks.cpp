/*
 * Looks up child elements, siblings and attributes by name along the view's links, with -1
 * standing for no element, and builds the pieces of text with which messages name elements and
 * identifiers.
 */
#include "check/view_walks.h"

#include <string>

namespace zevxmlul::check {

int FirstChildNamed(const cursor::CheckView& view, int element, std::string_view name) {
    for (int child = At(view, element).firstChild; child >= 0; child = At(view, child).nextSibling)
        if (At(view, child).name == name) return child;
    return -1;
}

int AnchorOf(const cursor::CheckView& view, int element, std::string_view key) {
    const int named = FirstChildNamed(view, element, key);
    return named >= 0 ? named : At(view, element).firstChild;
}

int NextSiblingNamed(const cursor::CheckView& view, int anchor, std::string_view name) {
    // AnchorOf gives -1 for an element without children; this test lets its result be passed
    // straight in, since At does not check the index.
    if (anchor < 0) return -1;
    for (int next = At(view, anchor).nextSibling; next >= 0; next = At(view, next).nextSibling)
        if (At(view, next).name == name) return next;
    return -1;
}

bool HasAttribute(const cursor::CheckView& view, int element, std::string_view name) {
    const auto [first, last] = view.Attributes(element);
    for (auto attribute = first; attribute != last; ++attribute)
        if (attribute->first == name) return true;
    return false;
}

std::string LineOf(const cursor::CheckView&, int element) {
    // The mark has to become a string first: adding the bare char to the literal would advance a
    // pointer by one and give "ine ".
    return "line " + std::string(1, kLineMark) + std::to_string(element) + kLineMark;
}

std::string Quoted(std::string_view identifier) {
    if (identifier.empty()) return "the empty identifier";
    return "\"" + std::string(identifier) + "\"";
}

}  // namespace zevxmlul::check
