// The rules of print lists: where PM_AddParameter, PM_AddFiles and
// PM_GetFileList find their lists, and file entries as the SB_ readers turn
// them into records.

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "check/findings.h"
#include "check/first_by_identifier.h"
#include "check/format_rules.h"
#include "check/view_walks.h"
#include "check/vocabulary.h"
#include "csblist/sequence_number.h"

namespace zevxmlul::check {

namespace {

// Reports what in a loaded print list the exports would miss or misread. CheckPrintList finds the
// first <parameters> and the first <files> under the root, reports lists that are missing, out of
// order or repeated, and hands the first <files> to CheckFileEntries. CheckVocabulary then walks
// the view with the three PrintList callbacks, and the roles it returns feed CheckFlags, so it has
// to run first. Elements are passed around as indexes into the view: 0 is the root, and a negative
// index means there is no such element.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr std::array kParameterWriters{"PM_AddParameter", "PM_AddFiles"};
constexpr std::array kFileCalls{"PM_AddFiles", "PM_GetFileList", "SB_getListOfFilesAndXMLCode",
                                "SB_getSortedCsbList"};
constexpr std::array kSequenceReaders{"SB_getListOfFilesAndXMLCode", "SB_getSortedCsbList",
                                      "SB_getFilegivenSeq", "SB_sortListBySequenceNum"};
constexpr std::array kNameReaders{"PM_GetFileList", "SB_getListOfFilesAndXMLCode",
                                  "SB_getSortedCsbList", "SB_getFilegivenSeq"};

// An absent attribute gives nullopt and an empty one an empty string. CheckFileEntries needs the
// difference: it passes over an entry without a sequence but reports sequence="" as not a number.
std::optional<std::string> AttributeOf(const cursor::CheckView& view, int element,
                                       std::string_view name) {
    const auto [first, last] = view.Attributes(element);
    for (auto attribute = first; attribute != last; ++attribute)
        if (attribute->first == name) return std::string(attribute->second);
    return std::nullopt;
}

void CheckFileEntries(const cursor::CheckView& view, int files, Findings& findings) {
    // Keyed by the parsed number rather than the attribute's text, so two spellings that parse
    // alike count as duplicates.
    FirstByIdentifier<std::int32_t> firstWithSequence;
    for (const int file : ChildrenOf(view, files)) {
        const cursor::ViewElement& entry = At(view, file);
        if (entry.name != "file") continue;
        if (view.TextOf(file).empty())
            findings.Add(CheckSeverity::Error, "file-without-text", file,
                         "this file entry has no name: PM_GetFileList lists an empty name and "
                         "SB_getFilegivenSeq answers -7 (no file name) for its sequence number",
                         Names(kNameReaders));
        const std::optional<std::string> sequence = AttributeOf(view, file, "sequence");
        if (!sequence) continue;
        // Parsed before the check for a whole number because the message quotes the value the
        // readers end up with.
        const std::int32_t number = csblist::ParseSequenceNumber(*sequence);
        if (!IsWholeSequenceNumber(*sequence))
            findings.Add(CheckSeverity::Error, "sequence-not-number", file,
                         "the sequence \"" + *sequence +
                             "\" is not a number: the SB_ readers read it as " +
                             std::to_string(number),
                         Names(kSequenceReaders), "sequence");
        // A malformed sequence claims its parsed number too, so one entry can be reported both as
        // not a number and as a duplicate.
        const int earlier = firstWithSequence.Claim(number, file);
        if (earlier >= 0)
            findings.Add(CheckSeverity::Error, "duplicate-sequence", file,
                         "a second file entry with the sequence number " + std::to_string(number) +
                             ": SB_getFilegivenSeq finds only the file on " +
                             LineOf(view, earlier) +
                             ", and SB_sortListBySequenceNum may put the two in either order",
                         Names(kSequenceReaders), "sequence");
    }
}

// --- What the family reads, where -------------------------------------------

Role PrintListRole(const cursor::CheckView& view, int parent, int child) {
    const std::string_view p = At(view, parent).name;
    const std::string_view c = At(view, child).name;
    if (c == "flag" || c == "flags")
        return p == "parameter" && c == "flag" && At(view, child).firstChild < 0 ? Role::Known
                                                                                 : Role::Handled;
    if (parent == 0) return c == "parameters" || c == "files" ? Role::Known : Role::Unread;
    if (p == "parameters") return c == "parameter" ? Role::Known : Role::Unread;
    if (p == "files") return c == "file" ? Role::Known : Role::Unread;
    return Role::Unread;
}

bool PrintListAttribute(const cursor::CheckView& view, int element, std::string_view name) {
    const std::string_view e = At(view, element).name;
    if (e == "parameter") return name == "name" || name == "flag" || name == "flags";
    if (e == "file") return name == "sequence" || name == "type";
    return false;
}

bool PrintListText(const cursor::CheckView& view, int element) {
    const std::string_view e = At(view, element).name;
    return e == "parameter" || e == "flag" || e == "file";
}

// Expects the roles that CheckVocabulary returned for this same view: roles[i] belongs to
// elements[i].
void CheckFlags(const cursor::CheckView& view, const std::vector<Role>& roles, Findings& findings) {
    const auto& elements = view.elements();
    // Starts at 1 to leave out the root, so that the parent looked up for the message below
    // exists.
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const int element = static_cast<int>(i);
        const cursor::ViewElement& described = elements[i];
        if (described.name == "parameter")
            for (const char* name : {"flag", "flags"})
                if (HasAttribute(view, element, name))
                    findings.Add(CheckSeverity::Warning, "misplaced-flag", element,
                                 std::string("a flag is a <flag> element inside <parameter>: no "
                                             "reader takes the attribute ") +
                                     name,
                                 {}, name);
        if (roles[i] != Role::Handled || InsideOutOfReach(view, roles, element)) continue;
        findings.Add(CheckSeverity::Warning, "misplaced-flag", element,
                     described.name == "flags"
                         ? std::string("a flag is a <flag> element directly inside <parameter>: "
                                       "no reader takes <flags>")
                     : At(view, described.parent).name != "parameter"
                         ? "no reader takes a <flag> outside <parameter>; this one is inside <" +
                               std::string(At(view, described.parent).name) + ">"
                         : std::string("a flag is text only: no reader takes a <flag> holding "
                                       "elements"),
                     {});
    }
}

}  // namespace

