// CheckFile: one read of the file through the library's loader, the format
// its root tells, the schema of that format and the rules of its family,
// each finding placed at its line and column.

#include "zevxmlul/check.h"

#include <algorithm>
#include <array>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "check/findings.h"
#include "check/follows_schema.h"
#include "check/format_rules.h"
#include "check/schemas.h"
#include "check/source_positions.h"
#include "check/view_walks.h"
#include "cursor/check_view.h"
#include "frame/code_page.h"
#include "frame/last_error.h"

namespace zevxmlul {

namespace check {

namespace {

constexpr std::array kDirectoryWriters{"DIR_createDevice",   "DIR_createDeviceWithStatus",
                                       "DIR_removeDevice",   "DIR_createService",
                                       "DIR_removeService",  "DIR_createStatus2",
                                       "DIR_createSettings", "DIR_createSettingsWithSubmenu2",
                                       "DIR_createSubmenu2"};
constexpr std::array kPrintListWriters{"PM_AddParameter", "PM_AddFiles"};
constexpr std::array kProfileWriters{"SJP_AddNewProfile", "SJP_ModifyXMLFile"};

CheckedFormat FormatOf(const std::string& root) {
    if (root == "DEVICES" || root == "VERSION") return CheckedFormat::Directory;
    if (root == "printlist") return CheckedFormat::PrintList;
    if (root == "MASTER.DESTINATION.XML.FILE") return CheckedFormat::Profiles;
    return CheckedFormat::Other;
}

// What a file that did not load means to the exports. Memory that ran out
// is none of these: it says nothing of the file, and the check raises.
Finding LoadFinding(const cursor::LoadFailure& failure) {
    Finding finding;
    finding.severity = CheckSeverity::Error;
    finding.line = failure.line;
    finding.column = failure.column;
    finding.message = "no export can load this file: " + failure.reason;
    switch (failure.cause) {
    case cursor::LoadFailure::Cause::Missing: finding.code = "missing-file"; break;
    case cursor::LoadFailure::Cause::Unreadable: finding.code = "unreadable-file"; break;
    case cursor::LoadFailure::Cause::Limit:
        finding.code = "limit-exceeded";
        finding.message =
            "every export refuses this file (kind limit-exceeded): it is well-formed, but " +
            failure.reason;
        break;
    default: finding.code = "not-well-formed"; break;
    }
    return finding;
}

bool IsUtf8Name(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name.empty() || name == "UTF-8" || name == "UTF8";
}

// Whether a finding of the rules already says what a schema error says:
// an attribute's error by a finding on that attribute; an element's by a
// finding on it, by one about a whole subtree that holds it, by one about
// a subtree below it (an unexpected child is reported on the element), or
// by one about a missing child of its parent (reported on the sibling that
// came instead).
bool AboutSubtree(const char* code) {
    const std::string_view c(code);
    return c == "unread-element" || c.rfind("unreachable-", 0) == 0 || c == "deep-submenu" ||
           c == "second-list" || c == "misplaced-flag" || c == "files-before-parameters";
}

// What the rules' findings say about each element, for Covered.
class Coverage {
public:
    Coverage(const cursor::CheckView& view, const std::vector<Finding>& findings)
        : m_view(view), m_marks(view.elements().size(), 0) {
        for (const Finding& finding : findings) {
            const int subject = finding.element;
            if (subject < 0) continue;
            if (!finding.attribute.empty()) {
                m_attributes.emplace(subject, finding.attribute);
                continue;
            }
            Mark(subject, kSelf);
            if (std::string_view(finding.code).rfind("missing-", 0) == 0)
                Mark(subject, kMissingChild);
            if (AboutSubtree(finding.code)) {
                Mark(subject, kSubtree);
                if (At(view, subject).parent >= 0) Mark(At(view, subject).parent, kChildSubtree);
            }
        }
    }

    bool Covered(int element, const std::string& attribute) const {
        if (!attribute.empty()) return m_attributes.count({element, attribute}) != 0;
        if (Has(element, kSelf | kChildSubtree)) return true;
        const int parent = At(m_view, element).parent;
        if (parent >= 0 && Has(parent, kMissingChild)) return true;
        for (int up = parent; up >= 0; up = At(m_view, up).parent)
            if (Has(up, kSubtree)) return true;
        return false;
    }

private:
    static constexpr unsigned char kSelf = 1;
    static constexpr unsigned char kMissingChild = 2;
    static constexpr unsigned char kSubtree = 4;
    static constexpr unsigned char kChildSubtree = 8;

    void Mark(int element, unsigned char mark) {
        m_marks[static_cast<std::size_t>(element)] |= mark;
    }
    bool Has(int element, unsigned char marks) const {
        return (m_marks[static_cast<std::size_t>(element)] & marks) != 0;
    }

