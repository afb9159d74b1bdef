/*
 * Carries one export call from parsed words to printed outputs. Call turns parameter names into
 * positions through the export table and builds the records, parameter or file that the library
 * takes. Its Output keeps each result twice, as JSON and as plain lines, so either form can be
 * printed afterwards. asJson joins the values with the result and its message.
 */
#include "call.h"

#include <istream>

#include "errors.h"
#include "numbers.h"
#include "records.h"

namespace zevxmlul::tool {

namespace {

// Control characters cannot appear in an XML document, so no value that an
// export reads from one can be equal to this.
constexpr const char* kUntouched = "\x01\x02untouched\x02\x01";

std::string AsLines(const CStringList& values) {
    std::string lines;
    for (const CString& value : values) lines += value + '\n';
    return lines;
}

}  // namespace

WatchedString::WatchedString() : m_value(kUntouched) {}

bool WatchedString::touched() const { return m_value != kUntouched; }

CString WatchedString::value() const { return touched() ? m_value : CString(); }

// Null means the export left the string alone; an empty string that it wrote itself stays "".
Json WatchedString::asJson() const { return touched() ? Json(m_value) : Json(nullptr); }

void Output::add(const char* name, Json value, const std::string& lines) {
    m_export.indexOf(name);  // an output the table does not list is a fault of the tool
    m_values.emplace_back(name, std::move(value));
    m_lines += lines;
}

void Output::text(const char* name, const std::string& value) { add(name, value, value + '\n'); }

void Output::text(const char* name, const WatchedString& value) {
    add(name, value.asJson(), value.value() + '\n');
}

void Output::integer(const char* name, std::int64_t value) {
    add(name, value, std::to_string(value) + '\n');
}

void Output::list(const char* name, const CStringList& values) {
    add(name, Json(values), AsLines(values));
}

// For a, 1, b the lines are "a<TAB>1" and "b<TAB>", and the JSON pairs are [a, 1] and [b, ""].
void Output::pairs(const char* name, const CStringList& namesAndValues) {
    std::string lines;
    bool isName = true;
    for (const CString& entry : namesAndValues) {
        lines += entry + (isName ? '\t' : '\n');
        isName = !isName;
    }
    if (!isName) lines += '\n';  // a name without its value ends the last line
    add(name, Json(namesAndValues), lines);
    // The same as [name, value] pairs, as the Python package gives them; a
    // name without its value gets "".
    Json pairs = Json::array();
    // Advances by up to two entries a turn; the test for the end comes before the second read,
    // which an odd count would otherwise carry past the list.
    for (auto entry = namesAndValues.begin(); entry != namesAndValues.end();) {
        const CString& key = *entry++;
        const CString value = entry == namesAndValues.end() ? CString() : *entry++;
        pairs.push_back(Json::array({key, value}));
    }
    // Stored without add, so the name is not looked up in the table and the lines are not printed
    // twice.
    m_values.emplace_back("pairs", std::move(pairs));
}

void Output::records(const char* name, const CsbFileList& list) {
    add(name, RecordsAsJson(list), FormatRecords(list));
}

void Output::document(const char* name, const std::optional<std::string>& text) {
    if (!text) {
        add(name, nullptr, "");
        return;
    }
    // The line form gets a final newline if it lacks one, while the JSON value keeps the text
    // exactly.
    const bool endsLine = text->empty() || text->back() == '\n';
    add(name, *text, endsLine ? *text : *text + '\n');
}

Json Output::asJson(const Outcome& outcome) const {
    Json object = Json::object();
    object["result"] = outcome.result;
    const Meaning* meaning = m_export.meaningOf(outcome.key);
    object["message"] = meaning ? meaning->text : "a result this tool does not know";
    for (const auto& [name, value] : m_values) object[name] = value;
    return object;
}

// Holds the export, arguments and input by reference; all three must outlive the Call.
Call::Call(const Export& exported, const Arguments& arguments, std::istream& input,
           bool inputIsTerminal)
    : m_export(exported),
      m_arguments(arguments),
      m_input(input),
      m_inputIsTerminal(inputIsTerminal),
      m_output(exported) {}

const std::string& Call::text(const char* name) const { return text(m_export.indexOf(name)); }

std::int32_t Call::integer(const char* name) const { return IntegerArgument(text(name), name); }

// A given --from wins and standard input is then not read. A failed read raises StepFailed, which
// keeps it apart from a result of the export being called.
CsbFileList Call::records() const {
    CsbFileList list;
    if (m_arguments.fromGiven) {
        const int code = SB_getListOfFilesAndXMLCode(m_arguments.from, list);
        if (code != SB_RESULT_SUCCESS) {
            const Export* reader = FindExport("SB_getListOfFilesAndXMLCode");
            const Meaning* meaning = reader->meaningOf(std::to_string(code));
            throw StepFailed("--from " + m_arguments.from + ": " + reader->name + ": result " +
                             std::to_string(code) + ": " + (meaning ? meaning->text : "unknown"));
        }
        return list;
    }
    // Without this the tool would sit waiting for typed records with no hint of what it expects.
    if (m_inputIsTerminal)
        throw UsageError(std::string(m_export.name) +
                         " reads its records from standard input (sequence<TAB>type<TAB>fileName "
                         "lines) or from --from PRINTLIST.xml");
    return ParseRecords(m_input, "standard input");
}

CpmParameter Call::parameter() const {
    CpmParameter parameter;
    parameter.name = m_arguments.name;
    parameter.value = m_arguments.value;
    parameter.flags.assign(m_arguments.flags.begin(), m_arguments.flags.end());
    return parameter;
}

// Only for exports whose table entry has a parameter called "file"; sequence and type come from
// their own options.
CpmFile Call::file() const {
    CpmFile file;
    file.fileName = text("file");
    file.sequence = m_arguments.sequence;
    file.fileType = m_arguments.type;
    return file;
}

}  // namespace zevxmlul::tool
