#pragma once

// zevxmlul show: an XML file as an indented tree of every node below its
// root, read with the public cursor only.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export_table.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::tool {

struct TreeNode {
    XmlNodeKind kind = XmlNodeKind::Element;
    // Element: its qualified name; processing instruction: its target;
    // entity reference: the entity's name.
    std::string name;
    // Every attribute of an element, in document order.
    std::vector<std::pair<std::string, std::string>> attributes;
    // Those of the attributes that none of the formats defines.
    std::vector<std::string> unknownAttributes;
    // Element: its text when it holds text alone (then it has no children);
    // other nodes: their text or data.
    std::optional<std::string> text;
    std::vector<TreeNode> children;
};

// Attribute names the formats define: those of device directories
// (deviceType, deviceStatus), versioned directories (NUMBER) and print lists
// (name, sequence, type).
const std::vector<const char*>& knownAttributeNames();

// The tree of the file's root element; none when the file does not load.
std::optional<TreeNode> readTree(const std::string& path);

std::string renderTree(const TreeNode& root);
Json treeAsJson(const TreeNode& root);

}  // namespace zevxmlul::tool
