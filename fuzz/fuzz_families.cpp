// Fuzz target for the directory, print list and file record families. The
// input is an XML document, optionally followed by "\n%%\n" and bytes that
// choose the calls; identifiers come from the document's own texts and
// attribute values. Every DIR_, PM_ and SB_ export runs on the document's
// file; after each call the file is unchanged or loads, result codes are
// those the family defines, a plain-string form does exactly what its string
// form does, and the record-list results keep their promises. CheckFile
// reads the file before and after the calls without changing it.

#include <cstdint>
#include <string>
#include <vector>

#include "family_checks.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "zevxmlul/csblist.h"
#include "zevxmlul/directory.h"
#include "zevxmlul/printlist.h"

namespace zevxmlul::fuzz {

namespace {

// editBothForms gives this when the call raised _com_error; no DIR_ result is 0.
constexpr int kRaised = 0;

// One session serves one fuzz input. word() draws call arguments from m_reader, step() picks a
// call, and edit() runs it on m_file and turns the result or the raised error into text the checks
// can compare. State carries over between steps, so a later call works on whatever bytes the
// earlier ones left.
class FamilySession {
public:
    // The session keeps no copy of program as a string; the reader is built from its data pointer
    // and size. The caller therefore has to keep program alive until run() returns, as
    // FuzzFamilies does with its local.
    FamilySession(const std::string& document, const std::string& program)
        : m_document(document),
          m_words(TextsOf(document)),
          m_reader(reinterpret_cast<const std::uint8_t*>(program.data()), program.size()),
          m_file(ScratchFile("family.xml")),
          m_twin(ScratchFile("twin.xml")) {}

    // The file has to be written before anything else, since the checks and calls read it from
    // disk. It is checked once as given and once more after the last step, which also covers what
    // the edits produced.
    void run() {
        WriteBytes(m_file, m_document);
        RemoveFile(m_file + ".unreadable");
        CheckTheFile(m_file);
        // The input's length limits the work: the loop ends when the choosing bytes are used up,
        // or after 24 steps for a long input. Emptiness is tested between steps only, so a step
        // may still draw values after the last byte is gone.
        for (int steps = 0; steps < 24 && !m_reader.empty(); ++steps) step();
        CheckTheFile(m_file);
    }

private:
    // A string argument; null only where a plain-string form takes it.
    const char* word(bool mayBeNull = false) {
        // One number selects both the source and the entry. With 10 document words, choices 0 to 9
        // are those words, the next kVocabularySize are the fixed vocabulary, and the last three
        // are an awkward text, null or empty, and raw input bytes.
        const std::size_t choice = m_reader.below(m_words.size() + kVocabularySize + 3);
        if (choice < m_words.size()) return m_pool.keep(m_words[choice]);
        if (choice < m_words.size() + kVocabularySize) return kVocabulary[choice - m_words.size()];
        // AwkwardText gives a temporary, so the pointer has to come from the pool. Callers hold up
        // to five such pointers at once and use them after word() has returned.
        if (choice == m_words.size() + kVocabularySize)
            return m_pool.keep(AwkwardText(m_reader.byte()));
        // Callers that pass the pointer where a string is built from it, such as removeDevice or
        // addFiles, leave mayBeNull false and get an empty text here instead.
        if (choice == m_words.size() + kVocabularySize + 1) return mayBeNull ? nullptr : "";
        // Cut at a zero byte, which the plain-string forms compared with below
        // cannot carry; the string forms refuse such strings, and a test of
        // its own covers that.
        return m_pool.keep(m_reader.bytes(m_reader.below(24)).c_str());
    }
    // A null argument reaches the string form as an empty string, so editBothForms requires the
    // plain-string form to treat null exactly like "".
    static CString str(const char* text) { return text != nullptr ? text : ""; }

    // The message is built before the condition is tested, also when the check passes, so its
    // expression must be valid in both cases and must not change any state.
    void expect(bool condition, const std::string& what) {
        if (!condition) Finding(what);
    }

