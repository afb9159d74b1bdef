// Walks over the check's view that the rules of every format share, and the
// report of what no export reads.

#include <string>

#include "check/findings.h"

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
    return "line " + std::string(1, kLineMark) + std::to_string(element) + kLineMark;
}

std::string Quoted(std::string_view identifier) {
    if (identifier.empty()) return "the empty identifier";
    return "\"" + std::string(identifier) + "\"";
}

namespace {

// xml:space is read by the loader itself; namespace declarations are not
// attributes of the view.
bool ReadByTheLoader(std::string_view name) { return name == "xml:space"; }

}  // namespace

std::vector<Role> CheckVocabulary(const cursor::CheckView& view, const Vocabulary& vocabulary,
                                  Findings& findings) {
    // In document order every parent comes before its children: an element
    // is looked into when its parent was and the format knows it there.
    const auto& elements = view.elements();
    std::vector<Role> roles(elements.size(), Role::Known);
    std::vector<char> lookedInto(elements.size(), 0);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const int element = static_cast<int>(i);
        const cursor::ViewElement& described = elements[i];
        if (described.parent >= 0) {
            const Role role = vocabulary.role(view, described.parent, element);
            roles[i] = role;
            if (!lookedInto[static_cast<std::size_t>(described.parent)] || role == Role::Handled)
                continue;
            if (role == Role::Unread) {
                findings.Add(CheckSeverity::Warning, "unread-element", element,
                             "no export reads <" + std::string(described.name) + "> inside <" +
                                 std::string(At(view, described.parent).name) +
                                 ">; every write carries it along unchanged",
                             {});
                continue;
            }
        }
        lookedInto[i] = 1;
        const auto [first, last] = view.Attributes(element);
        for (auto attribute = first; attribute != last; ++attribute) {
            if (ReadByTheLoader(attribute->first) ||
                vocabulary.knownAttribute(view, element, attribute->first))
                continue;
            findings.Add(CheckSeverity::Warning, "unread-attribute", element,
                         "no export reads the attribute " + std::string(attribute->first) +
                             " of <" + std::string(described.name) +
                             ">; every write carries it along unchanged",
                         {}, std::string(attribute->first));
        }
        if (described.ownData && !vocabulary.readsText(view, element))
            findings.Add(CheckSeverity::Warning, "unread-text", element,
                         "no export reads the text directly inside <" +
                             std::string(described.name) +
                             ">; every write carries it along unchanged",
                         {});
    }
    return roles;
}

bool InsideOutOfReach(const cursor::CheckView& view, const std::vector<Role>& roles, int element) {
    for (int up = At(view, element).parent; up > 0; up = At(view, up).parent)
        if (roles[static_cast<std::size_t>(up)] != Role::Known) return true;
    return false;
}

}  // namespace zevxmlul::check
