// Writing documents: the written form, values that survive a save and a load,
// and replacing the target file safely.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cursor_support.h"
#include "support/test_files.h"

namespace zevxmlul::test {
namespace {

namespace fs = std::filesystem;

// The tests build or load a cursor, write it to a file or ask for its DocumentText, and compare
// the result as exact bytes, as the tree that treeOf prints, or as a refusal that raised turns
// into a string. They start with layout, go on to values that must come back unchanged through
// expectValues, and end with the target file: its mode, links to it, and refusals that must leave
// it alone. Tests that write do so in a TempDir of their own, so a folder listing can be compared
// exactly and shows stray files. The working folder is the one piece of process-wide state that is
// changed, and that test puts it back.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The mask drops the file type and keeps the permission bits with the set-ID and sticky bits, so a
// regular file with st_mode 0100640 gives 0640. A failed stat is recorded as a test failure but
// does not stop the caller.
unsigned modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(Save, WritesUtf8WithDeclarationIndentedByTwoSpaces) {
    TempDir dir;
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.InsertElementAfter("R", nullptr));
    ASSERT_TRUE(cursor.AssignAttribute("k", "v"));
    ASSERT_TRUE(cursor.InsertChildElementAfter("A", "x"));
    ASSERT_TRUE(cursor.InsertChildElementAfter("B", nullptr));
    // The last insert left the child position on B, so this step makes B the main position, and C
    // and D are written beneath it.
    ASSERT_TRUE(cursor.DescendIntoChild());
    ASSERT_TRUE(cursor.InsertChildElementAfter("C", nullptr));
    ASSERT_TRUE(cursor.InsertChildElementAfter("D", "caf\xC3\xA9"));
    ASSERT_TRUE(cursor.AscendToParent());

    ASSERT_TRUE(cursor.WriteToFile(dir.file("out.xml").c_str()));
    // Elements made with a null text are written as empty tags, and B opens and closes on lines of
    // its own because it gained children. The accented letter must stay as its two UTF-8 bytes
    // rather than become a character reference.
    EXPECT_EQ(readFile(dir.file("out.xml")), std::string(kDeclaration) +
                                                 "<R k=\"v\">\n"
                                                 "  <A>x</A>\n"
                                                 "  <B>\n"
                                                 "    <C/>\n"
                                                 "    <D>caf\xC3\xA9</D>\n"
                                                 "  </B>\n"
                                                 "</R>\n");
    // AscendToParent put the main position back on R with B as the child, and writing must not
    // move either of them.
    EXPECT_EQ(where(cursor), "R/B");
}

TEST(Save, AnIndentedFileIsWrittenBackByteForByte) {
    TempDir dir;
    for (const char* name : {"directory.xml", "whitespace.xml", "declaration_comment.xml"}) {
        CXmlCursor cursor;
        ASSERT_TRUE(cursor.ReadFromFile(fixture(name).c_str())) << name;
        ASSERT_TRUE(cursor.WriteToFile(dir.file(name).c_str())) << name;
        // Comparing bytes rather than trees makes the declaration, comments, line ends and
        // indentation count as well.
        EXPECT_EQ(readFile(dir.file(name)), readFile(fixture(name))) << name;
    }
}

TEST(Save, AnEditedIndentedFileStaysIndented) {
    TempDir dir;
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.ReadFromFile(fixture("directory.xml").c_str()));
    // The first down enters DEVICES and the second a DEVICE inside it, so STATUS becomes a child
    // at depth three, which means six spaces of indentation.
    ASSERT_EQ(run(cursor, "seek child:DEVICES down down insertchild:STATUS=ok"), "true");
    ASSERT_TRUE(cursor.WriteToFile(dir.file("out.xml").c_str()));

    const std::string written = readFile(dir.file("out.xml"));
    // The new element must get a line of its own after TYPE, and the closing tag must stay at four
    // spaces. An insert that ignored the whitespace already in the file would run them together.
    EXPECT_NE(written.find("      <TYPE>PRN</TYPE>\n      <STATUS>ok</STATUS>\n    </DEVICE>\n"),
              std::string::npos)
        << written;
}

