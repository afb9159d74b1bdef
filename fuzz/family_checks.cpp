/*
 * Checks what the library reports about a file or a record list against answers worked out
 * separately here, and passes each mismatch to Finding. Files are judged by comparing CheckFile
 * with a cursor load, and the quick schema walk with the full validator. Lists are turned into
 * plain tuples, so that records can be compared by value before and after a call. The sort checks
 * work on copies, which leaves the caller's list as it was for the next check.
 */
#include "family_checks.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "check/follows_schema.h"
#include "check/schemas.h"
#include "cursor/check_view.h"
#include "fuzz_support.h"
#include "zevxmlul/check.h"
#include "zevxmlul/csblist.h"

namespace zevxmlul::fuzz {

namespace {

// The text is built before the condition is looked at, so callers must be able to build it when
// the check passes too.
void Expect(bool condition, const std::string& what) {
    if (!condition) Finding(what);
}

// The walk that spares the schema validator a file vouches only for a
// file the validator accepts.
void CheckTheSchemaWalk(const std::string& file) {
    const cursor::CheckView view(file);
    if (!view.loaded()) return;
    // Relies on a loaded view listing its root element first.
    const std::string_view root = view.elements()[0].name;
    bool vouched = false;
    const check::Schema* schema = nullptr;
    if (root == "DEVICES" || root == "VERSION") {
        vouched = check::DirectoryFollowsSchema(view);
        schema = &check::DirectorySchema();
    } else if (root == "printlist") {
        vouched = check::PrintListFollowsSchema(view);
        schema = &check::PrintListSchema();
    } else if (root == "MASTER.DESTINATION.XML.FILE") {
        vouched = check::ProfilesFollowsSchema(view);
        schema = &check::ProfilesSchema();
    }
    // The check goes one way only: a file the walk does not vouch for may still be valid. An
    // unknown root also leaves here, before the null schema could be used.
    if (!vouched) return;
    const std::vector<dom::SchemaFinding> errors = view.Validate(schema->text, schema->name);
    // The inner test for an empty list is needed because this message is built even when there is
    // no first error to quote.
    Expect(errors.empty(), "the schema walk vouched for a file " + std::string(schema->name) +
                               " refuses: " + (errors.empty() ? "" : errors.front().message));
}

using Record = std::tuple<std::string, std::int32_t, std::string>;

std::vector<Record> RecordsOf(const CsbFileList& list) {
    std::vector<Record> records;
    for (const CsbFile& file : list)
        records.emplace_back(file.GetFileName(), file.sequenceNum, file.GetFileType());
    return records;
}

// Takes copies because it sorts them. Repeats count: x, x, y and x, y, y are different.
bool SameRecords(std::vector<Record> a, std::vector<Record> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Looks at the half-open range from `from` to `to`, with `to` cut to the list's size. Equal
// neighbours are in order, so 1, 2, 2 passes and 2, 1 fails; fewer than two records always pass.
bool AscendingBySequence(const CsbFileList& list, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, list.size());
    for (std::size_t i = from + 1; i < to; ++i)
        if (list[i - 1].sequenceNum > list[i].sequenceNum) return false;
    return true;
}

}  // namespace

// CheckFile reads any file without changing it, tells a file that loads
// from one that does not as a cursor does, and places every finding.
void CheckTheFile(const std::string& file) {
    const std::string before = ReadBytes(file);
    CheckReport report;
    try {
        report = CheckFile(file.c_str());
    } catch (const std::exception& error) {
        Finding(std::string("CheckFile let ") + error.what() + " escape");
    }
    Expect(ReadBytes(file) == before, "CheckFile changed the file");
    Expect((report.format != CheckedFormat::NotLoaded) == Loads(file),
           "CheckFile and ReadFromFile disagree on whether the file loads");
    for (const CheckFinding& finding : report.findings) {
        Expect(!finding.code.empty() && !finding.message.empty() && finding.file == file,
               "CheckFile gave a finding without code, message or file");
        // Lines and columns count from 1, so a 0 means the finding was never placed.
        Expect(finding.line >= 1 && finding.column >= 1,
               "CheckFile placed " + finding.code + " before the start of the file");
    }
    CheckTheSchemaWalk(file);
}

// Element texts and attribute values, as they stand between the markup.
std::vector<std::string> TextsOf(const std::string& xml) {
    std::vector<std::string> texts;
    // For <a b="c">d</a> the quote gives c and the scan jumps to its closing quote, then the >
    // gives d; the last > has no < after it and adds nothing. An empty attribute value is kept, an
    // empty element text is not. At most 64 texts are taken.
    for (std::size_t i = 0; i < xml.size() && texts.size() < 64; ++i) {
        if (xml[i] == '>') {
            const std::size_t end = xml.find('<', i + 1);
            if (end != std::string::npos && end > i + 1)
                texts.push_back(xml.substr(i + 1, end - i - 1));
        } else if (xml[i] == '"') {
            const std::size_t end = xml.find('"', i + 1);
            // Without a closing quote the scan ends, and the texts found so far are returned.
            if (end == std::string::npos) break;
            texts.push_back(xml.substr(i + 1, end - i - 1));
            i = end;
        }
    }
    return texts;
}

bool Loads(const std::string& path) {
    CXmlCursor cursor;
    return cursor.ReadFromFile(path.c_str());
}

// A result the library documents for the export, or a raised _com_error.
bool Expected(const char* exportName, const std::string& outcome) {
    // The outcome is either a text starting with "raised" or a decimal result. The order matters,
    // as std::stoi throws on text that is not a number.
    return outcome.rfind("raised", 0) == 0 || Documented(exportName, std::stoi(outcome));
}

// The DEVICEID text of the last DEVICE directly under a root DEVICES.
std::string LastDeviceId(const std::string& path) {
    CXmlCursor cursor;
    if (!cursor.ReadFromFile(path.c_str()) || !cursor.SeekElement("DEVICES")) return "<none>";
    std::string id = "<none>";
    cursor.ClearChildPosition();
    while (cursor.SeekChildElement("DEVICE")) {
        // Descending on a copy leaves the outer cursor's child position alone, and the loop needs
        // that position to find the next DEVICE.
        CXmlCursor device(cursor);
        device.DescendIntoChild();  // onto the DEVICE
        id = device.SeekChildElement("DEVICEID") ? device.ChildElementText()
                                                 : std::string("<no id>");
    }
    return id;
}

// The two reads of a print list's records: a failed one leaves the list as
// it was, a sorted one is in order.
void CheckRecordReads(const std::string& file, CsbFileList& list) {
    // Taken before the read, since the list may already hold records that a failed load must keep.
    const std::vector<Record> before = RecordsOf(list);
    const int read = SB_getListOfFilesAndXMLCode(file, list);
    Expect(Documented("SB_getListOfFilesAndXMLCode", read),
           "SB_getListOfFilesAndXMLCode returned " + std::to_string(read));
    if (read == SB_RESULT_NOT_LOADED)
        Expect(RecordsOf(list) == before, "a failed read changed the list");

    CsbFileList sorted;
    const int sortedRead = SB_getSortedCsbList(file, sorted);
    Expect(Documented("SB_getSortedCsbList", sortedRead),
           "SB_getSortedCsbList returned " + std::to_string(sortedRead));
    if (sortedRead == SB_RESULT_SUCCESS)
        Expect(AscendingBySequence(sorted), "SB_getSortedCsbList left the list unsorted");
}

void CheckSequenceSort(const CsbFileList& list) {
    const std::vector<Record> all = RecordsOf(list);
    CsbFileList bySequence = list;
    const int sortResult = SB_sortListBySequenceNum(bySequence);
    // An empty list has its own result here, while the grouped sort must report success for it
    // too.
    Expect(sortResult == (list.empty() ? SB_RESULT_EMPTY_LIST : SB_RESULT_SUCCESS),
           "SB_sortListBySequenceNum returned " + std::to_string(sortResult));
    Expect(AscendingBySequence(bySequence) && SameRecords(RecordsOf(bySequence), all),
           "SB_sortListBySequenceNum did not sort the same records");
}

void CheckTypeSelection(CsbFileList& list, const CString& type) {
    // The target starts with one default record, and the expected list starts with the same one.
    // The selection must therefore append: for a.pdf, b.ps and c.pdf with their types, asking for
    // pdf gives the default record, then a.pdf, then c.pdf.
    CsbFileList ofType(1);
    const int selected = SB_listFilesOfType(list, type, ofType);
    std::vector<Record> expected = RecordsOf(CsbFileList(1));
    for (const CsbFile& file : list)
        if (file.GetFileType() == type)
            expected.emplace_back(file.GetFileName(), file.sequenceNum, file.GetFileType());
    Expect(selected == (list.empty() ? SB_RESULT_EMPTY_LIST : SB_RESULT_SUCCESS) &&
               RecordsOf(ofType) == expected,
           "SB_listFilesOfType selected other records");

    // Only the order is checked for the sorted form, not its result value.
    CsbFileList sortedOfType;
    SB_sortListOfFileType(list, type, sortedOfType);
    Expect(AscendingBySequence(sortedOfType), "SB_sortListOfFileType left the list unsorted");
}

void CheckGroupedSort(const CsbFileList& list) {
    CsbFileList grouped = list;
    Expect(SB_sortListByFileTypeAndSequenceNum(grouped) == SB_RESULT_SUCCESS,
           "the grouped sort did not succeed");
    Expect(SameRecords(RecordsOf(grouped), RecordsOf(list)),
           "the grouped sort lost or made records");
    // Types must ascend, and sequence numbers must ascend within a type: pdf 1, pdf 3, ps 2 is in
    // order although 3 comes before 2.
    for (std::size_t i = 1; i < grouped.size(); ++i) {
        const bool sameType = grouped[i - 1].GetFileType() == grouped[i].GetFileType();
        Expect(grouped[i - 1].GetFileType() <= grouped[i].GetFileType() &&
                   (!sameType || grouped[i - 1].sequenceNum <= grouped[i].sequenceNum),
               "the grouped sort is out of order");
    }
}

void CheckLookups(CsbFileList& list, std::int32_t sequence, const CString& type) {
    // Starts non-empty so that an empty name after a failed look-up proves the call cleared it.
    CString fileName = "stale";
    const int found = SB_getFilegivenSeq(list, sequence, fileName);
    Expect(Documented("SB_getFilegivenSeq", found),
           "SB_getFilegivenSeq returned " + std::to_string(found));
    if (found == SB_RESULT_SUCCESS) {
        // When several records share the sequence number, the first in list order is the one
        // expected.
        const auto first = std::find_if(list.begin(), list.end(), [&](const CsbFile& file) {
            return file.sequenceNum == sequence;
        });
        Expect(first != list.end() && first->GetFileName() == fileName,
               "SB_getFilegivenSeq gave another name");
    } else {
        Expect(fileName.empty(), "SB_getFilegivenSeq failed and left a name");
    }
    CString typeName;
    Expect(SB_getFilegivenType(list, type, typeName) == SB_RESULT_NOT_LOADED,
           "SB_getFilegivenType did not give SB_RESULT_NOT_LOADED");
}

}  // namespace zevxmlul::fuzz