    // Runs an editing call; the file must afterwards be as it was or load.
    template <class Call>
    std::string edit(const char* name, Call&& call) {
        // The bytes are read before the call because they are the only record of the earlier state
        // once the call has written.
        const std::string before = ReadBytes(m_file);
        std::string outcome;
        try {
            // A true result becomes "1" and a false one "0"; printListEdit relies on this to
            // recognise success.
            outcome = std::to_string(call(m_file));
        } catch (const _com_error& error) {
            // Failure HRESULTs are negative, so zero or a positive value inside a raised error
            // contradicts itself.
            expect(error.Error() < 0, std::string(name) + " raised a success HRESULT");
            outcome = "raised " + std::to_string(error.Error());
        } catch (const std::exception& error) {
            Finding(std::string(name) + " let " + error.what() + " escape");
        }
        // Loads is asked only when the bytes differ. A document that did not load to begin with
        // may stay as it is, but a call that changes it has to leave something that loads.
        if (ReadBytes(m_file) != before && !Loads(m_file))
            Finding(std::string(name) + " left a file that does not load");
        return outcome;
    }

    // The plain-string form on a twin of the file must give the same result
    // and the same bytes as the string form on the file itself.
    template <class StringForm, class PlainForm>
    int editBothForms(const char* name, StringForm&& stringForm, PlainForm&& plainForm) {
        // The twin must be copied before the string form runs. Copied afterwards, it would already
        // contain the edit, and the plain form would start from a different document.
        WriteBytes(m_twin, ReadBytes(m_file));
        const std::string viaString = edit(name, stringForm);
        std::string viaPlain;
        try {
            // This call does not go through edit(). Its bytes are compared with m_file below, and
            // edit() has already checked that those load or are unchanged.
            viaPlain = std::to_string(plainForm(m_twin));
        } catch (const _com_error& error) {
            viaPlain = "raised " + std::to_string(error.Error());
        }
        // The outcomes are compared as text, so two raised errors match only if their HRESULTs are
        // equal too, and a raised error does not match a returned code.
        expect(viaString == viaPlain, std::string(name) + ": the plain-string form gave " +
                                          viaPlain + ", the string form " + viaString);
        expect(ReadBytes(m_twin) == ReadBytes(m_file),
               std::string(name) + ": the plain-string form wrote other bytes");
        // rfind with position 0 tests only whether the text starts with "raised". So "raised
        // -2147024809" gives kRaised, while "5" gives 5.
        return viaString.rfind("raised", 0) == 0 ? kRaised : std::stoi(viaString);
    }

    // One call chosen by the next byte, with its checks.
    void step() {
        // Of the 20 values, 11 to 14 give the two print list edits a double share and 16 to 19
        // fall to records(). A new case has to take values from the default or raise the bound.
        switch (m_reader.below(20)) {
        case 0: startOver(); break;
        case 1: createDevice(); break;
        case 2: createDeviceWithStatus(); break;
        case 3: removeDevice(); break;
        case 4: createService(); break;
        case 5: removeService(); break;
        case 6: createStatus(); break;
        case 7: createSettings(); break;
        case 8: createSettingsWithSubmenu(); break;
        case 9: createSubmenu(); break;
        case 10: readDocumentAndVersion(); break;
        case 11:
        case 12: addParameter(); break;
        case 13:
        case 14: addFiles(); break;
        case 15: listFiles(); break;
        default: records(); break;
        }
    }

    void startOver() {
        // Together with the choice in step(), evenly spread values reach the call about once in
        // 160 steps (1/20 times 1/8).
        if (m_reader.below(8) != 0) return;  // starting over is rare: it drops the document
        const char* reserved = word(true);
        const int code = editBothForms(
            "DIR_createVersionAndDevices",
            [&](const std::string& path) {
                return DIR_createVersionAndDevices(path, str(reserved));
            },
            [&](const std::string& path) {
                return DIR_createVersionAndDevices2(path.c_str(), reserved);
            });
        // A raised call has no result code to look up, and edit() has already checked its HRESULT,
        // so kRaised is accepted before Documented is asked.
        expect(code == kRaised || Documented("DIR_createVersionAndDevices", code),
               "DIR_createVersionAndDevices returned " + std::to_string(code));
    }

