#pragma once

// The report of what no export reads: elements, attributes and text that
// every write carries along unchanged.

#include <string_view>
#include <vector>

#include "check/findings.h"
#include "cursor/check_view.h"

namespace zevxmlul::check {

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
