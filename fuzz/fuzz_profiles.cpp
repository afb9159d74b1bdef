// Fuzz target for the destination profile family. The input is a profile
// text file. It is converted over an existing profile file; a conversion that
// fails must leave that file as it was, one that succeeds must give a file
// that loads and lists its profiles. Queries (file and handle forms, which
// must agree) and edits with names taken from the input then run on the
// output, and after each edit the file is unchanged or loads.

#include <list>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "zevxmlul/profiles.h"

namespace zevxmlul::fuzz {

namespace {

// What the editing steps keep when the call raised _com_error; no SJP_ result is -1.
constexpr int kRaised = -1;

const char kExistingProfiles[] =
    "<?xml version=\"1.0\"?>\n<MASTER.DESTINATION.XML.FILE><Old><InternalName>OLD</InternalName>"
    "<Category>c</Category></Old></MASTER.DESTINATION.XML.FILE>\n";

bool IsWhitespaceOnly(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Section titles, keys and values of the text's lines, and the lines
// themselves: the names an edit of the converted file is most likely to hit.
std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size() && words.size() < 64) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (line.empty()) continue;
        const auto equals = line.find('=');
        if (line[0] == '[') {
            std::string title;
            for (char c : line)
                if (c != '[' && c != ']') title += c;
            words.push_back(title);
        } else if (equals != std::string::npos) {
            words.push_back(line.substr(0, equals));
            words.push_back(line.substr(equals + 1));
        } else {
            words.push_back(line);
        }
    }
    return words;
}

