/*
 * Passes once over the view's elements, puts each to the format's Vocabulary callbacks and adds a
 * warning for what they do not claim. The lookedInto flags carry the decision from parent to
 * child, which works only because parents come first. InsideOutOfReach takes the roles returned
 * here and answers for a whole chain of ancestors.
 */
#include "check/vocabulary.h"

#include <string>

#include "check/view_walks.h"

namespace zevxmlul::check {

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
            // The role is stored before this test, so skipped subtrees have theirs too. With an
            // Unread a holding b holding c, only a is reported: b stops here because a was not
            // looked into, and c because b was not.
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
        // Only the root, which keeps the Known it was filled with, and Known children of a
        // looked-into parent get this far.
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
    // Starts at the parent, so the element's own role does not count, and stops before index 0,
    // the root. One step up is not enough: an element's parent may be Known inside an Unread
    // grandparent.
    for (int up = At(view, element).parent; up > 0; up = At(view, up).parent)
        if (roles[static_cast<std::size_t>(up)] != Role::Known) return true;
    return false;
}

}  // namespace zevxmlul::check
