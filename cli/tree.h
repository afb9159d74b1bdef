#pragma once

// zevxmlul show: an XML file as an indented tree, read with the public
// cursor only.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export_table.h"

namespace zevxmlul::tool {

struct TreeNode {
    std::string name;
    // The cursor reads attributes by name only, so the tree holds those of
    // the known attribute names that have a value.
    std::vector<std::pair<std::string, std::string>> attributes;
    // The element's own text: all of it for an element without child
    // elements, the text before the first child element for one with them.
    std::optional<std::string> text;
    // Set when the element's own text stands between or after its child
    // elements, which the cursor cannot tell apart; `text` is then the
    // element's whole text, its descendants' included.
    bool mixed = false;
    // ElementText: the element's text and all its descendants' joined.
    std::string allText;
    std::vector<TreeNode> children;
};

// Attribute names the tool looks for: those of device directories
// (deviceType, deviceStatus), versioned directories (NUMBER) and print lists
// (name, sequence, type).
const std::vector<const char*>& knownAttributeNames();

// The tree of the file's root element; none when the file does not load.
std::optional<TreeNode> readTree(const std::string& path);

std::string renderTree(const TreeNode& root);
Json treeAsJson(const TreeNode& root);

}  // namespace zevxmlul::tool