    void createDevice() {
        // All arguments are drawn into locals before the call. Drawing them inside the lambdas
        // would advance the reader between the two forms and give them different arguments.
        const char* type = word(true);
        const char* id = word(true);
        const char* deviceName = word(true);
        // Two values in three leave the status empty, which is the case the last-device check
        // below needs.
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
        // The position is checked only for a successful call with an empty or null status. The id
        // goes through str() because a null one was given to the string form as "".
        if (code == DIR_RESULT_SUCCESS && str(status).empty())
            expect(LastDeviceId(m_file) == str(id), "a created device is not the last one");
    }

    void createDeviceWithStatus() {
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
    }

    void removeDevice() {
        const char* id = word();
        const std::string code = edit("DIR_removeDevice", [&](const std::string& path) {
            return DIR_removeDevice(path, id);
        });
        // Expected takes the text from edit(), so it judges a raised error as well as a returned
        // number; Documented, used after editBothForms, takes only the number.
        expect(Expected("DIR_removeDevice", code), "DIR_removeDevice returned " + code);
    }

    void createService() {
        const char* device = word(true);
        const char* service = word(true);
        const char* action = word(true);
        const char* status = word(true);
        const int code = editBothForms(
            "DIR_createService",
            [&](const std::string& path) {
                return DIR_createService(path, str(device), str(service), str(action), str(status));
            },
            [&](const std::string& path) {
                return DIR_createService2(path.c_str(), device, service, action, status);
            });
        expect(code == kRaised || Documented("DIR_createService", code),
               "DIR_createService returned " + std::to_string(code));
    }

    void removeService() {
        const char* device = word();
        const char* service = word();
        const std::string code = edit("DIR_removeService", [&](const std::string& path) {
            return DIR_removeService(path, device, service);
        });
        expect(Expected("DIR_removeService", code), "DIR_removeService returned " + code);
    }

    void createStatus() {
        const char* device = word(true);
        const char* action = word(true);
        // Only the plain-string form is run here, directly on m_file and without a twin, so a null
        // argument reaches the call as it is.
        const std::string code = edit("DIR_createStatus2", [&](const std::string& path) {
            return DIR_createStatus2(path.c_str(), device, action);
        });
        expect(Expected("DIR_createStatus2", code), "DIR_createStatus2 returned " + code);
    }

    void createSettings() {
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
    }

    void createSettingsWithSubmenu() {
        const char* device = word(true);
        const char* settings = word(true);
        const std::string code =
            edit("DIR_createSettingsWithSubmenu2", [&](const std::string& path) {
                return DIR_createSettingsWithSubmenu2(path.c_str(), device, settings);
            });
        expect(Expected("DIR_createSettingsWithSubmenu2", code),
               "DIR_createSettingsWithSubmenu2 returned " + code);
    }

    void createSubmenu() {
        const char* device = word(true);
        const char* parent = word(true);
        const char* settings = word(true);
        const char* action = word(true);
        const std::string code = edit("DIR_createSubmenu2", [&](const std::string& path) {
            return DIR_createSubmenu2(path.c_str(), device, parent, settings, action);
        });
        expect(Expected("DIR_createSubmenu2", code), "DIR_createSubmenu2 returned " + code);
    }

    void readDocumentAndVersion() {
        CXmlCursor cursor;
        const int code = DIR_getXMLCode(m_file, cursor);
        // The result is tied to Loads in both directions: success for a file that does not load is
        // a finding, and so is a refusal of one that does.
        expect(code == (Loads(m_file) ? DIR_RESULT_SUCCESS : DIR_RESULT_DOCUMENT_NOT_LOADED),
               "DIR_getXMLCode returned " + std::to_string(code));
        if (code == DIR_RESULT_SUCCESS) {
            // The positions are cleared first so that the search does not depend on where the call
            // left the cursor.
            cursor.ClearPositions();
            expect(cursor.SeekElement(nullptr), "DIR_getXMLCode left the caller's document empty");
        }
        CString version = "stale";
        // Success is required here whatever state the file is in, unlike DIR_getXMLCode above,
        // whose expected result depends on whether it loads.
        expect(DIR_getVersion(m_file, version) == DIR_RESULT_SUCCESS,
               "DIR_getVersion did not succeed");
    }

