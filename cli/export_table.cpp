/*
 * Joins the four family tables into one list and answers lookups on it. AllExports builds the list
 * once, on first use, and FindExport searches that same static vector, so the pointers it returns
 * stay valid while the tool runs. An Outcome made here carries a key, which meaningOf compares
 * with the library's result table to find the words for it.
 */
#include "export_table.h"

#include <stdexcept>

namespace zevxmlul::tool {

// Only 1 is success: code(-3) gives result -3, key "-3" and success false, and code(0) is a
// failure too.
Outcome Outcome::code(int value) { return {value, std::to_string(value), value == 1}; }

Outcome Outcome::flag(bool value) { return {value, value ? "true" : "false", value}; }

// The key is used only for false: flag(false, "false, status 55") keeps that text as its key,
// while a true value drops it and gets "true".
Outcome Outcome::flag(bool value, std::string keyWhenFalse) {
    return value ? flag(true) : Outcome{false, std::move(keyWhenFalse), false};
}

std::vector<Meaning> Export::meanings() const {
    std::size_t count = 0;
    const ResultMeaning* all = ResultMeanings(name, &count);
    return all == nullptr ? std::vector<Meaning>() : std::vector<Meaning>(all, all + count);
}

// Returns a pointer into the library's own table, or nullptr when no outcome has this key, so
// callers must test it.
const Meaning* Export::meaningOf(const std::string& key) const {
    std::size_t count = 0;
    const ResultMeaning* all = ResultMeanings(name, &count);
    for (std::size_t i = 0; i < count; ++i)
        if (key == all[i].outcome) return &all[i];
    return nullptr;
}

// Throws instead of returning a marker, since a missing name is a mistake in the table and not in
// the user's input.
std::size_t Export::indexOf(const char* parameterName) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (std::string(params[i].name) == parameterName) return i;
    throw std::logic_error(std::string(name) + " has no parameter " + parameterName);
}

const std::vector<Export>& AllExports() {
    static const std::vector<Export> table = [] {
        std::vector<Export> all;
        // This order is also the order of CommandNames and of any other walk over the table.
        for (auto part : {DirectoryExports, PrintListExports, CsbListExports, ProfileExports}) {
            std::vector<Export> family = part();
            all.insert(all.end(), family.begin(), family.end());
        }
        return all;
    }();
    return table;
}

const Export* FindExport(const std::string& name) {
    for (const Export& entry : AllExports())
        if (name == entry.name) return &entry;
    return nullptr;
}

const char* FamilyTitle(Family family) {
    switch (family) {
    case Family::Directory: return "DIR_: device directories";
    case Family::PrintList: return "PM_: print lists";
    case Family::CsbList: return "SB_: file record lists";
    case Family::Profiles: return "SJP_: destination profiles";
    }
    return "";
}

// InOutInteger is true here and in IsOutput: it is typed as an argument and printed again. A kind
// added to the enum is false in both until it is listed.
bool IsPositional(Kind kind) {
    switch (kind) {
    case Kind::Text:
    case Kind::OptionalText:
    case Kind::Integer:
    case Kind::InOutInteger:
    case Kind::HandleIn:
    case Kind::FileRecord: return true;
    default: return false;
    }
}

bool IsOutput(Kind kind) {
    switch (kind) {
    case Kind::InOutInteger:
    case Kind::OutText:
    case Kind::OutList:
    case Kind::OutPairs:
    case Kind::InOutRecords:
    case Kind::OutRecords:
    case Kind::Cursor:
    case Kind::HandleOut: return true;
    default: return false;
    }
}

}  // namespace zevxmlul::tool
