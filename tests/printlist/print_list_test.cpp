// Print lists: starting, extending and reading them, hand-made lists, and the
// files an update must never destroy.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "printlist/print_list_text.h"
#include "support/com_errors.h"
#include "support/test_files.h"
#include "zevxmlul/document_cache.h"
#include "zevxmlul/last_error.h"
#include "zevxmlul/printlist.h"
#include "zevxmlul/xml_cursor.h"

namespace zevxmlul::test {
namespace {

// ZEVXMLUL_FIXTURES is not defined here, so the build has to supply it as a string. Tests read
// fixtures through this path and write what they read to a temporary folder, which leaves the
// originals untouched by updates.
std::string fixture(const std::string& name) { return std::string(ZEVXMLUL_FIXTURES) + "/" + name; }

// A document as the library serialises it: comparisons then ignore layout
// but see every element, attribute (in order) and text.
std::string documentIn(const std::string& path) {
    // The load is checked with EXPECT, not ASSERT, because ASSERT needs a function returning void.
    // After a failed load the helper therefore still returns a text, and the caller's comparison
    // runs as well.
    CXmlCursor cursor;
    EXPECT_TRUE(cursor.ReadFromFile(path.c_str())) << path;
    return cursor.DocumentText();
}

// Builds the expected side of a comparison. The literal goes through the same parser and writer as
// the file read by documentIn, so it needs no XML declaration or line breaks: `<printlist/>` here
// equals the CR LF text of a new list.
std::string documentFrom(const std::string& xml) {
    CXmlCursor cursor;
    EXPECT_TRUE(cursor.ReadFromText(xml.c_str())) << xml;
    return cursor.DocumentText();
}

// Fills the fields in the order name, value, flags. An empty name or value stands for "not given":
// the entry is then written without a name attribute or without text.
CpmParameter makeParameter(CString name, CString value, CStringList flags = {}) {
    return CpmParameter{std::move(name), std::move(value), std::move(flags)};
}

// The order is name, sequence, type, and the sequence is text, not a number. An empty sequence or
// type leaves that attribute out of the written element.
CpmFile makeFile(CString name, CString sequence = "", CString type = "") {
    return CpmFile{std::move(name), std::move(sequence), std::move(type)};
}

// For tests that expect reading to succeed. A false result is recorded as a failure and the list
// is returned all the same, so the caller's own comparison still reports what was found.
CStringList fileList(const std::string& path) {
    CStringList names;
    EXPECT_TRUE(PM_GetFileList(path, names)) << path;
    return names;
}

// Both updates, for cases that hold for either of them.
struct Update {
    // Goes into SCOPED_TRACE, so a failure inside a loop over both updates names the one that
    // caused it.
    const char* name;
    // Takes just the path, since the entry to add is fixed inside the lambda. It passes on the
    // export's bool; what the export raises goes through it to the test's raised().
    std::function<bool(const std::string&)> call;
    const char* newListXml;  // what the call writes on a path without a print list
};

// The entry in each lambda and its newListXml belong together: changing "copies" or "a.prn" in one
// means changing the other. Both entries are non-empty, because an empty one would be refused
// before the file matters to the test.
const Update kUpdates[] = {
    {"PM_AddParameter",
     [](const std::string& path) { return PM_AddParameter(path, makeParameter("copies", "2")); },
     "<printlist><parameters><parameter "
     "name=\"copies\">2</parameter></parameters><files/></printlist>"},
    {"PM_AddFiles",
     [](const std::string& path) { return PM_AddFiles(path, makeFile("a.prn", "1", "prn")); },
     "<printlist><parameters/><files><file sequence=\"1\" "
     "type=\"prn\">a.prn</file></files></printlist>"},
};

// --- Starting a print list ----------------------------------------------------

TEST(NewPrintList, EmptyTextIsTheBareRootWithCrLf) {
    // The string is built from pointer and size, so a size constant that is too small or too large
    // shows up. Built from the pointer alone it would end at the terminator and hide that.
    EXPECT_EQ(std::string(printlist::kEmptyPrintListText, printlist::kEmptyPrintListSize),
              "<?xml version=\"1.0\"?>\r\n<printlist/>\r\n");
    EXPECT_EQ(documentFrom(printlist::kEmptyPrintListText), documentFrom("<printlist/>"));
}

// The order matters to later calls: PM_AddFiles looks for `files` after `parameters`, so a list
// started by a parameter must already hold an empty `files` behind it to be extendable.
TEST(NewPrintList, AddParameterWritesParametersThenEmptyFiles) {
    struct Case {
        CpmParameter parameter;
        const char* parameterXml;
    };
    // Name, value and flags are left empty in turn. An empty name gives no attribute and an empty
    // value gives no text, but an empty flag still gives `<flag/>`: {"duplex", ""} becomes two
    // flag elements. One non-empty flag list is enough for the parameter to be accepted.
    const Case cases[] = {
        {makeParameter("copies", "2"), "<parameter name=\"copies\">2</parameter>"},
        {makeParameter("", "", {"duplex", ""}),
         "<parameter><flag>duplex</flag><flag/></parameter>"},
        {makeParameter("tray", "upper", {"a", "b"}),
         "<parameter name=\"tray\">upper<flag>a</flag><flag>b</flag></parameter>"},
        {makeParameter("staple", ""), "<parameter name=\"staple\"/>"},
        {makeParameter("", "loose"), "<parameter>loose</parameter>"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("list.xml");
        ASSERT_TRUE(PM_AddParameter(path, c.parameter)) << c.parameterXml;
        EXPECT_EQ(documentIn(path),
                  documentFrom(std::string("<printlist><parameters>") + c.parameterXml +
                               "</parameters><files/></printlist>"));
        // listFolder ends each name with a line break. Comparing the whole listing also catches a
        // temporary file or an `.unreadable` copy left beside the new list.
        EXPECT_EQ(listFolder(dir.path()), "list.xml\n");
    }
}

TEST(NewPrintList, AddFilesWritesEmptyParametersThenTheFile) {
    struct Case {
        CpmFile file;
        const char* fileXml;
    };
    // The four combinations of sequence and type given or left out, then a sequence with blanks
    // around it, which must come back untrimmed and need not be a number.
    const Case cases[] = {
        {makeFile("a.pdf", "3", "pdf"), "<file sequence=\"3\" type=\"pdf\">a.pdf</file>"},
        {makeFile("a.pdf"), "<file>a.pdf</file>"},
        {makeFile("a.pdf", "7"), "<file sequence=\"7\">a.pdf</file>"},
        {makeFile("a.pdf", "", "ps"), "<file type=\"ps\">a.pdf</file>"},
        // The sequence is kept as the caller's text.
        {makeFile("a.pdf", " first ", "ps"), "<file sequence=\" first \" type=\"ps\">a.pdf</file>"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("list.xml");
        ASSERT_TRUE(PM_AddFiles(path, c.file)) << c.fileXml;
        EXPECT_EQ(documentIn(path), documentFrom(std::string("<printlist><parameters/><files>") +
                                                 c.fileXml + "</files></printlist>"));
        EXPECT_EQ(listFolder(dir.path()), "list.xml\n");
    }
}

// A parameter counts as empty when name, value and flags are all empty. For a file the name
// decides alone: sequence "1" and type "pdf" do not save an entry without a name. Refusal is a
// false result here, not something raised.
TEST(NewPrintList, EmptyInputIsRefusedWithoutCreatingTheFile) {
    TempDir dir;
    const std::string path = dir.file("list.xml");
    EXPECT_FALSE(PM_AddParameter(path, makeParameter("", "")));
    EXPECT_FALSE(PM_AddFiles(path, makeFile("", "1", "pdf")));
    EXPECT_EQ(listFolder(dir.path()), "");
}

// --- Extending a print list ---------------------------------------------------

TEST(ExistingPrintList, EntriesAreAppendedInCallOrder) {
    TempDir dir;
    const std::string path = dir.file("list.xml");
    ASSERT_TRUE(PM_AddParameter(path, makeParameter("copies", "2", {"collate"})));
    ASSERT_TRUE(PM_AddFiles(path, makeFile("a.prn", "2", "prn")));
    ASSERT_TRUE(PM_AddParameter(path, makeParameter("tray", "upper")));
    ASSERT_TRUE(PM_AddFiles(path, makeFile("b.prn")));
    // The name a.prn is already in the list. It is added a second time, not merged with or moved
    // from its first place.
    ASSERT_TRUE(PM_AddFiles(path, makeFile("a.prn", "1")));

    EXPECT_EQ(documentIn(path),
              documentFrom("<printlist><parameters>"
                           "<parameter name=\"copies\">2<flag>collate</flag></parameter>"
                           "<parameter name=\"tray\">upper</parameter>"
                           "</parameters><files>"
                           "<file sequence=\"2\" type=\"prn\">a.prn</file>"
                           "<file>b.prn</file>"
                           "<file sequence=\"1\">a.prn</file>"
                           "</files></printlist>"));
    // Names come back in document order, not by sequence: a.prn with sequence 2 stays ahead of
    // a.prn with sequence 1, and the repeated name is listed twice.
    EXPECT_EQ(fileList(path), (CStringList{"a.prn", "b.prn", "a.prn"}));
    EXPECT_EQ(listFolder(dir.path()), "list.xml\n");
}

TEST(ExistingPrintList, RefusedEmptyInputLeavesTheFile) {
    TempDir dir;
    const std::string path = dir.file("list.xml");
    ASSERT_TRUE(PM_AddFiles(path, makeFile("a.prn")));
    const std::string before = readFile(path);

    EXPECT_FALSE(PM_AddParameter(path, makeParameter("", "")));
    EXPECT_FALSE(PM_AddFiles(path, makeFile("")));
    // Compares bytes instead of documents, so a change in layout alone would fail too.
    EXPECT_EQ(readFile(path), before);
}

// Each fixture copied fresh for each call: what every export makes of it,
// and an update that fails leaves the bytes as they were.
TEST(HandMadePrintLists, WhatEachExportFindsInThem) {
    // Each bool is the result expected from the export of that name; fileNames is the list
    // afterwards, which must be empty when getFileList is false.
    struct Case {
        const char* fixture;
        bool addParameter;
        bool addFiles;
        bool getFileList;
        CStringList fileNames;
    };
    // In files_before_parameters.xml a parameter can be added, but no `files` follows
    // `parameters`, so PM_AddFiles returns false while reading still finds both names. In the last
    // row the file without text yields an empty name and keeps its place, the foreign element
    // yields nothing, and the accented name comes back as UTF-8.
    const Case cases[] = {
        // Updates look for `files` only after `parameters`; reading anywhere.
        {"files_before_parameters.xml", true, false, true, {"b.pdf", "a.prn"}},
        {"other_root.xml", false, false, false, {}},
        {"no_parameters.xml", false, false, true, {"only.prn"}},
        {"no_files_after_parameters.xml", true, false, false, {}},
        // Comments, tab indentation, CR LF, Latin-1, a foreign element among
        // the files and a file without text.
        {"hand_made.xml", true, true, true, {"caf\xc3\xa9.ps", "", "notes.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string original = readFile(fixture(c.fixture));
        TempDir dir;
        const std::string path = dir.file("list.xml");
        // Takes the expected result of the call just made. A successful update may change the
        // bytes, so they are compared only after a refused one; the folder listing is checked in
        // both cases.
        const auto expectUnchangedUnless = [&](bool changed) {
            if (!changed) {
                EXPECT_EQ(readFile(path), original);
            }
            EXPECT_EQ(listFolder(dir.path()), "list.xml\n");
        };

        writeFile(path, original);
        EXPECT_EQ(PM_AddParameter(path, makeParameter("new", "1")), c.addParameter);
        expectUnchangedUnless(c.addParameter);

        // The original is written again because the parameter call may have changed the file, and
        // each export must be judged on the untouched fixture.
        writeFile(path, original);
        EXPECT_EQ(PM_AddFiles(path, makeFile("new.prn")), c.addFiles);
        expectUnchangedUnless(c.addFiles);

        writeFile(path, original);
        // Starts with an entry so the comparison shows that the call clears the list, also when it
        // returns false.
        CStringList names{"left over"};
        EXPECT_EQ(PM_GetFileList(path, names), c.getFileList);
        EXPECT_EQ(names, c.fileNames);
        EXPECT_EQ(readFile(path), original);
    }
}

TEST(HandMadePrintLists, NewEntriesLandAtTheEndOfTheirElement) {
    TempDir dir;
    const std::string path = dir.file("list.xml");

    writeFile(path, readFile(fixture("files_before_parameters.xml")));
    // Only the `parameters` element grows: the new entry follows "copies", and `files` keeps its
    // place in front although a list started by the library has the other order.
    ASSERT_TRUE(PM_AddParameter(path, makeParameter("tray", "", {"upper"})));
    EXPECT_EQ(documentIn(path),
              documentFrom("<printlist><files>"
                           "<file sequence=\"2\" type=\"pdf\">b.pdf</file>"
                           "<file sequence=\"1\">a.prn</file>"
                           "</files><parameters>"
                           "<parameter name=\"copies\">2</parameter>"
                           "<parameter name=\"tray\"><flag>upper</flag></parameter>"
                           "</parameters></printlist>"));

    writeFile(path, readFile(fixture("hand_made.xml")));
    // The new entry goes behind the last child of `files`. Comments, the `notes` element and the
    // foreign `other` element must survive the rewrite in their old places.
    ASSERT_TRUE(PM_AddFiles(path, makeFile("last.ps", "11", "ps")));
    EXPECT_EQ(documentIn(path),
              documentFrom("<!-- kept by hand --><printlist><parameters>"
                           "<parameter name=\"tray\">upper<flag>duplex</flag></parameter>"
                           "</parameters>"
                           "<notes>two files, one without a name</notes>"
                           "<files>"
                           "<file sequence=\"10\" type=\"ps\">caf\xc3\xa9.ps</file>"
                           "<!-- removed: <file>old.ps</file> -->"
                           "<file/>"
                           "<other>not a file</other>"
                           "<file type=\"txt\">notes.txt</file>"
                           "<file sequence=\"11\" type=\"ps\">last.ps</file>"
                           "</files></printlist>"));
}

// --- Reading file names -------------------------------------------------------

TEST(PM_GetFileList, EmptiesTheListAndFailsWithoutAPrintList) {
    TempDir dir;
    const std::string missing = dir.file("missing.xml");
    const std::string broken = dir.file("broken.xml");
    writeFile(broken, readFile(fixture("truncated.xml")));

    // Three ways to have no list: no file, a file that does not parse, and a folder. Reading
    // answers all of them with false and an empty list, whereas an update raises for a folder.
    for (const std::string& path : {missing, broken, dir.path()}) {
        CStringList names{"left over"};
        EXPECT_FALSE(PM_GetFileList(path, names)) << path;
        EXPECT_TRUE(names.empty()) << path;
    }
    // Reading must not start a list the way an update does on a missing path.
    EXPECT_FALSE(fileExists(missing));
}

TEST(PM_GetFileList, EmptyFilesGivesAnEmptyList) {
    TempDir dir;
    const std::string path = dir.file("list.xml");
    // Adding a parameter leaves an empty `files` element behind. That is enough for reading to
    // succeed with no names; without the element, as in no_files_after_parameters.xml, it returns
    // false.
    ASSERT_TRUE(PM_AddParameter(path, makeParameter("copies", "1")));
    CStringList names{"left over"};
    EXPECT_TRUE(PM_GetFileList(path, names));
    EXPECT_TRUE(names.empty());
}

// --- Files an update must not destroy ----------------------------------------

TEST(UnloadableFile, IsKeptBesideTheNewPrintList) {
    for (const Update& update : kUpdates) {
        SCOPED_TRACE(update.name);
        TempDir dir;
        const std::string path = dir.file("list.xml");
        const std::string typo = readFile(fixture("truncated.xml"));
        writeFile(path, typo);

        // The update succeeds although the old text cannot be parsed: the old bytes go to
        // list.xml.unreadable and path gets a list holding just the new entry.
        ASSERT_TRUE(update.call(path));
        EXPECT_EQ(documentIn(path), documentFrom(update.newListXml));
        EXPECT_EQ(readFile(path + ".unreadable"), typo);
        EXPECT_EQ(listFolder(dir.path()), "list.xml\nlist.xml.unreadable\n");

        // Every copy is kept: later ones take the next free name.
        writeFile(path, "");
        // An empty file counts as unloadable too. The name list.xml.unreadable is already taken by
        // the first text, so this copy goes to list.xml.unreadable.1.
        ASSERT_TRUE(update.call(path));
        EXPECT_EQ(readFile(path + ".unreadable"), typo);
        EXPECT_EQ(readFile(path + ".unreadable.1"), "");
        writeFile(path, "<printlist>2");
        // Frees the plain name while `.1` stays. The next copy must take the first free name, so
        // it lands in list.xml.unreadable again and not in `.2`.
        std::filesystem::remove(path + ".unreadable");
        ASSERT_TRUE(update.call(path));
        EXPECT_EQ(readFile(path + ".unreadable"), "<printlist>2");
        writeFile(path, "<printlist>3");
        // Now the plain name and `.1` are both taken, which leaves `.2` for the text
        // "<printlist>3".
        ASSERT_TRUE(update.call(path));
        EXPECT_EQ(readFile(path + ".unreadable.2"), "<printlist>3");
        // Still a single entry after four updates, since each of them met an unloadable text and
        // started a new list.
        EXPECT_EQ(documentIn(path), documentFrom(update.newListXml));
        EXPECT_EQ(listFolder(dir.path()),
                  "list.xml\nlist.xml.unreadable\nlist.xml.unreadable.1\nlist.xml.unreadable.2\n");

        // A loadable list is never copied.
        ASSERT_TRUE(update.call(path));
        // Four names as before: this fifth update found the list that the fourth one wrote, so it
        // extended it and copied nothing.
        EXPECT_EQ(listFolder(dir.path()),
                  "list.xml\nlist.xml.unreadable\nlist.xml.unreadable.1\nlist.xml.unreadable.2\n");
    }
}

// Documents that libxml2 loads, with its warnings and the errors it
// recovers from, are print lists like any other: the entry is added beside
// the old ones, references stay as written, and no copy is made.
TEST(ReadableFile, WithWhatLibxml2RecoversFromIsExtended) {
    const struct {
        const char* fixture;
        const char* keeps;  // as written back
    } cases[] = {
        {"undeclared_entity_external_subset.xml",
         "<file sequence=\"1\" type=\"pdf\">&foo;.pdf</file>"},
        {"xml_id_not_ncname.xml", "<printlist xml:id=\"23\">"},
        {"predefined_entity_redeclared.xml",
         "<file sequence=\"1\" type=\"pdf\">a&amp;b&lt;c.pdf</file>"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fixture);
        TempDir dir;
        const std::string path = dir.file("list.xml");
        writeFile(path, readFile(fixture(row.fixture)));
        // Resets the record so that the check after the update sees what this call left, not an
        // error from an earlier test or row.
        ClearLastError();
        ASSERT_TRUE(PM_AddFiles(path, makeFile("new.pdf", "2", "pdf"))) << LastErrorMessage();
        EXPECT_EQ(LastError().kind, ErrorKind::None) << LastErrorMessage();
        const std::string written = readFile(path);
        // Searches the raw bytes, because the point is how a reference is spelled in the file:
        // `&foo;` must still be a reference and `a&amp;b` must still be escaped.
        EXPECT_NE(written.find(row.keeps), std::string::npos) << written;
        EXPECT_NE(written.find("<file sequence=\"2\" type=\"pdf\">new.pdf</file>"),
                  std::string::npos)
            << written;
        EXPECT_EQ(listFolder(dir.path()), "list.xml\n");
        CStringList names;
        ASSERT_TRUE(PM_GetFileList(path, names));
        // One name from the fixture and the one just added, so the extended file also loads again
        // for reading.
        EXPECT_EQ(names.size(), 2u);
    }
}

// Well-formed documents that the library does not read (past one of its
// limits, or with a reference libxml2 would drop from an attribute value)
// refuse the update, leave the file as it was and make no copy.
TEST(ReadableFile, PastTheLibrarysLimitsRefusesTheUpdate) {
    // The line is where the library reports the problem in the fixture, counted from 1. Adding or
    // removing lines above that place in a fixture changes the number expected here.
    const struct {
        const char* name;
        int line;
    } cases[] = {{"undeclared_entity_in_attribute.xml", 3},
                 {"more_attributes_than_the_limit.xml", 2}};
    for (const auto& [name, line] : cases) {
        SCOPED_TRACE(name);
        for (const Update& update : kUpdates) {
            SCOPED_TRACE(update.name);
            TempDir dir;
            const std::string path = dir.file("list.xml");
            const std::string bytes = readFile(fixture(name));
            writeFile(path, bytes);
            // Here the update raises instead of returning false, which sets a document that cannot
            // be handled apart from one that merely lacks the element to extend.
            EXPECT_EQ(raised([&] { update.call(path); }),
                      hex(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)));
            // The record has to say which limit-type error it was and where: the path as the
            // caller gave it and the line inside the file.
            EXPECT_EQ(LastError().kind, ErrorKind::LimitExceeded);
            EXPECT_EQ(LastError().file, path);
            EXPECT_EQ(LastError().line, line);
            EXPECT_EQ(readFile(path), bytes);
            EXPECT_EQ(listFolder(dir.path()), "list.xml\n");
        }
    }
}

TEST(UnloadableFile, StaysWhenItsCopyCannotBeWritten) {
    for (const Update& update : kUpdates) {
        SCOPED_TRACE(update.name);
        TempDir dir;
        const std::string path = dir.file("list.xml");
        writeFile(path, "<printlist>");
        // The free name leads into a folder that is not there.
        std::error_code linked;
        // The link dangles: its target lies in a folder that does not exist. The name therefore
        // looks free when the copy is to be made, but writing through it fails with a path error.
        std::filesystem::create_symlink(dir.file("missing/copy"), path + ".unreadable", linked);
        // Some systems or accounts may not create symbolic links. The test is then skipped, since
        // without the link the copy would succeed.
        if (linked) GTEST_SKIP() << "no symbolic links here: " << linked.message();

        EXPECT_EQ(raised([&] { update.call(path); }),
                  hex(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)));
        EXPECT_EQ(readFile(path), "<printlist>");
        // The second name is the link made above. No `.unreadable.1` may appear: a copy that fails
        // ends the update instead of trying the next name.
        EXPECT_EQ(listFolder(dir.path()), "list.xml\nlist.xml.unreadable\n");
    }
}

TEST(UnloadableFile, WithAnotherNameIsNotReplaced) {
    // A list torn by a write through its other name cannot be told from a
    // broken one here: it stays, and no copy is made.
#ifdef _WIN32
    GTEST_SKIP() << "Windows writes by rename, whatever the file's links";
#endif
    // The same torn text under a single name would be copied aside and replaced, as in
    // IsKeptBesideTheNewPrintList. The second hard link is what turns the update into an error.
    for (const Update& update : kUpdates) {
        SCOPED_TRACE(update.name);
        TempDir dir;
        const std::string path = dir.file("list.xml");
        writeFile(path, "<printlist><parameters/><files><file sequence=\"1\" typ");
        std::filesystem::create_hard_link(path, dir.file("other.xml"));

        // Checks that something is raised without fixing the code; the record below carries the
        // reason, which is the parse error of the old text.
        EXPECT_NE(raised([&] { update.call(path); }), "");
        EXPECT_EQ(LastError().kind, ErrorKind::NotWellFormed);
        EXPECT_EQ(readFile(path), "<printlist><parameters/><files><file sequence=\"1\" typ");
        EXPECT_EQ(listFolder(dir.path()), "list.xml\nother.xml\n");
    }
}

TEST(UnloadableFile, ThatCannotBeReadIsNotReplaced) {
    for (const Update& update : kUpdates) {
        SCOPED_TRACE(update.name);
        TempDir dir;

        // A folder where the print list should be.
        const std::string folder = dir.file("folder.xml");
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        // The path exists but cannot be read as a file, so nothing could be copied aside. The
        // update must raise and must not put a file into the folder or replace it.
        EXPECT_EQ(raised([&] { update.call(folder); }), hex(E_ACCESSDENIED));
        EXPECT_EQ(listFolder(folder), "");

        // A file without read permission (root reads it all the same).
        const std::string path = dir.file("list.xml");
        writeFile(path, "<printlist/>");
        // Mode 0200 leaves the owner write permission only. The list could be overwritten but not
        // read, which is the case where replacing it would lose content unseen.
        ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
        // Asks whether this process can really read the file. Root can despite the mode, and the
        // expectation of a refusal would then not hold, so it is left out.
        if (::access(path.c_str(), R_OK) != 0) {
            EXPECT_EQ(raised([&] { update.call(path); }), hex(E_ACCESSDENIED));
            ::chmod(path.c_str(), 0600);
            // Permission to read was given back just before, as this comparison could not open the
            // file otherwise.
            EXPECT_EQ(readFile(path), "<printlist/>");
        }
        EXPECT_EQ(listFolder(dir.path()), "folder.xml\nlist.xml\n");
    }
}

TEST(ReadOnlyPrintList, UpdatesRaiseAccessDeniedAndLeaveTheBytes) {
    for (const Update& update : kUpdates) {
        SCOPED_TRACE(update.name);
        TempDir dir;
        const std::string path = dir.file("list.xml");
        const std::string original = readFile(fixture("hand_made.xml"));
        writeFile(path, original);
        // The fixture loads and accepts either entry, as the table in WhatEachExportFindsInThem
        // shows, so the refusal below comes from the file mode and not from the content.
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

        EXPECT_EQ(raised([&] { update.call(path); }), hex(E_ACCESSDENIED));
        EXPECT_EQ(readFile(path), original);
        EXPECT_EQ(listFolder(dir.path()), "list.xml\n");
    }
}

TEST(RefusedText, RaisesAndLeavesTheFile) {
    const HRESULT notUtf8 = HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> call;
        HRESULT raised;
    };
    // The byte 0xff never occurs in UTF-8, and 0xc3 opens a two-byte character whose second byte
    // is absent; both give the translation error. Bytes 0x01 and 0x02 are valid UTF-8 but not
    // allowed in XML 1.0, hence the other code. A hex escape in C++ swallows all hex digits after
    // it, so the character following one, here a dot, matters when these strings are edited.
    const Case cases[] = {
        {"file name not UTF-8",
         [](const std::string& p) { return PM_AddFiles(p, makeFile("a\xff.prn")); }, notUtf8},
        {"control character in a file name",
         [](const std::string& p) { return PM_AddFiles(p, makeFile("a\x01.prn")); }, E_INVALIDARG},
        {"control character in a type",
         [](const std::string& p) { return PM_AddFiles(p, makeFile("a.prn", "1", "\x02")); },
         E_INVALIDARG},
        {"control character in a value",
         [](const std::string& p) { return PM_AddParameter(p, makeParameter("n", "\x01")); },
         E_INVALIDARG},
        {"flag not UTF-8",
         [](const std::string& p) {
             // The first flag is fine and the second is not, so checking just the first flag would
             // let this through.
             return PM_AddParameter(p, makeParameter("n", "v", {"ok", "\xc3"}));
         },
         notUtf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("list.xml");
        // First round, on a path without a file: the text must be rejected before a new list is
        // created.
        EXPECT_EQ(raised([&] { c.call(path); }), hex(c.raised));
        EXPECT_EQ(listFolder(dir.path()), "");

        // Second round, on an existing list: the same call must raise the same code and leave the
        // bytes alone.
        ASSERT_TRUE(PM_AddFiles(path, makeFile("a.prn")));
        const std::string before = readFile(path);
        EXPECT_EQ(raised([&] { c.call(path); }), hex(c.raised));
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(listFolder(dir.path()), "list.xml\n");
    }
}

// A list far larger than one piece of a streamed write: the file an update
// writes holds the bytes of the whole document's text, whether the library's
// writer makes them all or gives up near the end (a namespace) and leaves
// the document to libxml2; the next call takes the tree it wrote from the
// document cache.
TEST(LargePrintList, UpdatesWriteTheWholeDocumentsText) {
    const char* const tails[] = {"", "<file xmlns:x=\"urn:x\" x:n=\"1\">last.pdf</file>"};
    for (const char* tail : tails) {
        // The 6000 entries take 47 characters each plus twice the digits of the number, 327780
        // characters in all. The tail comes last so that a writer giving up on the namespace has
        // already produced nearly the whole text.
        std::string entries;
        for (int i = 0; i < 6000; ++i)
            entries += "<file sequence=\"" + std::to_string(i) + "\" type=\"pdf\">/spool/" +
                       std::to_string(i) + ".pdf</file>";
        entries += tail;
        const std::string head = "<printlist><parameters/><files>";
        const std::string end = "</files></printlist>";
        TempDir folder;
        const std::string path = folder.file("list.xml");
        writeFile(path, head + entries + end);

        ASSERT_TRUE(PM_AddFiles(path, CpmFile{"new.pdf", "7", "pdf"})) << tail;
        const std::string added = "<file sequence=\"7\" type=\"pdf\">new.pdf</file>";
        // Compares raw bytes with the serialised text instead of using documentIn, because parsing
        // the file again would hide differences in how it was written. The new entry stands behind
        // the tail.
        EXPECT_EQ(readFile(path), documentFrom(head + entries + added + end)) << tail;

        // Taken after the update and before the read, so the difference measured below belongs to
        // PM_GetFileList alone.
        const DocumentCacheCounts before = CurrentDocumentCacheCounts();
        CStringList names;
        ASSERT_TRUE(PM_GetFileList(path, names));
        // 6000 generated entries and the new one make 6001; the non-empty tail is itself a `file`
        // element and adds one more.
        EXPECT_EQ(names.size(), std::string(tail).empty() ? 6001u : 6002u);
        EXPECT_EQ(names.back(), "new.pdf");
        // With a limit of zero no reuse is expected. Otherwise the read must take the tree left by
        // the update exactly once.
        if (DocumentCacheLimit() != 0) {
            EXPECT_EQ(CurrentDocumentCacheCounts().reused, before.reused + 1) << tail;
        }
    }
}

}  // namespace
}  // namespace zevxmlul::test