    void addParameter() {
        CpmParameter parameter;
        parameter.name = word();
        parameter.value = word();
        // Between zero and three flags are added, so the empty list is covered too.
        for (std::size_t n = m_reader.below(4); n > 0; --n) parameter.flags.push_back(word());
        printListEdit("PM_AddParameter",
                      [&](const std::string& path) { return PM_AddParameter(path, parameter); });
    }

    void addFiles() {
        CpmFile file;
        file.fileName = word();
        // The sequence is text like the other fields and can be any word, not just digits.
        file.sequence = word();
        file.fileType = word();
        printListEdit("PM_AddFiles",
                      [&](const std::string& path) { return PM_AddFiles(path, file); });
    }

    void listFiles() {
        // The list starts with an entry so that a failing call which merely leaves it alone is
        // noticed; failure has to empty it.
        CStringList names{"stale"};
        const bool listed = PM_GetFileList(m_file, names);
        expect(listed || names.empty(), "PM_GetFileList failed and left names in the list");
    }

    // An update of a file that did not load starts a new print list and
    // keeps the old bytes beside it.
    template <class Call>
    void printListEdit(const char* name, Call&& call) {
        const std::string before = ReadBytes(m_file);
        // This has to be asked before the edit, because a successful call replaces the unloadable
        // content and the answer would then be lost.
        const bool loadedBefore = Loads(m_file);
        const std::string copy = m_file + ".unreadable";
        // A copy left by an earlier step would satisfy the existence check below, so it is removed
        // first and any copy found later comes from this call.
        RemoveFile(copy);
        const std::string outcome = edit(name, call);
        // Failed and raised calls get only the checks in edit(); the promises below belong to
        // success.
        if (outcome == "1") {
            CStringList names;
            expect(PM_GetFileList(m_file, names),
                   std::string(name) + " succeeded on a file PM_GetFileList refuses");
            if (!loadedBefore) {
                // The copy must hold the exact bytes from before the call, not merely exist, since
                // m_file itself now holds the new print list.
                expect(FileExists(copy) && ReadBytes(copy) == before,
                       std::string(name) +
                           " replaced a file that did not load without keeping a copy");
            }
        }
    }

    // The file record exports on the records of the file, in any order.
    void records() {
        CsbFileList list;
        // An odd byte puts one default record in the list beforehand, so the reads are tried with
        // a list that is not empty as well as with an empty one.
        if (m_reader.byte() & 1) list.push_back(CsbFile());
        CheckRecordReads(m_file, list);
        CheckSequenceSort(list);
        const CString type = word();
        CheckTypeSelection(list, type);
        CheckGroupedSort(list);
        // The number is taken from a record in the list so that the lookups have something to
        // find. The empty case is split off because there is no index to draw.
        const std::int32_t sequence =
            list.empty() ? 0 : list[m_reader.below(list.size())].sequenceNum;
        CheckLookups(list, sequence, type);
    }

    std::string m_document;
    // Taken once from the document as given and not refreshed, so after a removal or a restart
    // some words name things the file no longer has.
    std::vector<std::string> m_words;
    ByteReader m_reader;
    // Holds the texts behind the pointers word() hands out, so those pointers must not be used
    // beyond the session.
    StringPool m_pool;
    std::string m_file;
    std::string m_twin;
};

}  // namespace

// Without a separate program part the document's own bytes choose the calls, so a plain XML file
// still exercises the exports. Both strings are locals that outlive the temporary session.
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
// libFuzzer looks for this entry point by its C name. The profile target defines the same symbol,
// so a program that links both targets has to define ZEVXMLUL_FUZZ_REPLAY and call the Fuzz
// functions directly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return zevxmlul::fuzz::FuzzFamilies(data, size);
}
#endif
