// Fuzz target for CXmlCursor. The input is a document, optionally followed by
// "\n%%\n" and a program; without a separator the document's own bytes are
// the program. The document is loaded from a file and from text, the program
// runs every cursor operation (on up to three cursors that may share the
// document), and the result must survive a write and a reload.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::fuzz {

namespace {

// The cast makes the value negative, as failing HRESULTs are. It is the one error loadBothWays
// accepts from a text load.
constexpr HRESULT kNotUtf8 = static_cast<HRESULT>(0x80070459u);

// A zero byte counts as not ASCII because the text load gets a C string, which ends there, while
// the file holds the bytes after it as well.
bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80 || c == 0) return false;
    return true;
}

bool HasTopLevelElement(const CXmlCursor& cursor) {
    CXmlCursor probe(cursor);  // shares the document, keeps its own positions
    // The copy starts at the positions of the original, so without this the search could begin
    // past the only top-level element.
    probe.ClearPositions();
    return probe.SeekElement(nullptr);
}

// Makes bytes readable in a finding: a line break shows as \x0a. Only the first 400 bytes are
// shown, to keep messages short.
std::string Show(const std::string& text) {
    std::string shown;
    for (unsigned char c : text.substr(0, 400)) {
        if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    return shown;
}

// Runs one input from start to end. Every choice, from the operation to its arguments and the
// cursor it works on, is drawn from m_reader in order, so adding or removing a draw changes what a
// saved input does.
class Program {
public:
    // The reader is given a pointer into `program`, which FuzzCursor keeps alive for the whole
    // run.
    Program(const std::string& document, const std::string& program)
        : m_document(document),
          m_reader(reinterpret_cast<const std::uint8_t*>(program.data()), program.size()),
          m_documentFile(ScratchFile("document.xml")),
          m_outputFile(ScratchFile("output.xml")) {
        // No slot is ever left null; later steps replace a cursor but do not remove one.
        for (auto& cursor : m_cursors) cursor = std::make_unique<CXmlCursor>();
    }

    void run() {
        RemoveFile(m_outputFile);  // a later ReadFromFile must not see an earlier input's output
        loadBothWays();
        // Stops when the program's bytes run out, and after 200 steps at the latest, so a long
        // input cannot run without bound.
        for (int steps = 0; steps < 200 && !m_reader.empty(); ++steps) step();
        // All three cursors are checked at the end, including those the program never made active.
        for (auto& cursor : m_cursors) checkRoundTrip(*cursor);
    }

private:
    CXmlCursor& active() { return *m_cursors[m_active]; }

    // The file form and the text form must agree where the two forms see the
    // same characters: plain ASCII without a declared encoding.
    void loadBothWays() {
        WriteBytes(m_documentFile, m_document);
        const bool fromFile = m_cursors[0]->ReadFromFile(m_documentFile.c_str());
        bool fromText = false;
        try {
            fromText = m_cursors[1]->ReadFromText(m_document.c_str());
        } catch (const _com_error& error) {
            if (error.Error() != kNotUtf8)
                Finding("ReadFromText raised " + std::to_string(error.Error()));
            // Text that is not UTF-8 leaves nothing to compare. The file load on the first cursor
            // stands, and the program still runs.
            return;
        }
        if (!IsAscii(m_document) || m_document.find("encoding") != std::string::npos) return;
        if (fromFile != fromText)
            Finding("file and text loads disagree on " + Show(m_document) + ": file " +
                    std::to_string(fromFile) + ", text " + std::to_string(fromText));
        if (fromFile && m_cursors[0]->DocumentText() != m_cursors[1]->DocumentText())
            Finding("file and text loads give different trees for " + Show(m_document));
    }

    // Picks a name or text for an operation: null, empty, a vocabulary word, a slice of the
    // document, an awkward text, or up to 47 free bytes. Slices and vocabulary make it likelier
    // that a search finds something. Built strings are kept in m_pool because callers hold the raw
    // pointers, often two at once.
    const char* argument() {
        switch (m_reader.below(8)) {
        case 0: return nullptr;
        case 1: return "";
        case 2: return kVocabulary[m_reader.below(kVocabularySize)];
        case 3: {
            // An empty document has no offset to draw, so the slice is empty as well.
            if (m_document.empty()) return "";
            const std::size_t offset = m_reader.below(m_document.size());
            return m_pool.keep(m_document.substr(offset, m_reader.below(32)));
        }
        case 7: return m_pool.keep(AwkwardText(m_reader.byte()));
        default: return m_pool.keep(m_reader.bytes(m_reader.below(48)));
        }
    }

    // Null and empty count as the same when a value is read back: an element inserted with a null
    // text must read as "".
    static std::string orEmpty(const char* text) { return text != nullptr ? text : ""; }

    void expect(bool condition, const std::string& what) {
        if (!condition) Finding(what + " (document " + Show(m_document) + ")");
    }

    // A _com_error with a failing HRESULT is an accepted answer to odd arguments, and the program
    // goes on with the next step. Any other standard exception is a finding. Operations run from 0
    // to 26, and 26 is the default case of performOnCursors.
    void step() {
        const std::size_t operation = m_reader.below(27);
        if (m_trace) std::fprintf(stderr, "op %zu on cursor %zu\n", operation, m_active);
        try {
            perform(operation);
        } catch (const _com_error& error) {
            expect(error.Error() < 0, "a _com_error with a success HRESULT from operation " +
                                          std::to_string(operation));
        } catch (const std::exception& error) {
            Finding("operation " + std::to_string(operation) + " let " + error.what() + " escape");
        }
    }

    // Operations 0 to 10 load, write and read the document and work on the
    // element; 11 to 19 on the child element; the rest copy and replace
    // cursors, or write where no file can be.
    void perform(std::size_t operation) {
        if (operation <= 10) {
            performOnElement(operation);
        } else if (operation <= 19) {
            performOnChild(operation);
        } else {
            performOnCursors(operation);
        }
    }

    void performOnElement(std::size_t operation) {
        CXmlCursor& cursor = active();
        switch (operation) {
        // An odd byte loads the input's document again, an even one loads a drawn argument.
        case 0: cursor.ReadFromText(m_reader.byte() & 1 ? m_document.c_str() : argument()); break;
        case 1: {
            // Two files this target writes, a folder, a path that does not exist and an empty
            // path. The result is ignored, as only an escaping exception matters here.
            const char* paths[] = {m_documentFile.c_str(), m_outputFile.c_str(),
                                   ScratchFolder().c_str(), "/nonexistent-folder/x.xml", ""};
            cursor.ReadFromFile(paths[m_reader.below(5)]);
            break;
        }
        case 2:
            // The full round trip is costly; later writes in one program only
            // check that the file loads as it should.
            if (m_fullRoundTrips++ < 2) {
                checkRoundTrip(cursor);
            } else {
                cursor.WriteToFile(m_outputFile.c_str());
                CXmlCursor reader;
                // The file must load exactly when the cursor's document has a top-level element; a
                // document without one must be refused.
                expect(reader.ReadFromFile(m_outputFile.c_str()) == HasTopLevelElement(cursor),
                       "a written document does not load as it should: " +
                           Show(ReadBytes(m_outputFile)));
            }
            break;
        case 3: cursor.DocumentText(); break;
        case 4: cursor.ClearPositions(); break;
        case 5: {
            const char* name = argument();
            // A null or empty name matches any element, so there is no name to compare.
            if (cursor.SeekElement(name) && name != nullptr && *name != '\0')
                expect(cursor.ElementName() == name, "SeekElement found another name");
            break;
        }
        case 6: cursor.ElementName(); break;
        case 7: cursor.ElementAttribute(argument()); break;
        case 8: cursor.ElementText(); break;
        case 9: {
            const char* name = argument();
            const char* text = argument();
            // A successful insert is expected to leave the main position on the new element, which
            // is why the plain read calls can check it.
            if (cursor.InsertElementAfter(name, text)) {
                expect(cursor.ElementName() == orEmpty(name), "InsertElementAfter: wrong name");
                expect(cursor.ElementText() == orEmpty(text), "InsertElementAfter: wrong text");
            }
            break;
        }
        case 10: cursor.ClearChildPosition(); break;
        }
    }

    void performOnChild(std::size_t operation) {
        CXmlCursor& cursor = active();
        switch (operation) {
        case 11: {
            const char* name = argument();
            if (cursor.SeekChildElement(name) && name != nullptr && *name != '\0')
                expect(cursor.ChildElementName() == name, "SeekChildElement found another name");
            break;
        }
        case 12: cursor.DescendIntoChild(); break;
        case 13: cursor.AscendToParent(); break;
        case 14: cursor.ChildElementName(); break;
        case 15: cursor.ChildElementText(); break;
        case 16: {
            const char* name = argument();
            const char* text = argument();
            // The same expectation as for the main position: the child position ends on the
            // inserted element.
            if (cursor.InsertChildElementAfter(name, text)) {
                expect(cursor.ChildElementName() == orEmpty(name),
                       "InsertChildElementAfter: wrong name");
                expect(cursor.ChildElementText() == orEmpty(text),
                       "InsertChildElementAfter: wrong text");
            }
            break;
        }
        case 17: {
            const char* name = argument();
            const char* value = argument();
            if (cursor.AssignAttribute(name, value))
                expect(cursor.ElementAttribute(name) == orEmpty(value),
                       "AssignAttribute: value not read back");
            break;
        }
        case 18: {
            const char* name = argument();
            const char* value = argument();
            cursor.AssignChildAttribute(name, value);
            break;
        }
        case 19: {
            const char* text = argument();
            // Only the beginning is compared: after writing "ab", a child text that reads "abcd"
            // passes, while "a" does not.
            if (cursor.ReplaceChildElementText(text))
                expect(
                    cursor.ChildElementText().compare(0, orEmpty(text).size(), orEmpty(text)) == 0,
                    "ReplaceChildElementText: text not read back");
            break;
        }
        }
    }

    void performOnCursors(std::size_t operation) {
        CXmlCursor& cursor = active();
        switch (operation) {
        case 20: cursor.DeleteElement(); break;
        case 21: (void)cursor.ErrorText(); break;
        // The target may be the active cursor itself, which then gets a copy of its own state.
        case 22: *m_cursors[m_reader.below(3)] = CXmlCursor(cursor); break;
        // The right side is evaluated first, so the source index is drawn before the target's.
        // Both can be the same, which exercises self-assignment.
        case 23: *m_cursors[m_reader.below(3)] = *m_cursors[m_reader.below(3)]; break;
        case 24: m_active = m_reader.below(3); break;
        case 25: m_cursors[m_reader.below(3)] = std::make_unique<CXmlCursor>(); break;
        default: {
            // A write that cannot succeed must raise and leave the document usable.
            const std::string folder = ScratchFolder();
            const std::string targets[] = {folder, folder + "/missing/x.xml", ""};
            bool raised = false;
            try {
                cursor.WriteToFile(targets[m_reader.below(3)].c_str());
            } catch (const _com_error&) {
                raised = true;
            }
            expect(raised, "a write to an impossible path did not raise");
            break;
        }
        }
    }

    // Written and loaded again, the document must be the same tree; loading
    // the text and loading the file must agree; a second round changes
    // nothing at all.
    void checkRoundTrip(CXmlCursor& cursor) {
        // Saved before anything is written, as the reference for both the file load and the text
        // load below.
        const std::string before = cursor.DocumentText();
        const bool hasRoot = HasTopLevelElement(cursor);
        // Without this, a file left by an earlier write could load and hide a write that produced
        // nothing.
        RemoveFile(m_outputFile);
        cursor.WriteToFile(m_outputFile.c_str());
        CXmlCursor reloaded;
        if (reloaded.ReadFromFile(m_outputFile.c_str()) != hasRoot)
            Finding("a written document " +
                    std::string(hasRoot ? "does not load" : "loads without a root") + ": " +
                    Show(before));
        // A document without a root cannot be loaded again, so the refused load was the whole
        // check.
        if (!hasRoot) return;
        const std::string after = reloaded.DocumentText();
        // Space between tags may change in the first write and load, so it is left out of this
        // comparison alone.
        if (WithoutInterTagSpace(after) != WithoutInterTagSpace(before))
            Finding("the reloaded tree differs\nbefore: " + Show(before) +
                    "\nafter:  " + Show(after));

        CXmlCursor fromText;
        // Loading the saved text must give exactly what the file gave, spaces included.
        if (!fromText.ReadFromText(before.c_str()) || fromText.DocumentText() != after)
            Finding("the document's own text does not load as its file does: " + Show(before));

        reloaded.WriteToFile(m_outputFile.c_str());
        CXmlCursor again;
        // The first round has settled the spacing, so from here the text must stay the same byte
        // for byte.
        if (!again.ReadFromFile(m_outputFile.c_str()) || again.DocumentText() != after)
            Finding("a second write and load changed the document: " + Show(after));
    }

    std::string m_document;
    ByteReader m_reader;
    StringPool m_pool;
    std::string m_documentFile;
    std::string m_outputFile;
    // Held by pointer so that a step can put a new cursor in a slot while the others stay as they
    // are.
    std::array<std::unique_ptr<CXmlCursor>, 3> m_cursors;
    // Index of the cursor the next step works on. It must stay below 3, as active() does not check
    // it.
    std::size_t m_active = 0;
    // Counts over all cursors of one program; the final checks in run() do not count towards it.
    int m_fullRoundTrips = 0;
    bool m_trace = std::getenv("ZEVXMLUL_FUZZ_TRACE") != nullptr;  // prints each step, for triage
};

}  // namespace

// Runs one input. Steps handle their own _com_error, so one that arrives here comes from the first
// loads or from the final round trips, where none is acceptable.
int FuzzCursor(const std::uint8_t* data, std::size_t size) {
    std::string document;
    std::string program;
    SplitInput(data, size, document, program);
    if (program.empty()) program = document;
    try {
        Program(document, program).run();
    } catch (const _com_error& error) {
        Finding(std::string("a round trip raised ") + error.what());
    }
    return 0;
}

}  // namespace zevxmlul::fuzz

#ifndef ZEVXMLUL_FUZZ_REPLAY
// The entry point libFuzzer looks up by this exact name, hence the C linkage. A build that defines
// ZEVXMLUL_FUZZ_REPLAY leaves it out and can call FuzzCursor directly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return zevxmlul::fuzz::FuzzCursor(data, size);
}
#endif
