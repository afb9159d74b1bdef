// Fuzz target for the directory, print list and file record families. The
// input is an XML document, optionally followed by "\n%%\n" and bytes that
// choose the calls; identifiers come from the document's own texts and
// attribute values. Every DIR_, PM_ and SB_ export runs on the document's
// file; after each call the file is unchanged or loads, result codes are
// those the family defines, a plain-string form does exactly what its string
// form does, and the record-list results keep their promises. CheckFile
// reads the file before and after the calls without changing it.

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "check/findings.h"
#include "check/schemas.h"
#include "cursor/check_view.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "zevxmlul/check.h"
#include "zevxmlul/csblist.h"
#include "zevxmlul/directory.h"
#include "zevxmlul/printlist.h"

namespace zevxmlul::fuzz {

namespace {

// Element texts and attribute values, as they stand between the markup.
std::vector<std::string> TextsOf(const std::string& xml) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < xml.size() && texts.size() < 64; ++i) {
        if (xml[i] == '>') {
            const std::size_t end = xml.find('<', i + 1);
            if (end != std::string::npos && end > i + 1)
                texts.push_back(xml.substr(i + 1, end - i - 1));
        } else if (xml[i] == '"') {
            const std::size_t end = xml.find('"', i + 1);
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

// editBothForms gives this when the call raised _com_error; no DIR_ result is 0.
constexpr int kRaised = 0;

// A result the library documents for the export, or a raised _com_error.
bool Expected(const char* exportName, const std::string& outcome) {
    return outcome.rfind("raised", 0) == 0 || Documented(exportName, std::stoi(outcome));
}

using Record = std::tuple<std::string, std::int32_t, std::string>;

std::vector<Record> RecordsOf(const CsbFileList& list) {
    std::vector<Record> records;
    for (const CsbFile& file : list)
        records.emplace_back(file.GetFileName(), file.sequenceNum, file.GetFileType());
    return records;
}

bool SameRecords(std::vector<Record> a, std::vector<Record> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

bool AscendingBySequence(const CsbFileList& list, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, list.size());
    for (std::size_t i = from + 1; i < to; ++i)
        if (list[i - 1].sequenceNum > list[i].sequenceNum) return false;
    return true;
}

// The DEVICEID text of the last DEVICE directly under a root DEVICES.
std::string LastDeviceId(const std::string& path) {
    CXmlCursor cursor;
    if (!cursor.ReadFromFile(path.c_str()) || !cursor.SeekElement("DEVICES")) return "<none>";
    std::string id = "<none>";
    cursor.ClearChildPosition();
    while (cursor.SeekChildElement("DEVICE")) {
        CXmlCursor device(cursor);
        device.DescendIntoChild();  // onto the DEVICE
        id = device.SeekChildElement("DEVICEID") ? device.ChildElementText()
                                                 : std::string("<no id>");
    }
    return id;
}

class FamilySession {
public:
    FamilySession(const std::string& document, const std::string& program)
        : m_document(document),
          m_words(TextsOf(document)),
          m_reader(reinterpret_cast<const std::uint8_t*>(program.data()), program.size()),
          m_file(ScratchFile("family.xml")),
          m_twin(ScratchFile("twin.xml")) {}

    void run() {
        WriteBytes(m_file, m_document);
        RemoveFile(m_file + ".unreadable");
        checkTheFile();
        for (int steps = 0; steps < 24 && !m_reader.empty(); ++steps) step();
        checkTheFile();
    }

private:
    // A string argument; null only where a plain-string form takes it.
    const char* word(bool mayBeNull = false) {
        const std::size_t choice = m_reader.below(m_words.size() + kVocabularySize + 3);
        if (choice < m_words.size()) return m_pool.keep(m_words[choice]);
        if (choice < m_words.size() + kVocabularySize) return kVocabulary[choice - m_words.size()];
        if (choice == m_words.size() + kVocabularySize)
            return m_pool.keep(AwkwardText(m_reader.byte()));
        if (choice == m_words.size() + kVocabularySize + 1) return mayBeNull ? nullptr : "";
        // Cut at a zero byte, which the plain-string forms compared with below
        // cannot carry; the string forms refuse such strings, and a test of
        // its own covers that.
        return m_pool.keep(m_reader.bytes(m_reader.below(24)).c_str());
    }
    static CString str(const char* text) { return text != nullptr ? text : ""; }

    // CheckFile reads any file without changing it, tells a file that loads
    // from one that does not as a cursor does, and places every finding.
    void checkTheFile() {
        const std::string before = ReadBytes(m_file);
        CheckReport report;
        try {
            report = CheckFile(m_file.c_str());
        } catch (const std::exception& error) {
            Finding(std::string("CheckFile let ") + error.what() + " escape");
        }
        expect(ReadBytes(m_file) == before, "CheckFile changed the file");
        expect((report.format != CheckedFormat::NotLoaded) == Loads(m_file),
               "CheckFile and ReadFromFile disagree on whether the file loads");
        for (const CheckFinding& finding : report.findings) {
            expect(!finding.code.empty() && !finding.message.empty() && finding.file == m_file,
                   "CheckFile gave a finding without code, message or file");
            expect(finding.line >= 1 && finding.column >= 1,
                   "CheckFile placed " + finding.code + " before the start of the file");
        }
        checkTheSchemaWalk();
    }

    // The walk that spares the schema validator a file vouches only for a
    // file the validator accepts.
    void checkTheSchemaWalk() {
        const cursor::CheckView view(m_file);
        if (!view.loaded()) return;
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
        if (!vouched) return;
        const std::vector<dom::SchemaFinding> errors = view.Validate(schema->text, schema->name);
        expect(errors.empty(), "the schema walk vouched for a file " + std::string(schema->name) +
                                   " refuses: " + (errors.empty() ? "" : errors.front().message));
    }

    void expect(bool condition, const std::string& what) {
        if (!condition) Finding(what);
    }

    // Runs an editing call; the file must afterwards be as it was or load.
    template <class Call>
    std::string edit(const char* name, Call&& call) {
        const std::string before = ReadBytes(m_file);
        std::string outcome;
        try {
            outcome = std::to_string(call(m_file));
        } catch (const _com_error& error) {
            expect(error.Error() < 0, std::string(name) + " raised a success HRESULT");
            outcome = "raised " + std::to_string(error.Error());
        } catch (const std::exception& error) {
            Finding(std::string(name) + " let " + error.what() + " escape");
        }
        if (ReadBytes(m_file) != before && !Loads(m_file))
            Finding(std::string(name) + " left a file that does not load");
        return outcome;
    }

    // The plain-string form on a twin of the file must give the same result
    // and the same bytes as the string form on the file itself.
    template <class StringForm, class PlainForm>
    int editBothForms(const char* name, StringForm&& stringForm, PlainForm&& plainForm) {
        WriteBytes(m_twin, ReadBytes(m_file));
        const std::string viaString = edit(name, stringForm);
        std::string viaPlain;
        try {
            viaPlain = std::to_string(plainForm(m_twin));
        } catch (const _com_error& error) {
            viaPlain = "raised " + std::to_string(error.Error());
        }
        expect(viaString == viaPlain, std::string(name) + ": the plain-string form gave " +
                                          viaPlain + ", the string form " + viaString);
        expect(ReadBytes(m_twin) == ReadBytes(m_file),
               std::string(name) + ": the plain-string form wrote other bytes");
        return viaString.rfind("raised", 0) == 0 ? kRaised : std::stoi(viaString);
    }

    void step() {
        switch (m_reader.below(20)) {
        case 0: {
            if (m_reader.below(8) != 0) break;  // starting over is rare: it drops the document
            const char* reserved = word(true);
            const int code = editBothForms(
                "DIR_createVersionAndDevices",
                [&](const std::string& path) {
                    return DIR_createVersionAndDevices(path, str(reserved));
                },
                [&](const std::string& path) {
                    return DIR_createVersionAndDevices2(path.c_str(), reserved);
                });
            expect(code == kRaised || Documented("DIR_createVersionAndDevices", code),
                   "DIR_createVersionAndDevices returned " + std::to_string(code));
            break;
        }
        case 1: {
            const char* type = word(true);
            const char* id = word(true);
            const char* deviceName = word(true);
            const char* status = m_reader.below(3) == 0 ? word(true) : "";
            const int code = editBothForms(
                "DIR_createDevice",
                [&](const std::string& path) {
                    return DIR_createDevice(path, str(type), str(id), str(deviceName), str(status));
                },
                [&](const std::string& path) {
                    return DIR_createDevice2(path.c_str(), type, id, deviceName, status);
                });
            expect(code == kRaised || Documented("DIR_createDevice", code),
                   "DIR_createDevice returned " + std::to_string(code));
            if (code == DIR_RESULT_SUCCESS && str(status).empty())
                expect(LastDeviceId(m_file) == str(id), "a created device is not the last one");
            break;
        }
        case 2: {
            const char* type = word(true);
            const char* action = word(true);
            const char* id = word(true);
            const char* deviceName = word(true);
            const char* status = m_reader.below(3) == 0 ? word(true) : "";
            const int code = editBothForms(
                "DIR_createDeviceWithStatus",
                [&](const std::string& path) {
                    return DIR_createDeviceWithStatus(path, str(type), str(action), str(id),
                                                      str(deviceName), str(status));
                },
                [&](const std::string& path) {
                    return DIR_createDeviceWithStatus2(path.c_str(), type, action, id, deviceName,
                                                       status);
                });
            expect(code == kRaised || Documented("DIR_createDeviceWithStatus", code),
                   "DIR_createDeviceWithStatus returned " + std::to_string(code));
            break;
        }
        case 3: {
            const char* id = word();
            const std::string code = edit("DIR_removeDevice", [&](const std::string& path) {
                return DIR_removeDevice(path, id);
            });
            expect(Expected("DIR_removeDevice", code), "DIR_removeDevice returned " + code);
            break;
        }
        case 4: {
            const char* device = word(true);
            const char* service = word(true);
            const char* action = word(true);
            const char* status = word(true);
            const int code = editBothForms(
                "DIR_createService",
                [&](const std::string& path) {
                    return DIR_createService(path, str(device), str(service), str(action),
                                             str(status));
                },
                [&](const std::string& path) {
                    return DIR_createService2(path.c_str(), device, service, action, status);
                });
            expect(code == kRaised || Documented("DIR_createService", code),
                   "DIR_createService returned " + std::to_string(code));
            break;
        }
        case 5: {
            const char* device = word();
            const char* service = word();
            const std::string code = edit("DIR_removeService", [&](const std::string& path) {
                return DIR_removeService(path, device, service);
            });
            expect(Expected("DIR_removeService", code), "DIR_removeService returned " + code);
            break;
        }
        case 6: {
            const char* device = word(true);
            const char* action = word(true);
            const std::string code = edit("DIR_createStatus2", [&](const std::string& path) {
                return DIR_createStatus2(path.c_str(), device, action);
            });
            expect(Expected("DIR_createStatus2", code), "DIR_createStatus2 returned " + code);
            break;
        }
        case 7: {
            const char* device = word(true);
            const char* settings = word(true);
            const char* action = word(true);
            const int code = editBothForms(
                "DIR_createSettings",
                [&](const std::string& path) {
                    return DIR_createSettings(path, str(device), str(settings), str(action));
                },
                [&](const std::string& path) {
                    return DIR_createSettings2(path.c_str(), device, settings, action);
                });
            expect(code == kRaised || Documented("DIR_createSettings", code),
                   "DIR_createSettings returned " + std::to_string(code));
            break;
        }
        case 8: {
            const char* device = word(true);
            const char* settings = word(true);
            const std::string code =
                edit("DIR_createSettingsWithSubmenu2", [&](const std::string& path) {
                    return DIR_createSettingsWithSubmenu2(path.c_str(), device, settings);
                });
            expect(Expected("DIR_createSettingsWithSubmenu2", code),
                   "DIR_createSettingsWithSubmenu2 returned " + code);
            break;
        }
        case 9: {
            const char* device = word(true);
            const char* parent = word(true);
            const char* settings = word(true);
            const char* action = word(true);
            const std::string code = edit("DIR_createSubmenu2", [&](const std::string& path) {
                return DIR_createSubmenu2(path.c_str(), device, parent, settings, action);
            });
            expect(Expected("DIR_createSubmenu2", code), "DIR_createSubmenu2 returned " + code);
            break;
        }
        case 10: {
            CXmlCursor cursor;
            const int code = DIR_getXMLCode(m_file, cursor);
            expect(code == (Loads(m_file) ? DIR_RESULT_SUCCESS : DIR_RESULT_DOCUMENT_NOT_LOADED),
                   "DIR_getXMLCode returned " + std::to_string(code));
            if (code == DIR_RESULT_SUCCESS) {
                cursor.ClearPositions();
                expect(cursor.SeekElement(nullptr),
                       "DIR_getXMLCode left the caller's document empty");
            }
            CString version = "stale";
            expect(DIR_getVersion(m_file, version) == DIR_RESULT_SUCCESS,
                   "DIR_getVersion did not succeed");
            break;
        }
        case 11:
        case 12: {
            CpmParameter parameter;
            parameter.name = word();
            parameter.value = word();
            for (std::size_t n = m_reader.below(4); n > 0; --n) parameter.flags.push_back(word());
            printListEdit("PM_AddParameter", [&](const std::string& path) {
                return PM_AddParameter(path, parameter);
            });
            break;
        }
        case 13:
        case 14: {
            CpmFile file;
            file.fileName = word();
            file.sequence = word();
            file.fileType = word();
            printListEdit("PM_AddFiles",
                          [&](const std::string& path) { return PM_AddFiles(path, file); });
            break;
        }
        case 15: {
            CStringList names{"stale"};
            const bool listed = PM_GetFileList(m_file, names);
            expect(listed || names.empty(), "PM_GetFileList failed and left names in the list");
            break;
        }
        default: records(); break;
        }
    }

    // An update of a file that did not load starts a new print list and
    // keeps the old bytes beside it.
    template <class Call>
    void printListEdit(const char* name, Call&& call) {
        const std::string before = ReadBytes(m_file);
        const bool loadedBefore = Loads(m_file);
        const std::string copy = m_file + ".unreadable";
        RemoveFile(copy);
        const std::string outcome = edit(name, call);
        if (outcome == "1") {
            CStringList names;
            expect(PM_GetFileList(m_file, names),
                   std::string(name) + " succeeded on a file PM_GetFileList refuses");
            if (!loadedBefore) {
                expect(FileExists(copy) && ReadBytes(copy) == before,
                       std::string(name) +
                           " replaced a file that did not load without keeping a copy");
            }
        }
    }

    void records() {
        CsbFileList list;
        if (m_reader.byte() & 1) list.push_back(CsbFile());
        const std::vector<Record> before = RecordsOf(list);
        const int read = SB_getListOfFilesAndXMLCode(m_file, list);
        expect(Documented("SB_getListOfFilesAndXMLCode", read),
               "SB_getListOfFilesAndXMLCode returned " + std::to_string(read));
        if (read == SB_RESULT_NOT_LOADED)
            expect(RecordsOf(list) == before, "a failed read changed the list");

        CsbFileList sorted;
        const int sortedRead = SB_getSortedCsbList(m_file, sorted);
        expect(Documented("SB_getSortedCsbList", sortedRead),
               "SB_getSortedCsbList returned " + std::to_string(sortedRead));
        if (sortedRead == SB_RESULT_SUCCESS)
            expect(AscendingBySequence(sorted), "SB_getSortedCsbList left the list unsorted");

        const std::vector<Record> all = RecordsOf(list);
        CsbFileList bySequence = list;
        const int sortResult = SB_sortListBySequenceNum(bySequence);
        expect(sortResult == (list.empty() ? SB_RESULT_EMPTY_LIST : SB_RESULT_SUCCESS),
               "SB_sortListBySequenceNum returned " + std::to_string(sortResult));
        expect(AscendingBySequence(bySequence) && SameRecords(RecordsOf(bySequence), all),
               "SB_sortListBySequenceNum did not sort the same records");

        const CString type = word();
        CsbFileList ofType(1);
        const int selected = SB_listFilesOfType(list, type, ofType);
        std::vector<Record> expected = RecordsOf(CsbFileList(1));
        for (const CsbFile& file : list)
            if (file.GetFileType() == type)
                expected.emplace_back(file.GetFileName(), file.sequenceNum, file.GetFileType());
        expect(selected == (list.empty() ? SB_RESULT_EMPTY_LIST : SB_RESULT_SUCCESS) &&
                   RecordsOf(ofType) == expected,
               "SB_listFilesOfType selected other records");

        CsbFileList sortedOfType;
        SB_sortListOfFileType(list, type, sortedOfType);
        expect(AscendingBySequence(sortedOfType), "SB_sortListOfFileType left the list unsorted");

        CsbFileList grouped = list;
        expect(SB_sortListByFileTypeAndSequenceNum(grouped) == SB_RESULT_SUCCESS,
               "the grouped sort did not succeed");
        expect(SameRecords(RecordsOf(grouped), all), "the grouped sort lost or made records");
        for (std::size_t i = 1; i < grouped.size(); ++i) {
            const bool sameType = grouped[i - 1].GetFileType() == grouped[i].GetFileType();
            expect(grouped[i - 1].GetFileType() <= grouped[i].GetFileType() &&
                       (!sameType || grouped[i - 1].sequenceNum <= grouped[i].sequenceNum),
                   "the grouped sort is out of order");
        }

        const std::int32_t sequence =
            list.empty() ? 0 : list[m_reader.below(list.size())].sequenceNum;
        CString fileName = "stale";
        const int found = SB_getFilegivenSeq(list, sequence, fileName);
        expect(Documented("SB_getFilegivenSeq", found),
               "SB_getFilegivenSeq returned " + std::to_string(found));
        if (found == SB_RESULT_SUCCESS) {
            const auto first = std::find_if(list.begin(), list.end(), [&](const CsbFile& file) {
                return file.sequenceNum == sequence;
            });
            expect(first != list.end() && first->GetFileName() == fileName,
                   "SB_getFilegivenSeq gave another name");
        } else {
            expect(fileName.empty(), "SB_getFilegivenSeq failed and left a name");
        }
        CString typeName;
        expect(SB_getFilegivenType(list, type, typeName) == SB_RESULT_NOT_LOADED,
               "SB_getFilegivenType did not give SB_RESULT_NOT_LOADED");
    }

    std::string m_document;
    std::vector<std::string> m_words;
    ByteReader m_reader;
    StringPool m_pool;
    std::string m_file;
    std::string m_twin;
};

}  // namespace

int FuzzFamilies(const std::uint8_t* data, std::size_t size) {
    std::string document;
    std::string program;
    SplitInput(data, size, document, program);
    if (program.empty()) program = document;
    FamilySession(document, program).run();
    return 0;
}

}  // namespace zevxmlul::fuzz

#ifndef ZEVXMLUL_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return zevxmlul::fuzz::FuzzFamilies(data, size);
}
#endif
