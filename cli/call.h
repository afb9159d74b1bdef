#pragma once

// One call of an export from the command line: the arguments the parser
// filled in, the records it reads, and the outputs it prints.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export_table.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::tool {

// Values of the command line for one export, bound to the parser's options.
struct Arguments {
    std::vector<std::string> texts;  // by parameter index; integers too, as given
    bool fromGiven = false;
    std::string from;                // --from PRINTLIST.xml
    std::string name;                // PM_AddParameter --name
    std::string value;               // PM_AddParameter --value
    std::vector<std::string> flags;  // PM_AddParameter --flag, in order
    std::string sequence;            // PM_AddFiles --sequence
    std::string type;                // PM_AddFiles --type
};

// An output string that an export may leave as it found it. It starts as a
// text no XML document can hold, so "left alone" stays visible.
class WatchedString {
public:
    WatchedString();
    CString& target() { return m_value; }
    bool touched() const;
    // The string as the caller sees it: empty when left alone.
    CString value() const;
    Json asJson() const;

private:
    CString m_value;
};

// The outputs of one call, printed as lines or as one JSON object.
class Output {
public:
    explicit Output(const Export& exported) : m_export(exported) {}

    void text(const char* name, const std::string& value);
    void text(const char* name, const WatchedString& value);
    void integer(const char* name, std::int64_t value);
    void list(const char* name, const CStringList& values);
    // A flat list of name, value, name, value..., printed a pair a line; in
    // JSON also as "pairs", a list of [name, value].
    void pairs(const char* name, const CStringList& namesAndValues);
    void records(const char* name, const CsbFileList& records);
    // A whole XML document; null when there is none to show.
    void document(const char* name, const std::optional<std::string>& text);

    // The result, then every output by its name.
    Json asJson(const Outcome& outcome) const;
    const std::string& lines() const { return m_lines; }

private:
    void add(const char* name, Json value, const std::string& lines);

    const Export& m_export;
    std::vector<std::pair<std::string, Json>> m_values;
    std::string m_lines;
};

class Call {
public:
    Call(const Export& exported, const Arguments& arguments, std::istream& input,
         bool inputIsTerminal);

    const Export& exported() const { return m_export; }
    const std::string& text(std::size_t index) const { return m_arguments.texts.at(index); }
    const std::string& text(const char* name) const;
    // An integer parameter; raises UsageError when its word is not one.
    std::int32_t integer(const char* name) const;
    // The record list: read from --from with SB_getListOfFilesAndXMLCode, or
    // from the input as "sequence<TAB>type<TAB>fileName" lines.
    CsbFileList records() const;
    CpmParameter parameter() const;
    CpmFile file() const;
    Output& out() { return m_output; }

private:
    const Export& m_export;
    const Arguments& m_arguments;
    std::istream& m_input;
    bool m_inputIsTerminal;
    Output m_output;
};

}  // namespace zevxmlul::tool
