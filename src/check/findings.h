#pragma once

// The findings the rules of the check add, before the check places them in
// the file and reports them.

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "zevxmlul/check.h"

namespace zevxmlul::check {

// One finding as a rule makes it: about an element of the view (or an
// attribute of it), or about the file as a whole.
struct Finding {
    CheckSeverity severity = CheckSeverity::Warning;
    const char* code = "";
    int element = -1;         // -1: the file as a whole
    std::string attribute;    // the attribute it is about, "" for the element
    bool atEncoding = false;  // about the encoding of the XML declaration
    int line = 0;             // for a finding about no element: its line, when known
    int column = 0;
    std::string message;  // UTF-8
    std::vector<const char*> exports;
};

using Exports = std::vector<const char*>;

// The names of a constant list of exports, for a finding.
template <std::size_t Count>
Exports Names(const std::array<const char*, Count>& names) {
    return Exports(names.begin(), names.end());
}

class Findings {
public:
    void Add(CheckSeverity severity, const char* code, int element, std::string message,
             Exports exports, std::string attribute = std::string()) {
        Finding finding;
        finding.severity = severity;
        finding.code = code;
        finding.element = element;
        finding.attribute = std::move(attribute);
        finding.message = std::move(message);
        finding.exports = std::move(exports);
        m_items.push_back(std::move(finding));
    }
    void Add(Finding finding) { m_items.push_back(std::move(finding)); }
    std::vector<Finding>& Items() { return m_items; }

private:
    std::vector<Finding> m_items;
};

}  // namespace zevxmlul::check
