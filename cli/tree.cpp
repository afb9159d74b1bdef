/*
 * Loads an XML file into a tree of plain nodes and prints that tree as indented text or as JSON.
 * ReadTree opens the file and puts one cursor on the root, and ReadElement recurses with that same
 * cursor, so each call must leave the main position where it found it. Names, attributes and texts
 * are copied into the nodes. RenderTree and TreeAsJson therefore work from the finished tree alone
 * and never go back to the cursor.
 */
#include "tree.h"

#include <algorithm>
#include <cstring>

namespace zevxmlul::tool {

namespace {

// Compares contents exactly, case included: NUMBER is known, number is not.
bool IsKnownAttribute(const std::string& name) {
    const std::vector<const char*>& known = KnownAttributeNames();
    return std::any_of(known.begin(), known.end(), [&name](const char* k) { return name == k; });
}

// CDATA counts as text, so an element holding both kinds is still one that holds text alone.
bool IsText(const XmlChildNode& node) {
    return node.kind == XmlNodeKind::Text || node.kind == XmlNodeKind::CData;
}

TreeNode LeafOf(const XmlChildNode& node) {
    TreeNode leaf;
    leaf.kind = node.kind;
    leaf.name = node.name;
    // For these two kinds the text stays unset rather than empty, which keeps the "text" key out
    // of their JSON.
    if (node.kind != XmlNodeKind::EntityReference && node.kind != XmlNodeKind::Other)
        leaf.text = node.value;
    return leaf;
}

// Reads the element at the main position and, below it, every node it
// holds; the main position is back on that element when it returns.
TreeNode ReadElement(CXmlCursor& cursor) {
    TreeNode node;
    node.name = cursor.ElementName();
    for (const CString& attribute : cursor.ElementAttributeNames()) {
        node.attributes.emplace_back(attribute, cursor.ElementAttribute(attribute.c_str()));
        if (!IsKnownAttribute(attribute)) node.unknownAttributes.push_back(attribute);
    }

    const std::vector<XmlChildNode> inside = cursor.ElementChildNodes();
    // Also true for an element with nothing inside, which so gets an empty text, not an unset one.
    // The pieces are joined: x followed by a CDATA section y gives the single text "xy".
    if (std::all_of(inside.begin(), inside.end(), IsText)) {
        std::string text;
        for (const XmlChildNode& piece : inside) text += piece.value;
        node.text = text;
        return node;
    }

    // Tracks whether the main position has moved down. For an element a holding text, b and c, the
    // text becomes a leaf, the cursor descends to b, steps sideways to c, and finally ascends to
    // a.
    bool descended = false;
    for (const XmlChildNode& child : inside) {
        if (child.kind != XmlNodeKind::Element) {
            node.children.push_back(LeafOf(child));
            continue;
        }
        // Child elements come in the same order as the cursor steps through them.
        if (descended) {
            cursor.SeekElement(nullptr);
        } else {
            cursor.SeekChildElement(nullptr);
            cursor.DescendIntoChild();
            descended = true;
        }
        // The next sideways step starts from the main position, so it finds the right sibling only
        // because this call returns with the cursor on the same child.
        node.children.push_back(ReadElement(cursor));
    }
    // With only comments or other leaves inside, the cursor never went down, and ascending would
    // leave it one level too high for the caller.
    if (descended) cursor.AscendToParent();
    return node;
}

// Control characters as escapes, so that every node stays on one line.
std::string OneLine(const std::string& text) {
    std::string out;
    // Going byte by byte does not harm UTF-8, as no byte of a multi-byte character equals one of
    // these three.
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

std::string LeafLine(const TreeNode& node) {
    const std::string text = node.text ? OneLine(*node.text) : std::string();
    switch (node.kind) {
    // Quoted, since text beside elements often begins or ends with spaces.
    case XmlNodeKind::Text: return "#text \"" + text + '"';
    case XmlNodeKind::CData: return "#cdata \"" + text + '"';
    case XmlNodeKind::Comment: return "#comment: " + text;
    case XmlNodeKind::ProcessingInstruction:
        return "#pi " + node.name + (text.empty() ? "" : ": " + text);
    case XmlNodeKind::EntityReference: return "&" + node.name + ";";
    default: return "#other " + node.name;
    }
}

// An attribute no format defines is marked right after its value, as in: a x="1" (not in the
// format): text. An empty text adds no colon.
std::string ElementLine(const TreeNode& node) {
    std::string line = node.name;
    for (const auto& [name, value] : node.attributes) {
        line += ' ' + name + "=\"" + OneLine(value) + '"';
        if (std::find(node.unknownAttributes.begin(), node.unknownAttributes.end(), name) !=
            node.unknownAttributes.end())
            line += " (not in the format)";
    }
    if (node.text && !node.text->empty()) line += ": " + OneLine(*node.text);
    return line;
}

// Parent before children, two spaces a level: a grandchild of the root starts after four spaces.
void Render(const TreeNode& node, std::size_t depth, std::string& out) {
    out += std::string(depth * 2, ' ') +
           (node.kind == XmlNodeKind::Element ? ElementLine(node) : LeafLine(node)) + '\n';
    for (const TreeNode& child : node.children) Render(child, depth + 1, out);
}

// Declared ahead because TreeAsJson uses it before the definition further down; both unnamed
// blocks are the same namespace within this source file.
Json NodeAsJson(const TreeNode& node);

const char* JsonNodeName(XmlNodeKind kind) {
    switch (kind) {
    case XmlNodeKind::Text: return "#text";
    case XmlNodeKind::CData: return "#cdata";
    case XmlNodeKind::Comment: return "#comment";
    case XmlNodeKind::ProcessingInstruction: return "#pi";
    case XmlNodeKind::EntityReference: return "#entity";
    default: return "#other";
    }
}

}  // namespace

const std::vector<const char*>& KnownAttributeNames() {
    static const std::vector<const char*> names{"deviceType", "deviceStatus", "NUMBER",
                                                "name",       "sequence",     "type"};
    return names;
}

// A file that loads but has no element to seek also gives none.
std::optional<FileTree> ReadTree(const std::string& path) {
    CXmlCursor cursor;
    if (!cursor.ReadFromFile(path.c_str())) return std::nullopt;
    if (!cursor.SeekElement(nullptr)) return std::nullopt;
    FileTree file;
    file.root = ReadElement(cursor);
    // From the document position the child nodes are the top-level ones. If the cursor cannot get
    // there, the root's tree is returned without its surroundings.
    if (!cursor.AscendToParent()) return file;  // now at the document
    bool afterRoot = false;
    for (const XmlChildNode& node : cursor.ElementChildNodes()) {
        if (node.kind == XmlNodeKind::Element) afterRoot = true;
        if (node.kind != XmlNodeKind::Comment && node.kind != XmlNodeKind::ProcessingInstruction)
            continue;
        (afterRoot ? file.after : file.before).push_back(LeafOf(node));
    }
    return file;
}

std::string RenderTree(const FileTree& file) {
    std::string out;
    for (const TreeNode& node : file.before) Render(node, 0, out);
    Render(file.root, 0, out);
    for (const TreeNode& node : file.after) Render(node, 0, out);
    return out;
}

Json TreeAsJson(const FileTree& file) {
    Json object = NodeAsJson(file.root);
    // Pairs each key with a pointer, so the loop does not copy the node lists.
    for (const auto& [key, nodes] :
         {std::pair{"before", &file.before}, std::pair{"after", &file.after}}) {
        if (nodes->empty()) continue;
        Json list = Json::array();
        for (const TreeNode& node : *nodes) list.push_back(NodeAsJson(node));
        object[key] = list;
    }
    return object;
}

namespace {

// Only leaves carry a "node" key, which is how a reader of the JSON tells them from elements.
// Empty parts are left out, so a missing "children" means there are none.
Json NodeAsJson(const TreeNode& node) {
    if (node.kind != XmlNodeKind::Element) {
        Json leaf{{"node", JsonNodeName(node.kind)}};
        if (!node.name.empty()) leaf["name"] = node.name;
        if (node.text) leaf["text"] = *node.text;
        return leaf;
    }
    Json object{{"name", node.name}};
    if (!node.attributes.empty()) {
        Json attributes = Json::object();
        for (const auto& [name, value] : node.attributes) attributes[name] = value;
        object["attributes"] = attributes;
    }
    if (!node.unknownAttributes.empty()) object["unknownAttributes"] = node.unknownAttributes;
    if (node.text) object["text"] = *node.text;
    if (!node.children.empty()) {
        Json children = Json::array();
        for (const TreeNode& child : node.children) children.push_back(NodeAsJson(child));
        object["children"] = children;
    }
    return object;
}

}  // namespace

}  // namespace zevxmlul::tool