TEST(Save, WrittenDocumentsLoadBackToTheSameTree) {
    TempDir dir;
    for (const char* name : {"rich.xml", "directory.xml", "whitespace.xml"}) {
        CXmlCursor first;
        ASSERT_TRUE(first.ReadFromFile(fixture(name).c_str())) << name;
        ASSERT_TRUE(first.WriteToFile(dir.file("once.xml").c_str())) << name;

        CXmlCursor second;
        ASSERT_TRUE(second.ReadFromFile(dir.file("once.xml").c_str())) << name;
        // Comparing the two cursors shows what the save lost. The next check goes back to the
        // fixture itself, so a loss in the very first load, which both cursors would share, is
        // caught too.
        EXPECT_EQ(second.DocumentText(), first.DocumentText()) << name;
        EXPECT_EQ(treeOf(second.DocumentText()), treeOf(readFile(fixture(name)))) << name;

        // Saving what was loaded from a saved file must change nothing more, so repeated saves
        // cannot make a document drift.
        ASSERT_TRUE(second.WriteToFile(dir.file("twice.xml").c_str())) << name;
        EXPECT_EQ(readFile(dir.file("twice.xml")), readFile(dir.file("once.xml"))) << name;
    }
}

TEST(Save, PreservedContentIsWrittenWithoutIndentation) {
    // Indentation inside xml:space="preserve" would come back as data.
    CXmlCursor loadedOne =
        loaded("<R><P xml:space=\"preserve\"><b/><c><d/></c></P><Q><e/></Q></R>");
    // P keeps its content on one line while its sibling Q is indented as usual, so the attribute
    // affects only its own subtree.
    EXPECT_EQ(loadedOne.DocumentText(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>\n"
              "  <P xml:space=\"preserve\"><b/><c><d/></c></P>\n  <Q>\n    <e/>\n  </Q>\n</R>\n");

    CXmlCursor built;
    ASSERT_TRUE(built.InsertElementAfter("R", nullptr));
    // The attribute is set by a call here instead of being parsed, and it must hold back
    // indentation for a child inserted later in the same way.
    ASSERT_TRUE(built.AssignAttribute("xml:space", "preserve"));
    ASSERT_TRUE(built.InsertChildElementAfter("A", nullptr));
    const std::string text = built.DocumentText();
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R xml:space=\"preserve\"><A/></R>\n");
    EXPECT_EQ(treeOf(loaded(text).DocumentText()), treeOf(text));
}

// Texts and attribute values that need escaping, or are easily normalised away.
const char* const kAwkwardValues[] = {
    "a & b",
    "<tag>",
    "a > b",
    "\"double\" and 'single'",
    "]]>",
    "x]]>y",
    "tab\there",
    "line\nbreak",
    "carriage\rreturn",
    "crlf\r\nend",
    "\r",
    "\t",
    "\n",
    "  padded  ",
    "&amp; stays literal",
    "&#65; stays literal",
    "&unknown; %p; $ \\",
    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E \xEF\xBF\xBD \xF4\x8F\xBF\xBF \x7F",
};

// Expects a root R with the value in attribute v, and children C and D that both hold it as text,
// with D also holding it in attribute w. The steps must stay in this order, since each one starts
// from the position the previous one left. The label names the stage and the value, because the
// same checks run three times for each value.
void expectValues(CXmlCursor& cursor, const std::string& value, const std::string& how) {
    const std::string label = how + " [" + value + "]";
    // The caller's cursor may still stand where its last edit left it, so the search for R has to
    // begin from no position at all.
    cursor.ClearPositions();
    ASSERT_TRUE(cursor.SeekElement("R")) << label;
    EXPECT_EQ(cursor.ElementAttribute("v"), value) << label;
    ASSERT_TRUE(cursor.SeekChildElement("C")) << label;
    EXPECT_EQ(cursor.ChildElementText(), value) << label;
    ASSERT_TRUE(cursor.SeekChildElement("D")) << label;
    EXPECT_EQ(cursor.ChildElementText(), value) << label;
    // ElementAttribute reads from the main position, so D has to become the main element before
    // its w can be read.
    ASSERT_TRUE(cursor.DescendIntoChild()) << label;
    EXPECT_EQ(cursor.ElementAttribute("w"), value) << label;
}

