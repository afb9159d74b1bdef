// Whether a file follows its format's schema, told by one walk of the view
// instead of the schema validator: each function accepts exactly what its
// schema in schemas/ accepts, or less. A file it accepts has nothing for the
// validator to report, which spares most files that validation; a file it
// does not accept goes to the validator, which says what differs. The fuzz
// target holds the two to that promise on every input.

#include "check/follows_schema.h"

#include <initializer_list>
#include <string_view>

#include "check/format_rules.h"
#include "check/view_walks.h"

namespace zevxmlul::check {

namespace {

bool Plain(const cursor::ViewElement& element) {
    return !element.inNamespace && !element.otherNodes;
}

// Element-only content: whitespace between the children at most.
bool Container(const cursor::ViewElement& element) {
    return Plain(element) && !element.ownData && !element.ownCData;
}

// Text only (xs:string).
bool Leaf(const cursor::CheckView& view, int element) {
    return Plain(At(view, element)) && At(view, element).firstChild < 0;
}

bool AttributesWithin(const cursor::CheckView& view, int element,
                      std::initializer_list<std::string_view> allowed) {
    const auto [first, last] = view.Attributes(element);
    for (auto attribute = first; attribute != last; ++attribute) {
        bool known = false;
        for (const std::string_view name : allowed) known = known || attribute->first == name;
        if (!known) return false;
    }
    return true;
}

bool NoAttributes(const cursor::CheckView& view, int element) {
    return At(view, element).attributeCount == 0;
}

// The children of one element, taken one at a time.
class Children {
public:
    Children(const cursor::CheckView& view, int element)
        : m_view(view), m_next(At(view, element).firstChild) {}
    // Takes the next child when it is named name.
    bool Take(std::string_view name, int& child) {
        if (m_next < 0 || At(m_view, m_next).name != name) return false;
        child = m_next;
        m_next = At(m_view, m_next).nextSibling;
        return true;
    }
    bool Done() const { return m_next < 0; }

private:
    const cursor::CheckView& m_view;
    int m_next;
};

bool LeafNamed(const cursor::CheckView& view, Children& children, std::string_view name) {
    int child = -1;
    return children.Take(name, child) && Leaf(view, child) && NoAttributes(view, child);
}

// A container without attributes whose children are all named child and
// each pass check.
template <class Check>
bool ListOf(const cursor::CheckView& view, int list, std::string_view child, Check&& check) {
    if (!Container(At(view, list)) || !NoAttributes(view, list)) return false;
    Children children(view, list);
    int entry = -1;
    while (children.Take(child, entry))
        if (!check(entry)) return false;
    return children.Done();
}

bool Service(const cursor::CheckView& view, int service) {
    if (!Container(At(view, service)) || !NoAttributes(view, service)) return false;
    Children children(view, service);
    if (!LeafNamed(view, children, "SERVICEID") || !LeafNamed(view, children, "ACTION"))
        return false;
    LeafNamed(view, children, "STATUS");
    return children.Done();
}

bool SubmenuEntry(const cursor::CheckView& view, int entry) {
    if (!Container(At(view, entry)) || !NoAttributes(view, entry)) return false;
    Children children(view, entry);
    return LeafNamed(view, children, "SETTINGSID") && LeafNamed(view, children, "ACTION") &&
           children.Done();
}

bool SettingsEntry(const cursor::CheckView& view, int entry) {
    if (!Container(At(view, entry)) || !NoAttributes(view, entry)) return false;
    Children children(view, entry);
    if (!LeafNamed(view, children, "SETTINGSID")) return false;
    int submenu = -1;
    if (children.Take("SUBMENU", submenu)) {
        if (!ListOf(view, submenu, "SETTINGS", [&](int e) { return SubmenuEntry(view, e); }))
            return false;
    } else if (!LeafNamed(view, children, "ACTION")) {
        return false;
    }
    return children.Done();
}

bool Device(const cursor::CheckView& view, int device) {
    if (!Container(At(view, device)) ||
        !AttributesWithin(view, device, {"deviceType", "deviceStatus"}))
        return false;
    Children children(view, device);
    if (!LeafNamed(view, children, "DEVICEID") || !LeafNamed(view, children, "NAME")) return false;
    for (;;) {
        int list = -1;
        if (children.Take("SETTINGSLIST", list)) {
            if (!ListOf(view, list, "SETTINGS", [&](int e) { return SettingsEntry(view, e); }))
                return false;
        } else if (children.Take("SERVICELIST", list)) {
            if (!ListOf(view, list, "SERVICE", [&](int e) { return Service(view, e); }))
                return false;
        } else if (children.Take("STATUS", list)) {
            if (!ListOf(view, list, "ACTION",
                        [&](int e) { return Leaf(view, e) && NoAttributes(view, e); }))
                return false;
        } else {
            return children.Done();
        }
    }
}

bool Devices(const cursor::CheckView& view, int devices) {
    return ListOf(view, devices, "DEVICE", [&](int device) { return Device(view, device); });
}

}  // namespace

bool DirectoryFollowsSchema(const cursor::CheckView& view) {
    const cursor::ViewElement& root = At(view, 0);
    if (root.name == "DEVICES") return Devices(view, 0);
    if (root.name != "VERSION" || !Container(root) || !AttributesWithin(view, 0, {"NUMBER"}))
        return false;
    Children children(view, 0);
    int devices = -1;
    if (children.Take("DEVICES", devices) && !Devices(view, devices)) return false;
    return children.Done();
}

bool PrintListFollowsSchema(const cursor::CheckView& view) {
    if (At(view, 0).name != "printlist" || !Container(At(view, 0)) || !NoAttributes(view, 0))
        return false;
    Children children(view, 0);
    int parameters = -1;
    int files = -1;
    if (!children.Take("parameters", parameters) || !children.Take("files", files) ||
        !children.Done())
        return false;
    const bool parametersFollow = ListOf(view, parameters, "parameter", [&](int parameter) {
        // Mixed content: text and flag elements.
        const cursor::ViewElement& described = At(view, parameter);
        if (!Plain(described) || !AttributesWithin(view, parameter, {"name"})) return false;
        Children flags(view, parameter);
        while (LeafNamed(view, flags, "flag")) {
        }
        return flags.Done();
    });
    return parametersFollow && ListOf(view, files, "file", [&](int file) {
               if (!Leaf(view, file) || !AttributesWithin(view, file, {"sequence", "type"}) ||
                   view.TextOf(file).empty())
                   return false;
               const auto [first, last] = view.Attributes(file);
               for (auto attribute = first; attribute != last; ++attribute)
                   if (attribute->first == "sequence" && !IsWholeSequenceNumber(attribute->second))
                       return false;
               return true;
           });
}

bool ProfilesFollowsSchema(const cursor::CheckView& view) {
    // Each profile and what it holds are left to the rules: the schema takes
    // any element there.
    return At(view, 0).name == "MASTER.DESTINATION.XML.FILE" && Container(At(view, 0)) &&
           NoAttributes(view, 0);
}

}  // namespace zevxmlul::check
