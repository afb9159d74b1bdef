// Walks over the check's view that the rules of every format share, and the
// report of what no export reads.

#include <string>

#include "check/findings.h"

namespace zevxmlul::check {

std::vector<int> ChildrenOf(const dom::CheckView& view, int element) {
    std::vector<int> children;
    for (int child = At(view, element).firstChild; child >= 0; child = At(view, child).nextSibling)
        children.push_back(child);
    return children;
}

int FirstChildNamed(const dom::CheckView& view, int element, std::string_view name) {
    for (int child = At(view, element).firstChild; child >= 0; child = At(view, child).nextSibling)
        if (At(view, child).name == name) return child;
    return -1;
}

int AnchorOf(const dom::CheckView& view, int element, std::string_view key) {
    const int named = FirstChildNamed(view, element, key);
    return named >= 0 ? named : At(view, element).firstChild;
}

int NextSiblingNamed(const dom::CheckView& view, int anchor, std::string_view name) {
    if (anchor < 0) return -1;
    for (int next = At(view, anchor).nextSibling; next >= 0; next = At(view, next).nextSibling)
        if (At(view, next).name == name) return next;
    return -1;
}

bool HasAttribute(const dom::ViewElement& element, std::string_view name) {
    for (const auto& attribute : element.attributes)
        if (attribute.first == name) return true;
    return false;
}

std::string LineOf(const dom::CheckView&, int element) {
    return "line " + std::string(1, kLineMark) + std::to_string(element) + kLineMark;
}

std::string Quoted(const std::string& identifier) {
    if (identifier.empty()) return "the empty identifier";
    return "\"" + identifier + "\"";
}

namespace {

bool IsWhitespace(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// xml:space is read by the loader itself; namespace declarations are not
// attributes of the view.
bool ReadByTheLoader(std::string_view name) { return name == "xml:space"; }

}  // namespace

void CheckVocabulary(const dom::CheckView& view, const Vocabulary& vocabulary, Findings& findings) {
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const int element = pending.back();
        pending.pop_back();
        const dom::ViewElement& described = At(view, element);
        for (const auto& attribute : described.attributes) {
            if (ReadByTheLoader(attribute.first) ||
                vocabulary.knownAttribute(view, element, attribute.first))
                continue;
            findings.Add(CheckSeverity::Warning, "unread-attribute", element,
                         "no export reads the attribute " + attribute.first + " of <" +
                             described.name + ">; every write carries it along unchanged",
                         {}, attribute.first);
        }
        if (!IsWhitespace(described.ownText) && !vocabulary.readsText(view, element))
            findings.Add(CheckSeverity::Warning, "unread-text", element,
                         "no export reads the text directly inside <" + described.name +
                             ">; every write carries it along unchanged",
                         {});
        const std::vector<int> children = ChildrenOf(view, element);
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            switch (vocabulary.role(view, element, *child)) {
            case Role::Known: pending.push_back(*child); break;
            case Role::Handled: break;
            case Role::Unread:
                findings.Add(CheckSeverity::Warning, "unread-element", *child,
                             "no export reads <" + At(view, *child).name + "> inside <" +
                                 described.name + ">; every write carries it along unchanged",
                             {});
                break;
            }
        }
    }
}

}  // namespace zevxmlul::check