    const cursor::CheckView& m_view;
    std::vector<unsigned char> m_marks;
    std::set<std::pair<int, std::string>> m_attributes;
};

void AddSchemaFindings(const cursor::CheckView& view, const Schema& schema, Findings& findings) {
    std::vector<cursor::SchemaFinding> errors = view.Validate(schema.text, schema.name);
    if (errors.empty()) return;
    const Coverage coverage(view, findings.Items());
    std::vector<Finding> fromSchema;
    for (cursor::SchemaFinding& error : errors) {
        if (error.element >= 0 && coverage.Covered(error.element, error.attribute)) continue;
        Finding finding;
        finding.severity = CheckSeverity::Warning;
        finding.code = "schema-mismatch";
        finding.element = error.element;
        finding.attribute = error.attribute;
        finding.line = error.line;
        finding.message = "the file differs from " + std::string(schema.name) +
                          ", the format as the exports write it: " + error.message;
        fromSchema.push_back(std::move(finding));
    }
    for (Finding& finding : fromSchema) findings.Add(std::move(finding));
}

void AddEncodingFinding(const cursor::CheckView& view, const Exports& writers, Findings& findings) {
    std::string encoding = view.encoding();
    if (encoding.empty() && view.HasUtf16Mark()) encoding = "UTF-16";
    if (IsUtf8Name(encoding)) return;
    Finding finding;
    finding.severity = CheckSeverity::Warning;
    finding.code = "non-utf8-encoding";
    finding.atEncoding = true;
    finding.message = "the file is in " + encoding +
                      ": the next export that writes it writes it in UTF-8, which other programs "
                      "reading it as " +
                      encoding + " will misread";
    finding.exports = writers;
    findings.Add(std::move(finding));
}

void AddIndentationFindings(const cursor::CheckView& view, const SourcePositions& positions,
                            bool tagsMatch, Findings& findings) {
    if (!tagsMatch) return;
    for (const std::size_t tag : positions.TextReadAsIndentation()) {
        const int element = static_cast<int>(tag);
        if (At(view, element).xmlSpacePreserve) continue;
        findings.Add(CheckSeverity::Warning, "text-read-as-indentation", element,
                     "the whitespace beside the child elements of <" +
                         std::string(At(view, element).name) +
                         "> was written as text, but it holds a line break and reads back as "
                         "indentation: every export drops it when it loads the file",
                     {});
    }
}

// Converts a message to the code page, with '?' for what it cannot hold.
std::string ToCodePage(const std::string& utf8) {
    std::string result;
    std::string_view rest(utf8);
    while (!rest.empty()) {
        frame::ConvertedText converted = frame::FromUtf8(rest);
        if (converted.ok()) {
            result += converted.view();
            break;
        }
        const std::size_t bad = converted.invalidAt();
        result += frame::FromUtf8(rest.substr(0, bad)).view();
        result += '?';
        std::size_t skip = 1;
        while (bad + skip < rest.size() &&
               (static_cast<unsigned char>(rest[bad + skip]) & 0xC0) == 0x80)
            ++skip;
        rest.remove_prefix(bad + skip);
    }
    return result;
}

Position ElementPosition(const cursor::CheckView& view, const SourcePositions& positions,
                         bool tagsMatch, int element) {
    if (tagsMatch) return positions.TagPosition(static_cast<std::size_t>(element));
    return {std::max(1, At(view, element).line), 1};
}

// The message with each element named by LineOf given its line.
std::string WithLines(const cursor::CheckView& view, const SourcePositions& positions,
                      bool tagsMatch, const std::string& message) {
    std::string result;
    std::size_t at = 0;
    for (std::size_t mark; (mark = message.find(kLineMark, at)) != std::string::npos;) {
        const std::size_t end = message.find(kLineMark, mark + 1);
        result.append(message, at, mark - at);
        const int element = std::stoi(message.substr(mark + 1, end - mark - 1));
        result += std::to_string(ElementPosition(view, positions, tagsMatch, element).line);
        at = end + 1;
    }
    result.append(message, at, std::string::npos);
    return result;
}

CheckFinding Place(const cursor::CheckView& view, const SourcePositions& positions, bool tagsMatch,
                   const std::string& path, const Finding& finding) {
    CheckFinding placed;
    placed.severity = finding.severity;
    placed.code = finding.code;
    placed.file = path;
    placed.message = ToCodePage(WithLines(view, positions, tagsMatch, finding.message));
    for (const char* name : finding.exports) placed.exports.emplace_back(name);
    Position at{finding.line > 0 ? finding.line : 1, finding.column > 0 ? finding.column : 1};
    if (finding.atEncoding) {
        at = positions.EncodingDeclaration();
    } else if (finding.element >= 0) {
        at = tagsMatch && !finding.attribute.empty()
                 ? positions.AttributePosition(static_cast<std::size_t>(finding.element),
                                               finding.attribute)
                 : ElementPosition(view, positions, tagsMatch, finding.element);
    }
    placed.line = at.line;
    placed.column = at.column;
    return placed;
}

// The report of a file that did not load: its one finding.
CheckReport LoadFailureReport(const cursor::CheckView& view, const std::string& file) {
    CheckReport report;
    const Finding finding = LoadFinding(view.failure());
    CheckFinding placed;
    placed.severity = finding.severity;
    placed.code = finding.code;
    placed.file = file;
    placed.line = std::max(1, finding.line);
    placed.column = std::max(1, finding.column);
    placed.message = ToCodePage(finding.message);
    report.findings.push_back(std::move(placed));
    return report;
}

// What the rules of a format name besides its own walk: the schema, the
// walk that tells a file follows it, and the exports that write the format.
struct FormatRules {
    const Schema* schema = nullptr;
    bool (*followsSchema)(const cursor::CheckView&) = nullptr;
    Exports writers;
};

// Walks the view with the rules of its format; no schema for a file of no
// known format.
FormatRules CheckFormat(const cursor::CheckView& view, CheckedFormat format, Findings& findings) {
    FormatRules rules;
    switch (format) {
    case CheckedFormat::Directory:
        CheckDirectory(view, findings);
        rules.schema = &DirectorySchema();
        rules.followsSchema = &DirectoryFollowsSchema;
        rules.writers = Names(kDirectoryWriters);
        break;
    case CheckedFormat::PrintList:
        CheckPrintList(view, findings);
        rules.schema = &PrintListSchema();
        rules.followsSchema = &PrintListFollowsSchema;
        rules.writers = Names(kPrintListWriters);
        break;
    case CheckedFormat::Profiles:
        CheckProfiles(view, findings);
        rules.schema = &ProfilesSchema();
        rules.followsSchema = &ProfilesFollowsSchema;
        rules.writers = Names(kProfileWriters);
        break;
    default:
        findings.Add(CheckSeverity::Warning, "unknown-format", 0,
                     "the root <" + std::string(At(view, 0).name) +
                         "> is none of DEVICES, VERSION, printlist and "
                         "MASTER.DESTINATION.XML.FILE: this is no file of the exports",
                     {});
        break;
    }
    return rules;
}

CheckReport Check(const char* path) {
    CheckReport report;
    const std::string file = path != nullptr ? path : "";
    const cursor::CheckView view(file);
    if (view.failure().cause == cursor::LoadFailure::Cause::OutOfMemory)
        frame::RaiseOutOfMemory(file);
    if (!view.loaded()) return LoadFailureReport(view, file);
    report.format = FormatOf(std::string(At(view, 0).name));

    Findings findings;
    const FormatRules rules = CheckFormat(view, report.format, findings);
    const Schema* schema = rules.schema;
    if (schema != nullptr) {
        // A file the walk shows to follow the schema has nothing for the
        // validator to say.
        if (!rules.followsSchema(view)) AddSchemaFindings(view, *schema, findings);
        AddEncodingFinding(view, rules.writers, findings);
    }
    // The pass over the bytes is made only when something needs it: the
    // positions of findings, or an end tag right after a child's end (what
    // the saver writes for an element that held text), which an indented
    // file never has.
    const bool mayReadAsIndentation = schema != nullptr && view.BytesHold("></");
    if (findings.Items().empty() && !mayReadAsIndentation) return report;
    const SourcePositions positions(view.bytes(), view.encoding());
    const bool tagsMatch = positions.TagCount() == view.elements().size();
    if (schema != nullptr) AddIndentationFindings(view, positions, tagsMatch, findings);
    for (const Finding& finding : findings.Items())
        report.findings.push_back(Place(view, positions, tagsMatch, file, finding));
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const CheckFinding& a, const CheckFinding& b) {
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    return report;
}

}  // namespace

}  // namespace check

CheckReport CheckFile(const char* path) try {
    return check::Check(path);
} catch (const std::bad_alloc&) {
    frame::RaiseOutOfMemory(path != nullptr ? path : "");
} catch (const _com_error& error) {
    // Raised deeper down, where the file was not known.
    if (error.Error() == E_OUTOFMEMORY) frame::RaiseOutOfMemory(path != nullptr ? path : "");
    throw;
}

const char* CheckedFormatName(CheckedFormat format) noexcept {
    switch (format) {
    case CheckedFormat::NotLoaded: return "not-loaded";
    case CheckedFormat::Directory: return "directory";
    case CheckedFormat::PrintList: return "print-list";
    case CheckedFormat::Profiles: return "profiles";
    default: return "other";
    }
}

const char* CheckSeverityName(CheckSeverity severity) noexcept {
    return severity == CheckSeverity::Error ? "error" : "warning";
}

}  // namespace zevxmlul
