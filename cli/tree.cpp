#include "tree.h"

#include <algorithm>

#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::tool {

namespace {

// The cursor gives an element's text only together with its descendants'.
// What is left after the children's texts is the element's own: before the
// children when their texts end the whole, else somewhere among them.
void setOwnText(TreeNode& node) {
    std::string children;
    for (const TreeNode& child : node.children) children += child.allText;
    if (node.allText == children) return;
    const std::size_t ownLength = node.allText.size() - std::min(children.size(), node.allText.size());
    if (node.allText.compare(ownLength, std::string::npos, children) == 0) {
        node.text = node.allText.substr(0, ownLength);
    } else {
        node.text = node.allText;
        node.mixed = true;
    }
}

// Reads the element at the main position and, below it, its descendants; the
// main position is back on that element when it returns.
TreeNode readElement(CXmlCursor& cursor) {
    TreeNode node;
    node.name = cursor.ElementName();
    for (const char* attribute : knownAttributeNames()) {
        CString value = cursor.ElementAttribute(attribute);
        if (!value.empty()) node.attributes.emplace_back(attribute, std::move(value));
    }

    node.allText = cursor.ElementText();

    if (!cursor.SeekChildElement(nullptr)) {
        node.text = node.allText;
        return node;
    }
    cursor.DescendIntoChild();  // onto the child element just found
    do {
        node.children.push_back(readElement(cursor));
    } while (cursor.SeekElement(nullptr));
    cursor.AscendToParent();
    setOwnText(node);
    return node;
}

// Control characters as escapes, so that every node stays on one line.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

void render(const TreeNode& node, std::size_t depth, std::string& out) {
    out += std::string(depth * 2, ' ') + node.name;
    for (const auto& [name, value] : node.attributes) out += ' ' + name + "=\"" + oneLine(value) + '"';
    if (node.mixed)
        out += " (all text: " + oneLine(*node.text) + ")";
    else if (node.text && !node.text->empty())
        out += ": " + oneLine(*node.text);
    out += '\n';
    for (const TreeNode& child : node.children) render(child, depth + 1, out);
}

}  // namespace

const std::vector<const char*>& knownAttributeNames() {
    static const std::vector<const char*> names{"deviceType", "deviceStatus", "NUMBER",
                                                "name",       "sequence",     "type"};
    return names;
}

std::optional<TreeNode> readTree(const std::string& path) {
    CXmlCursor cursor;
    if (!cursor.ReadFromFile(path.c_str())) return std::nullopt;
    if (!cursor.SeekElement(nullptr)) return std::nullopt;
    return readElement(cursor);
}

std::string renderTree(const TreeNode& root) {
    std::string out;
    render(root, 0, out);
    return out;
}

Json treeAsJson(const TreeNode& node) {
    Json object{{"name", node.name}};
    if (!node.attributes.empty()) {
        Json attributes = Json::object();
        for (const auto& [name, value] : node.attributes) attributes[name] = value;
        object["attributes"] = attributes;
    }
    if (node.text) object[node.mixed ? "allText" : "text"] = *node.text;
    if (!node.children.empty()) {
        Json children = Json::array();
        for (const TreeNode& child : node.children) children.push_back(treeAsJson(child));
        object["children"] = children;
    }
    return object;
}

}  // namespace zevxmlul::tool
