/*
 * Turns record lines into a CsbFileList and back. ParseRecords cleans and counts the lines and
 * hands each to ParseRecord, which splits it at its first two tabs and raises UsageError with the
 * position it was given. FormatRecords writes the same form, so one command's output can be the
 * next one's input.
 */
#include "records.h"

#include <istream>

#include "errors.h"
#include "numbers.h"

namespace zevxmlul::tool {

namespace {

constexpr const char* kRecordForm = "sequence<TAB>type<TAB>fileName";

CsbFile ParseRecord(const std::string& line, const std::string& where) {
    const auto firstTab = line.find('\t');
    // A missing first tab carries npos over, so the one check below covers both tabs.
    const auto secondTab = firstTab == std::string::npos ? firstTab : line.find('\t', firstTab + 1);
    if (secondTab == std::string::npos)
        throw UsageError(where + ": expected " + kRecordForm + ", got \"" + line + "\"");

    CsbFile record;
    const std::optional<std::int32_t> sequence = ReadInteger32(line.substr(0, firstTab));
    if (!sequence)
        throw UsageError(where + ": the sequence \"" + line.substr(0, firstTab) +
                         "\" is not a 32-bit integer");
    record.sequenceNum = *sequence;
    // The length leaves out both tabs. In "7<TAB><TAB>a.txt" they stand at 1 and 2, which gives
    // length 0 and an empty type.
    record.SetFileType(line.substr(firstTab + 1, secondTab - firstTab - 1));
    // The name is the rest of the line, tabs included.
    record.SetFileName(line.substr(secondTab + 1));
    return record;
}

}  // namespace

CsbFileList ParseRecords(std::istream& in, const std::string& source) {
    CsbFileList records;
    std::string line;
    // Skipped lines count too, so the number matches the line in the source.
    for (int number = 1; std::getline(in, line); ++number) {
        // Lines ending in CR LF keep their CR after getline; without this it would end up in the
        // file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        records.push_back(ParseRecord(line, source + " line " + std::to_string(number)));
    }
    return records;
}

// For a line to read back the same, the type must hold no tab and the name no line break.
std::string FormatRecords(const CsbFileList& records) {
    std::string text;
    for (const CsbFile& record : records)
        text += std::to_string(record.sequenceNum) + '\t' + record.GetFileType() + '\t' +
                record.GetFileName() + '\n';
    return text;
}

Json RecordsAsJson(const CsbFileList& records) {
    // Started as an array so that no records give [] and not null.
    Json list = Json::array();
    // The export's member names, then the Python package's.
    for (const CsbFile& record : records)
        list.push_back(Json{{"sequenceNum", record.sequenceNum},
                            {"fileType", record.GetFileType()},
                            {"fileName", record.GetFileName()},
                            {"sequence", record.sequenceNum},
                            {"file_type", record.GetFileType()},
                            {"file_name", record.GetFileName()}});
    return list;
}

}  // namespace zevxmlul::tool