class ProfileSession {
public:
    explicit ProfileSession(const std::string& input)
        : m_input(input),
          m_words(WordsOf(input)),
          m_reader(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
          m_textFile(ScratchFile("profiles.sjp")),
          m_xmlFile(ScratchFile("profiles.xml")) {}

    void run() {
        if (!convert()) return;
        listBothWays();
        for (int round = 0; round < 6 && !m_reader.empty(); ++round) {
            query();
            edit();
        }
        newFile();
    }

private:
    // May hold zero bytes: every export refuses such a string with
    // E_INVALIDARG before it touches the file.
    std::string word() {
        const std::size_t choice = m_reader.below(m_words.size() + kVocabularySize + 2);
        if (choice < m_words.size()) return m_words[choice];
        if (choice < m_words.size() + kVocabularySize) return kVocabulary[choice - m_words.size()];
        if (choice == m_words.size() + kVocabularySize) return AwkwardText(m_reader.byte());
        return m_destinations.empty() ? std::string() : m_destinations.front();
    }

    bool convert() {
        WriteBytes(m_textFile, m_input);
        WriteBytes(m_xmlFile, kExistingProfiles);
        bool converted = false;
        try {
            converted = SJP_ConvertsSJPtoXML(m_textFile, m_xmlFile);
        } catch (const _com_error&) {
        }
        if (!converted) {
            if (ReadBytes(m_xmlFile) != kExistingProfiles)
                Finding("a failed conversion changed the output file");
            return false;
        }
        const int listed = SJP_GetAllDestinationsFromFile(m_destinations, m_xmlFile);
        if (listed == SJP_RESULT_LIST_NOT_LOADED)
            Finding("the converted file does not load: " + ReadBytes(m_xmlFile).substr(0, 300));
        return true;
    }

    // Runs a query; bad names may raise _com_error, which reaches the caller
    // as the family promises. Gives the HRESULT, or 0 when nothing was raised.
    template <class Call>
    static HRESULT tolerate(Call&& call) {
        try {
            call();
        } catch (const _com_error& error) {
            if (error.Error() >= 0) Finding("a _com_error with a success HRESULT");
            return error.Error();
        }
        return 0;
    }

    void listBothWays() {
        CXmlCursor* handle = nullptr;
        SJP_LoadXMLFile(m_xmlFile, &handle);
        if (handle == nullptr) Finding("SJP_LoadXMLFile gave no handle for a file that loads");
        CStringList fromFile;
        CStringList fromHandle;
        const int fileResult = SJP_GetAllDestinationsFromFile(fromFile, m_xmlFile);
        const int handleResult = SJP_GetAllDestinations(fromHandle, handle);
        if (fileResult != handleResult || fromFile != fromHandle)
            Finding("file and handle forms list different profiles");
        for (int i = 0; i < 3; ++i) {
            const std::string name = word();
            const std::string key = word();
            CString viaFile = "untouched";
            CString viaHandle = "untouched";
            bool a = false;
            bool b = false;
            const HRESULT fileRaised =
                tolerate([&] { a = SJP_GetValueFromFile(m_xmlFile, name, key, viaFile); });
            const HRESULT handleRaised =
                tolerate([&] { b = SJP_GetValue(handle, name, key, viaHandle); });
            if (fileRaised != handleRaised || a != b || viaFile != viaHandle)
                Finding("file and handle forms read different values");
        }
        delete handle;
    }

    void query() {
        tolerate([&] {
            CString value;
            SJP_GetValueFromFile(m_xmlFile, word(), word(), value);
        });
        tolerate([&] {
            CStringList namesAndValues{"stale"};
            if (SJP_GetAllValues(m_xmlFile, word(), namesAndValues) &&
                namesAndValues.size() % 2 != 0)
                Finding("SJP_GetAllValues gave an odd number of entries");
        });
        // A walk never gets longer than the file has profiles; two profiles
        // with one name make the caller's walk circle, so it is cut short.
        tolerate([&] {
            int status = SJP_STATUS_FIRST;
            CString current;
            for (int steps = 0; steps < 40; ++steps) {
                CString next;
                CString keyValue;
                if (!SJP_NextDestination(m_xmlFile, current, next, status, word(), keyValue)) break;
                current = next;
                status = 0;
            }
        });
    }

    bool unchangedOrLoads(const std::string& before) {
        if (ReadBytes(m_xmlFile) == before) return true;
        CXmlCursor cursor;
        return cursor.ReadFromFile(m_xmlFile.c_str());
    }

    void edit() {
        const std::string before = ReadBytes(m_xmlFile);
        const std::string internalName = word();
        const std::string key = word();
        const std::string newValue = word();
        int modified = kRaised;
        try {
            modified = SJP_ModifyXMLFile(m_xmlFile, internalName, key, newValue);
        } catch (const _com_error&) {
        }
        if (!unchangedOrLoads(before)) Finding("SJP_ModifyXMLFile left a file that does not load");
        if (modified != kRaised && !Documented("SJP_ModifyXMLFile", modified))
            Finding("SJP_ModifyXMLFile returned " + std::to_string(modified));
        if (modified == SJP_RESULT_SUCCESS && key != "InternalName" &&
            !IsWhitespaceOnly(newValue)) {
            CString value;
            bool found = false;
            tolerate([&] { found = SJP_GetValueFromFile(m_xmlFile, internalName, key, value); });
            if (!found || value.compare(0, newValue.size(), newValue) != 0)
                Finding("a modified value does not read back: " + key);
        }

        const std::string beforeAdd = ReadBytes(m_xmlFile);
        const std::string newName = word() + "N";
        int added = kRaised;
        try {
            added = SJP_AddNewProfile(m_xmlFile, word(), "d", "1", newName, "k", "m", word(), "t");
        } catch (const _com_error&) {
        }
        if (!unchangedOrLoads(beforeAdd))
            Finding("SJP_AddNewProfile left a file that does not load");
        if (added != kRaised && !Documented("SJP_AddNewProfile", added))
            Finding("SJP_AddNewProfile returned " + std::to_string(added));
        if (added == SJP_RESULT_SUCCESS) {
            CString value;
            bool found = false;
            tolerate(
                [&] { found = SJP_GetValueFromFile(m_xmlFile, newName, "AccessMethod", value); });
            if (!found || value != "m")
                Finding("an added profile is not found by its InternalName");
        }
    }

    void newFile() {
        const std::string path = ScratchFile("new.xml");
        RemoveFile(path);
        const std::string internalName = word();
        bool written = false;
        try {
            written = SJP_AddNewProfile2NewXMLFile(path, word(), "d", "1", internalName, "k", "m",
                                                   "c", "t");
        } catch (const _com_error&) {
            if (FileExists(path)) Finding("a refused new profile file was left behind");
            return;
        }
        if (!written) return;
        CStringList names;
        int listed = 0;
        tolerate([&] { listed = SJP_GetAllDestinationsFromFile(names, path); });
        if (listed != SJP_RESULT_SUCCESS || names != CStringList{internalName})
            Finding("a new profile file does not list its one profile");
    }

    std::string m_input;
    std::vector<std::string> m_words;
    ByteReader m_reader;
    std::string m_textFile;
    std::string m_xmlFile;
    CStringList m_destinations;
};

}  // namespace

int FuzzProfiles(const std::uint8_t* data, std::size_t size) {
    ProfileSession(std::string(reinterpret_cast<const char*>(data), size)).run();
    return 0;
}

}  // namespace zevxmlul::fuzz

#ifndef ZEVXMLUL_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return zevxmlul::fuzz::FuzzProfiles(data, size);
}
#endif