// Whether the readers take the whole text as the number: white space, a
// sign, digits and nothing after them, within 32 bits.
bool IsWholeSequenceNumber(std::string_view text) {
    // Moves one index through white space, sign and digits in turn; each part but the digits may
    // be missing.
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digits = i;
    // The negative side reaches one further: "-2147483648" has the magnitude 2147483648 and
    // passes, while "+2147483648" exceeds 2147483647 and fails. The minimum is widened to 64 bits
    // before it is negated, since its negation does not fit in 32.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    // Once the magnitude passes the limit it stops growing, so a digit string of any length cannot
    // overflow 64 bits. The index still moves on, to find what follows the digits.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (magnitude <= limit) magnitude = magnitude * 10 + (text[i] - '0');
    // At least one digit is required, so "" and "+" fail. With "12 " the index stops at 2 while
    // the size is 3, so trailing white space fails as well.
    return i > digits && i == text.size() && magnitude <= limit;
}

void CheckPrintList(const cursor::CheckView& view, Findings& findings) {
    const int parameters = FirstChildNamed(view, 0, "parameters");
    const int files = FirstChildNamed(view, 0, "files");
    if (parameters < 0)
        findings.Add(CheckSeverity::Error, "missing-parameters", 0,
                     "this print list has no <parameters>: PM_AddParameter and PM_AddFiles "
                     "return false and leave the file as it is",
                     Names(kParameterWriters));
    if (files < 0) {
        findings.Add(CheckSeverity::Error, "missing-files", 0,
                     "this print list has no <files>: PM_AddFiles and PM_GetFileList return "
                     "false and the SB_ readers read no records",
                     Names(kFileCalls));
    } else if (parameters >= 0 && NextSiblingNamed(view, parameters, "files") < 0) {
        // Reached when there is a <files> but none among the siblings after the first
        // <parameters>. Without <parameters> this is not reported, as missing-parameters already
        // covers PM_AddFiles.
        findings.Add(CheckSeverity::Error, "files-before-parameters", files,
                     "PM_AddFiles looks for <files> only after <parameters> (" +
                         LineOf(view, parameters) + ") and returns false",
                     {"PM_AddFiles"});
    }
    for (const int child : ChildrenOf(view, 0)) {
        const std::string name(At(view, child).name);
        // The value -2 marks a child that is neither list. For either list name the index is not
        // negative, because this child itself proves that a first one exists.
        const int first = name == "parameters" ? parameters : name == "files" ? files : -2;
        if (first == -2 || child == first) continue;
        findings.Add(CheckSeverity::Error, "second-list", child,
                     "the exports use only the first <" + name + "> (" + LineOf(view, first) +
                         "): what this one holds is never read or added to",
                     name == "files" ? Names(kFileCalls) : Names(kParameterWriters));
    }
    // Only the entries of the first <files> are checked; a later list is reported as a whole
    // above.
    if (files >= 0) CheckFileEntries(view, files, findings);
    const std::vector<Role> roles =
        CheckVocabulary(view, {&PrintListRole, &PrintListAttribute, &PrintListText}, findings);
    CheckFlags(view, roles, findings);
}

}  // namespace zevxmlul::check