TEST(Save, AwkwardValuesSurviveASaveAndALoad) {
    TempDir dir;
    for (const char* value : kAwkwardValues) {
        CXmlCursor cursor;
        ASSERT_TRUE(cursor.InsertElementAfter("R", nullptr));
        ASSERT_TRUE(cursor.AssignAttribute("v", value));
        ASSERT_TRUE(cursor.InsertChildElementAfter("C", value));
        // D starts with a different text so that ReplaceChildElementText has to store the value
        // itself, apart from the insert that C already covers.
        ASSERT_TRUE(cursor.InsertChildElementAfter("D", "placeholder"));
        ASSERT_TRUE(cursor.ReplaceChildElementText(value));
        ASSERT_TRUE(cursor.AssignChildAttribute("w", value));
        expectValues(cursor, value, "in memory");

        // A parser turns a raw carriage return into a line feed, and a raw tab or line feed in an
        // attribute into a space. These values therefore come back equal only if the writer puts
        // them down as character references.
        ASSERT_TRUE(cursor.WriteToFile(dir.file("values.xml").c_str()));
        CXmlCursor fromFile;
        ASSERT_TRUE(fromFile.ReadFromFile(dir.file("values.xml").c_str())) << value;
        expectValues(fromFile, value, "from file");

        CXmlCursor fromText;
        ASSERT_TRUE(fromText.ReadFromText(cursor.DocumentText().c_str())) << value;
        expectValues(fromText, value, "from text");
    }
}

TEST(Save, WriteToFileReplacesTheContentAndLeavesPositions) {
    TempDir dir;
    writeFile(dir.file("d.xml"), "<old/>");
    CXmlCursor cursor = loaded("<R><C/></R>");
    ASSERT_EQ(run(cursor, "child:C"), "true");

    EXPECT_TRUE(cursor.WriteToFile(dir.file("d.xml").c_str()));
    EXPECT_EQ(treeOf(readFile(dir.file("d.xml"))), "R(C)");
    EXPECT_EQ(where(cursor), "R/C");
    // The listing holds the target alone, so a temporary file left behind by the write would fail
    // here.
    EXPECT_EQ(listFolder(dir.path()), "d.xml\n");
}

TEST(Save, ARelativePathIsWrittenInTheWorkingFolder) {
    TempDir dir;
    char previous[4096];
    // A null result means the folder to return to is unknown, so the test stops before it changes
    // the working folder.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    CXmlCursor cursor = loaded("<new/>");
    // The result is kept and checked later, so that the working folder is restored first. It
    // belongs to the whole process, and later tests would otherwise start in this test's folder.
    const bool written = cursor.WriteToFile("relative.xml");
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_TRUE(written);
    EXPECT_EQ(listFolder(dir.path()), "relative.xml\n");
    EXPECT_EQ(treeOf(readFile(dir.file("relative.xml"))), "new");
}

TEST(Save, ANameTooLongIsRefusedAndNothingIsCreated) {
    TempDir dir;
    CXmlCursor cursor = loaded("<new/>");
    // The name comes to 304 bytes, beyond the 255 that common file systems allow for one name.
    const std::string result =
        raised([&] { cursor.WriteToFile(dir.file(std::string(300, 'n') + ".xml").c_str()); });
    // Searching backwards from position 0 can match only at the start, so this asks for a string
    // beginning with 0x8, the form of a failing HRESULT, without fixing which one.
    EXPECT_EQ(result.rfind("0x8", 0), 0u) << result;
    EXPECT_EQ(listFolder(dir.path()), "");
}

TEST(Save, WriteToFileKeepsTheTargetsPermissionBits) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits and links; the Windows suite checks read-only files and "
                    "attributes";
#endif
    TempDir dir;
    // The modes differ from one another, so no single default for new files could satisfy the
    // loop. With a usual umask of 022, a file merely created as 0664 would end up as 0644 and
    // fail.
    for (unsigned mode : {0640u, 0600u, 0604u, 0755u, 0664u}) {
        writeFile(dir.file("d.xml"), "<old/>");
        ASSERT_EQ(chmod(dir.file("d.xml").c_str(), mode), 0);
        CXmlCursor cursor = loaded("<new/>");
        ASSERT_TRUE(cursor.WriteToFile(dir.file("d.xml").c_str()));
        EXPECT_EQ(modeOf(dir.file("d.xml")), mode) << std::oct << mode;
        EXPECT_EQ(treeOf(readFile(dir.file("d.xml"))), "new");
    }
}

TEST(Save, WriteToFileThroughASymbolicLinkReplacesTheFileItNames) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits and links; the Windows suite checks read-only files and "
                    "attributes";
