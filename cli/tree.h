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
const std::vector<const char*>& KnownAttributeNames();

// A whole file: its root element's tree, and the comments and processing
// instructions before and after the root.
struct FileTree {
    std::vector<TreeNode> before;
    TreeNode root;
    std::vector<TreeNode> after;
};

// None when the file does not load.
std::optional<FileTree> ReadTree(const std::string& path);

std::string RenderTree(const FileTree& file);
// The root's object, with "before" and "after" arrays when there are such
// nodes.
Json TreeAsJson(const FileTree& file);

}  // namespace zevxmlul::tool