#endif
    struct Case {
        const char* label;
        // The folder that holds link.xml, against which a relative target is resolved.
        std::string linkFolder;
        std::string target;  // as stored in the link
    };
    TempDir dir;
    fs::create_directories(dir.file("links"));
    fs::create_directories(dir.file("data"));
    const Case cases[] = {
        {"relative, same folder", dir.path(), "real.xml"},
        {"absolute, other folder", dir.file("links"), dir.file("data") + "/real.xml"},
        {"relative, other folder", dir.file("links"), "../data/real.xml"},
    };
    for (const Case& c : cases) {
        // Joining with an absolute target yields that target alone, while ../data/real.xml under
        // links resolves to data/real.xml. The weak form is needed because the file may not exist
        // yet.
        const std::string real = fs::weakly_canonical(fs::path(c.linkFolder) / c.target).string();
        const std::string link = c.linkFolder + "/link.xml";
        writeFile(real, "<old/>");
        ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        // Two cases put their link in the same folder, and create_symlink fails if the name is
        // taken. Removing a link that is not there does nothing.
        fs::remove(link);
        fs::create_symlink(c.target, link);
        // Both listings are taken once the link and its target exist, so any difference afterwards
        // comes from the write.
        const std::string linkFolderBefore = listFolder(c.linkFolder);
        const std::string realFolderBefore = listFolder(fs::path(real).parent_path().string());

        CXmlCursor cursor = loaded("<new/>");
        ASSERT_TRUE(cursor.WriteToFile(link.c_str())) << c.label;
        // Replacing the path as given would turn the link into a plain file and leave the old
        // content in the target, so the link, its stored text and the target are all checked.
        EXPECT_TRUE(fs::is_symlink(link)) << c.label;
        EXPECT_EQ(fs::read_symlink(link).string(), c.target) << c.label;
        EXPECT_EQ(treeOf(readFile(real)), "new") << c.label;
        EXPECT_EQ(modeOf(real), 0640u) << c.label;
        EXPECT_EQ(listFolder(c.linkFolder), linkFolderBefore) << c.label;
        EXPECT_EQ(listFolder(fs::path(real).parent_path().string()), realFolderBefore) << c.label;
    }
}

TEST(Save, AReadOnlyTargetIsRefusedAndKept) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits and links; the Windows suite checks read-only files and "
                    "attributes";
#endif
    TempDir dir;
    // None of these modes has a write bit. POSIX lets a rename replace such a file when the folder
    // is writable, so the folder's permissions alone would not prevent the write.
    for (unsigned mode : {0444u, 0400u, 0555u}) {
        writeFile(dir.file("d.xml"), "<old/>");
        ASSERT_EQ(chmod(dir.file("d.xml").c_str(), mode), 0);
        const std::string before = listFolder(dir.path());

        CXmlCursor cursor = loaded("<new/>");
        EXPECT_EQ(raised([&] { cursor.WriteToFile(dir.file("d.xml").c_str()); }),
                  hex(E_ACCESSDENIED))
            << std::oct << mode;
        EXPECT_EQ(readFile(dir.file("d.xml")), "<old/>");
        EXPECT_EQ(modeOf(dir.file("d.xml")), mode);
        EXPECT_EQ(listFolder(dir.path()), before);
        // The next pass writes the same file again, which needs the write bit back.
        chmod(dir.file("d.xml").c_str(), 0644);
    }
}

TEST(Save, AMissingFolderIsRefusedAndNothingIsCreated) {
    TempDir dir;
    CXmlCursor cursor = loaded("<new/>");
    EXPECT_EQ(raised([&] { cursor.WriteToFile(dir.file("missing/d.xml").c_str()); }),
              hex(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)));
    // An empty listing also shows that the missing folder itself was not created along the way.
    EXPECT_EQ(listFolder(dir.path()), "");
}

TEST(Save, AFolderAsTargetIsRefusedAndKept) {
    TempDir dir;
    fs::create_directories(dir.file("folder"));
    // With a file inside, a folder that was removed and made again would show up as an empty
    // listing.
    writeFile(dir.file("folder/inside.txt"), "keep");
    CXmlCursor cursor = loaded("<new/>");

    const std::string result = raised([&] { cursor.WriteToFile(dir.file("folder").c_str()); });
    EXPECT_EQ(result.rfind("0x8", 0), 0u) << result;
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_EQ(listFolder(dir.path()), "folder\n");
    EXPECT_EQ(listFolder(dir.file("folder")), "inside.txt\n");
}

}  // namespace
}  // namespace zevxmlul::test
