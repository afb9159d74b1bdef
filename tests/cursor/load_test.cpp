// Loading documents: what loads, what does not, what a load may read, text
// encodings, whitespace, and the reason kept for a failed parse.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "cursor_support.h"
#include "support/test_files.h"

namespace zevxmlul::test {
namespace {

#ifdef _WIN32
// The pipe is opened in binary mode so that line ends pass through untranslated; 65536 is the
// buffer size asked for.
int makePipe(int ends[2]) { return _pipe(ends, 65536, _O_BINARY); }
#else
int makePipe(int ends[2]) { return pipe(ends); }
#endif

// Standard input holds a loadable document while alive, so that reading it by
// mistake shows up as a successful load instead of a hang.
class StandardInputHolding {
public:
    // The duplicate keeps the real standard input open while descriptor 0 points to the pipe, so
    // the destructor can put it back.
    explicit StandardInputHolding(const std::string& bytes) : m_saved(dup(0)) {
        int ends[2];
        EXPECT_EQ(makePipe(ends), 0);
        // The bytes are written before anything reads them, so they must fit into the pipe's
        // buffer or this call would block. The eight bytes of "<stdin/>" do.
        EXPECT_EQ(write(ends[1], bytes.data(), static_cast<unsigned>(bytes.size())),
                  static_cast<int>(bytes.size()));
        // With the writing end closed, a reader gets the bytes and then end of file instead of
        // waiting for more.
        close(ends[1]);
        dup2(ends[0], 0);
        // Descriptor 0 is now a second handle on the reading end, so the first one is no longer
        // needed.
        close(ends[0]);
    }
    ~StandardInputHolding() {
        dup2(m_saved, 0);
        close(m_saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    StandardInputHolding(const StandardInputHolding&) = delete;
    StandardInputHolding& operator=(const StandardInputHolding&) = delete;

private:
    int m_saved;
};

// The current folder belongs to the whole process, so it is changed for the lifetime of this
// object and then put back. The previous path is stored by the member initializer, before the
// constructor body changes the folder.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& path) : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_previous); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

std::string rootName(CXmlCursor& cursor) {
    // Without clearing, the seek would look for a sibling of the current element. From a cleared
    // cursor it finds the root.
    cursor.ClearPositions();
    return cursor.SeekElement(nullptr) ? cursor.ElementName() : "(none)";
}

TEST(Load, ReadFromFileLoadsTheWholeFile) {
    CXmlCursor cursor;
    ASSERT_TRUE(cursor.ReadFromFile(fixture("rich.xml").c_str()));
    // The expected tree covers decoded entities, CDATA, comments, processing instructions and text
    // that is padded or mixed with elements. The price is split before the 5 because a hex escape
    // takes as many hex digits as follow, so \xAC5 would be read as one escape.
    EXPECT_EQ(treeOf(cursor.DocumentText()),
              "<!-- leading comment -->,"
              "catalog{version=2}("
              "p:part{id=1,p:grade=A}[Gear & wheel],"
              "part{id=2,note=\"quoted\" <x>}[Caf\xC3\xA9 \xE2\x82\xAC"
              "5],"
              "script(<![CDATA[if (a < b && c > d) {}]]>),"
              "mixed(\"one \",b[two],\" three\"),"
              "<?render fast?>,"
              "empty,"
              "spaces[  padded  ])");
}

TEST(Load, FilesThatAreNotOneWellFormedDocumentDoNotLoadAndPrintNothing) {
    // Strings with embedded zero bytes are given an explicit length, since the plain constructor
    // would stop at the first zero. In the UTF-16 case the 18 bytes are a 2-byte mark and eight
    // 2-byte units, and the third-last group starts with the unpaired unit D800.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<a>",
        "<a><b></a>",
        "<a/><b/>",
        "<a/>trailing",
        std::string("<a/>\0<b/>", 9),
        std::string("<a>x\0y</a>", 10),
        "<a>caf\xE9</a>",  // Latin-1 bytes without a declaration
        "<?xml version=\"1.0\" encoding=\"X-NO-SUCH-CHARSET\"?><a/>",
        "<a>&undefined;</a>",
        "<a x=1/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xFF</a>",
        std::string("\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0", 18),  // lone UTF-16 surrogate
    };
    TempDir dir;
    CXmlCursor cursor;
    // A failed text parse provides a known reason first, so the loop can show that neither failing
    // file loads nor successful text loads change it.
    ASSERT_FALSE(cursor.ReadFromText("<a><b></a>"));
    const std::string reason = cursor.ErrorText();

    for (const std::string& bytes : cases) {
        writeFile(dir.file("bad.xml"), bytes);
        // Each pass starts from a loaded document with both positions set. Finding "-/-"
        // afterwards therefore shows that the failed load cleared them, not that they were empty
        // to begin with.
        ASSERT_TRUE(cursor.ReadFromText("<R><C/></R>"));
        ASSERT_EQ(run(cursor, "child:C"), "true");

        // The capture covers just the load under test, to catch a parser that reports its errors
        // on standard error.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cursor.ReadFromFile(dir.file("bad.xml").c_str())) << bytes;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << bytes;
        EXPECT_EQ(where(cursor), "-/-") << bytes;
        EXPECT_EQ(cursor.ErrorText(), reason) << "ReadFromFile leaves the parse reason alone";
    }
}

TEST(Load, MissingFilesAndFoldersDoNotLoad) {
    TempDir dir;
    // Four ways for a path to name no readable file: a missing name, a folder, an empty string and
    // a file within a folder that does not exist.
    for (const std::string& path :
         {dir.file("missing.xml"), dir.path(), std::string(""), dir.file("no/such/folder/x.xml")}) {
        CXmlCursor cursor;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cursor.ReadFromFile(path.c_str())) << path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << path;
    }
}

// Each path is tried twice. The first attempt must fail although a reader that interpreted the
// path could succeed: "-" as standard input, "%41.xml" as the existing A.xml. Then a file with
// that literal name is created and the same path must load it.
TEST(Load, ThePathNamesAFileNotAUrlOrAStream) {
    TempDir dir;
    // Relative paths such as "-" resolve against this folder. Being declared after the temporary
    // folder, the object is destroyed first, so the process has left that folder by the time the
    // folder object goes.
    WorkingFolder here(dir.path());
    StandardInputHolding input("<stdin/>");
    writeFile(dir.file("A.xml"), "<A/>");
    writeFile(dir.file("a b.xml"), "<space/>");

    struct Case {
        std::string path;
        std::string fileName;  // created for the second attempt
        std::string root;
    };
    // Where the path holds a double slash, the file name has a single one, because repeated
    // slashes in a path count as one. The scheme then becomes an ordinary folder name ending in a
    // colon below the working folder.
    const Case cases[] = {
        {"-", "-", "dash"},
        {"http://example.com/x.xml", "http:/example.com/x.xml", "local"},
        {dir.file("%41.xml"), "%41.xml", "percent"},
        {dir.file("a%20b.xml"), "a%20b.xml", "percent"},
        {"file://" + dir.file("A.xml"), "file:" + dir.path() + "/A.xml", "scheme"},
    };
    for (const Case& c : cases) {
        CXmlCursor cursor;
        EXPECT_FALSE(cursor.ReadFromFile(c.path.c_str())) << c.path;
#ifdef _WIN32
        // A Windows file name cannot hold a colon, so these cannot be made.
        if (c.fileName.find(':') != std::string::npos) continue;
#endif

        const std::string created = dir.file(c.fileName);
        // Names that contain slashes need their parent folders first; for a plain name the parent
        // is the temporary folder, which already exists.
        std::filesystem::create_directories(std::filesystem::path(created).parent_path());
        writeFile(created, "<" + c.root + "/>");
        ASSERT_TRUE(cursor.ReadFromFile(c.path.c_str())) << c.path;
        // The root name tells which file was read: "percent" comes from the literal name, whereas
        // A or space would come from the decoded one.
        EXPECT_EQ(rootName(cursor), c.root) << c.path;
    }
}

TEST(Load, CompressedFilesAreNotInflated) {
    // gzip -9n of "<a>zipped</a>\n"
    const unsigned char gzip[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
                                  0x03, 0xb3, 0x49, 0xb4, 0xab, 0xca, 0x2c, 0x28, 0x48,
                                  0x4d, 0xb1, 0xd1, 0x4f, 0xb4, 0xe3, 0x02, 0x00, 0x82,
                                  0xaa, 0x07, 0x2d, 0x0e, 0x00, 0x00, 0x00};
    TempDir dir;
    // The length is passed explicitly because the data contains zero bytes. A loader that inflated
    // the file would find a well-formed document and succeed, so the expected failure shows that
    // the bytes are parsed as they stand.
    writeFile(dir.file("zipped.xml"),
              std::string(reinterpret_cast<const char*>(gzip), sizeof gzip));
    CXmlCursor cursor;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cursor.ReadFromFile(dir.file("zipped.xml").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A load either fails or yields a document without the other file's content.
void expectNothingRead(CXmlCursor& cursor, bool loadedOk, const std::string& secret,
                       const std::string& label) {
    // Refusing the document is a valid outcome, so there is nothing further to check.
    if (!loadedOk) return;
    // The text may still contain the entity declaration with the name of the other file; what must
    // be absent is that file's content.
    EXPECT_EQ(cursor.DocumentText().find(secret), std::string::npos) << label;
    cursor.ClearPositions();
    ASSERT_TRUE(cursor.SeekElement(nullptr)) << label;
    // This reads the text through the element as well, in case a reference is expanded there and
    // not in the serialized document.
    EXPECT_EQ(cursor.ElementText().find(secret), std::string::npos) << label;
}

TEST(Load, ExternalEntitiesDtdsAndIncludesAreNeverRead) {
    TempDir dir;
    const std::string secret = "TOP-SECRET-4711";
    writeFile(dir.file("secret.txt"), secret);
    // The DTD defines e as the same marker text, so reading it would become visible through the
    // &e; reference just as reading the text file would.
    writeFile(dir.file("ext.dtd"), "<!ENTITY e \"" + secret + "\">");
    const std::string base = "file://" + dir.path() + "/";

    // The cases reach the other file by absolute address, relative name and plain path, through an
    // external DTD, a parameter entity, a nested reference and an XInclude element.
    const std::string documents[] = {
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + base + "secret.txt\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"secret.txt\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + dir.file("secret.txt") + "\">]><a>&e;</a>",
        "<!DOCTYPE a SYSTEM \"" + base + "ext.dtd\"><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + base + "ext.dtd\"> %p;]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + base + "secret.txt\">]><a v=\"x\"><b>&e;</b></a>",
        "<a xmlns:xi=\"http://www.w3.org/2001/XInclude\">"
        "<xi:include href=\"secret.txt\" parse=\"text\"/></a>",
    };
    for (const std::string& xml : documents) {
        writeFile(dir.file("doc.xml"), xml);
        CXmlCursor fromFile;
        CXmlCursor fromText;
        testing::internal::CaptureStderr();
        // Both loaders are tried because a document from a file has a folder against which a
        // relative name could resolve, while one from text has none of its own.
        const bool fileLoaded = fromFile.ReadFromFile(dir.file("doc.xml").c_str());
        const bool textLoaded = fromText.ReadFromText(xml.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << xml;
        expectNothingRead(fromFile, fileLoaded, secret, "file: " + xml);
        expectNothingRead(fromText, textLoaded, secret, "text: " + xml);
    }
}

TEST(Load, SystemFilesNamedByAnEntityAreNotRead) {
    if (!fileExists("/etc/hostname")) GTEST_SKIP() << "no /etc/hostname";
    const std::string hostname = readFile("/etc/hostname");
    // The trailing line break is cut off, since it might not survive next to the name in the
    // document and the search would then miss it.
    const std::string name = hostname.substr(0, hostname.find('\n'));
    // A very short name could occur in the document by chance and make the search fail without the
    // file having been read.
    if (name.size() < 4) GTEST_SKIP() << "host name too short to recognise";
    CXmlCursor cursor;
    const bool ok =
        cursor.ReadFromText("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>");
    expectNothingRead(cursor, ok, name, "/etc/hostname");
}

// Builds a document whose entities multiply: lol0 is "lol" and each later one is ten references to
// the one before. lol1 is 30 characters long and lol9 would be 3 * 10^9, from a document of less
// than a kilobyte.
std::string billionLaughs(const std::string& use) {
    std::string xml = "<!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        xml += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) xml += "&lol" + std::to_string(level - 1) + ";";
        xml += "\">";
    }
    return xml + "]>" + use;
}

TEST(Load, EntityExpansionBombsDoNotLoad) {
    TempDir dir;
    // The reference is used once in element content and once in an attribute value, as a limit on
    // one of them need not cover the other.
    for (const std::string& xml :
         {billionLaughs("<lolz>&lol9;</lolz>"), billionLaughs("<lolz a=\"&lol9;\"/>")}) {
        writeFile(dir.file("bomb.xml"), xml);
        CXmlCursor cursor;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cursor.ReadFromFile(dir.file("bomb.xml").c_str()));
        EXPECT_FALSE(cursor.ReadFromText(xml.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(Load, InternalEntitiesAreExpanded) {
    // The second entity refers to the first, so f expands to "[xy]". The content then reads xy, a
    // dash, [xy] and the xy inside b, which makes "xy-[xy]xy".
    const std::string dtd = R"(<!DOCTYPE a [<!ENTITY e "xy"><!ENTITY f "[&e;]">]>)";
    CXmlCursor cursor = loaded(dtd + R"(<a v="&e;" w="&f;">&e;-&f;<b>&e;</b></a>)");
    ASSERT_TRUE(cursor.SeekElement("a"));
    EXPECT_EQ(cursor.ElementText(), "xy-[xy]xy");
    EXPECT_EQ(cursor.ElementAttribute("v"), "xy");
    EXPECT_EQ(cursor.ElementAttribute("w"), "[xy]");
    ASSERT_TRUE(cursor.SeekChildElement("b"));
    EXPECT_EQ(cursor.ChildElementText(), "xy");

    // The text of the document says the same after a round through text.
    CXmlCursor again = loaded(cursor.DocumentText());
    // Whether the document text keeps the references or their expansion is left open; reloading it
    // must give the same values.
    ASSERT_TRUE(again.SeekElement("a"));
    EXPECT_EQ(again.ElementText(), "xy-[xy]xy");
    EXPECT_EQ(again.ElementAttribute("w"), "[xy]");
}

// Encodes the text as UTF-16 with a byte order mark in front. Characters beyond 16 bits are
// already stored as two units, and each unit is written separately.
std::string utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        // The unit 20AC becomes the bytes 20 AC in big-endian order and AC 20 in little-endian.
        // The braces build a two-character string from the list, so a zero high byte is kept.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// One sample document: the bytes that go into the file, and what the content of its root a and the
// attribute v must read as once loaded.
struct Encoded {
    const char* label;
    std::string bytes;
    std::string text;       // UTF-8
    std::string attribute;  // UTF-8
};

std::vector<Encoded> encodedDocuments() {
    const std::string cafe = "caf\xC3\xA9";
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, beyond the 16-bit range
    // The samples hold bytes that tell similar encodings apart. In windows-1252, 0x80 is the euro
    // sign and 0x93 and 0x94 are curly quotes, while ISO-8859-1 has control characters there. The
    // big-endian sample has no declaration, so the mark alone identifies it.
    return {
        {"ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a v=\"\xE9\">caf\xE9 \xFF\xB5</a>\n",
         cafe + " \xC3\xBF\xC2\xB5", "\xC3\xA9"},
        {"windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a v=\"\x80\">\x93q\x94 caf\xE9</a>\n",
         "\xE2\x80\x9Cq\xE2\x80\x9D " + cafe, "\xE2\x82\xAC"},
        {"UTF-16LE with BOM and declaration",
         utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a v=\"\u00E9\">caf\u00E9 "
               u"\U0001D11E</a>",
               false),
         cafe + " " + clef, "\xC3\xA9"},
        {"UTF-16BE with BOM", utf16(u"<a v=\"\u20AC\">caf\u00E9 \U0001D11E</a>", true),
         cafe + " " + clef, "\xE2\x82\xAC"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF<a v=\"\xE2\x82\xAC\">" + cafe + "</a>", cafe,
         "\xE2\x82\xAC"},
        {"UTF-8 declared",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a v=\"" + clef + "\">" + cafe + "</a>", cafe,
         clef},
        {"UTF-8 undeclared", "<a v=\"\xC3\xA9\">" + cafe + "</a>", cafe, "\xC3\xA9"},
    };
}

void expectContent(CXmlCursor& cursor, const Encoded& c, const std::string& how) {
    // The cursor may still stand somewhere from an earlier step, so the search for a starts over
    // from the document.
    cursor.ClearPositions();
    ASSERT_TRUE(cursor.SeekElement("a")) << c.label << " " << how;
    EXPECT_EQ(cursor.ElementText(), c.text) << c.label << " " << how;
    EXPECT_EQ(cursor.ElementAttribute("v"), c.attribute) << c.label << " " << how;
}

// Each sample is checked after three trips: loaded from its own bytes, reloaded from the document
// text, and written to disk and read back. The content must be the same UTF-8 at each stage.
TEST(Load, DeclaredAndMarkedEncodingsLoadAsUtf8AndAreWrittenAsUtf8) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    TempDir dir;
    for (const Encoded& c : encodedDocuments()) {
        writeFile(dir.file("in.xml"), c.bytes);
        CXmlCursor cursor;
        ASSERT_TRUE(cursor.ReadFromFile(dir.file("in.xml").c_str())) << c.label;
        expectContent(cursor, c, "as loaded");
        EXPECT_NE(cursor.DocumentText().find(c.text), std::string::npos) << c.label;

        CXmlCursor fromText;
        // The document text is UTF-8 whatever the file was encoded in, so it must load even if it
        // still carries the file's original declaration.
        ASSERT_TRUE(fromText.ReadFromText(cursor.DocumentText().c_str())) << c.label;
        expectContent(fromText, c, "loaded from DocumentText");

        ASSERT_TRUE(cursor.WriteToFile(dir.file("out.xml").c_str()));
        const std::string written = readFile(dir.file("out.xml"));
        // The output must start with the UTF-8 declaration, also for sources that declared another
        // encoding or none.
        EXPECT_EQ(written.substr(0, declaration.size()), declaration) << c.label;
        EXPECT_NE(written.find(c.text), std::string::npos) << c.label << "\n" << written;
        CXmlCursor reread;
        ASSERT_TRUE(reread.ReadFromFile(dir.file("out.xml").c_str())) << c.label;
        expectContent(reread, c, "written and read back");
    }
}

TEST(Load, ReadFromTextTakesItsTextAsUtf8WhateverItDeclares) {
    // Taken as ISO-8859-1, the bytes C3 A9 would turn into two characters and the text would come
    // out longer. The declaration must therefore be overruled.
    CXmlCursor cursor = loaded("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xC3\xA9</a>");
    ASSERT_TRUE(cursor.SeekElement("a"));
    EXPECT_EQ(cursor.ElementText(), "caf\xC3\xA9");
}

TEST(Load, IndentationIsDroppedButWhitespaceThatIsDataStays) {
    struct Loader {
        const char* label;
        bool (*load)(CXmlCursor&);
    };
    const Loader loaders[] = {
        {"file", [](CXmlCursor& c) { return c.ReadFromFile(fixture("whitespace.xml").c_str()); }},
        {"text",
         [](CXmlCursor& c) { return c.ReadFromText(readFile(fixture("whitespace.xml")).c_str()); }},
    };
    for (const Loader& loader : loaders) {
        CXmlCursor cursor;
        ASSERT_TRUE(loader.load(cursor)) << loader.label;
        ASSERT_TRUE(cursor.SeekElement("doc"));
        // The text of doc is that of its four children joined: "onetwo", three spaces, "Hello bold
        // it" and the preformatted block. Any indentation left between them would show up here.
        EXPECT_EQ(cursor.ElementText(), "onetwo   Hello bold it\n    x\n  ") << loader.label;

        const std::pair<const char*, const char*> children[] = {
            {"list", "onetwo"},
            {"blank", "   "},
            {"para", "Hello bold it"},
            {"pre", "\n    x\n  "},
        };
        // A child search continues behind the current child, so the names have to be listed in
        // document order.
        for (const auto& [name, text] : children) {
            ASSERT_TRUE(cursor.SeekChildElement(name)) << name;
            EXPECT_EQ(cursor.ChildElementText(), text) << loader.label << " " << name;
        }
    }
}

TEST(Load, WhitespaceRulesOnSmallDocuments) {
    // Whitespace is dropped when it contains a line break and stands beside other nodes in an
    // element that has no text or CDATA of its own and does not preserve space. So "\n  " before b
    // goes, "   " before b stays, and "\n" as the sole content of a stays. The nearest xml:space
    // value decides.
    const std::pair<std::string, std::string> cases[] = {
        {"<a>\n  <b>x</b>\n  <c>y</c>\n</a>", "xy"},
        {"<a>\n  <!--c-->\n  <?p d?>\n</a>", ""},
        {"<a>   </a>", "   "},
        {"<a>\n</a>", "\n"},
        {"<a>t <b>x</b>\n</a>", "t x\n"},
        {"<a xml:space=\"preserve\">\n <b>x</b>\n</a>", "\n x\n"},
        {"<a xml:space=\"preserve\"><r>\n <b>x</b>\n</r></a>", "\n x\n"},
        {"<a xml:space=\"preserve\"><r xml:space=\"default\">\n <b>x</b>\n</r></a>", "x"},
        {"<a>\r\n  <b>x</b>\r\n  <c>y\r\nz</c>\r\n</a>", "xy\nz"},
        // Whitespace without a line break is never indentation.
        {"<a><b>x</b>   <c>y</c></a>", "x   y"},
        {"<a>   <b>x</b></a>", "   x"},
        {"<a><b>x</b>\t</a>", "x\t"},
        {"<a>\n  <b>x</b> \n  <c>y</c>\n</a>", "xy"},
        // The rule looks at the tree: a line break written as a reference is
        // whitespace holding a line break like any other.
        {"<a>\n  <b>x</b>&#10;<c>y</c>\n</a>", "xy"},
        // Mixed content keeps all its whitespace, line breaks included.
        {"<a><b>x</b> and <i>y</i>\n</a>", "x and y\n"},
        {"<a>\n<b>x</b>\n<i>y</i>\nz</a>", "\nx\ny\nz"},
        {"<a>\r\n  \r\n  y\n</a>", "\n  \n  y\n"},
        // So does content with a CDATA section, before or after the elements.
        {"<a>\n  <b>x</b>\n  <![CDATA[c]]>\n</a>", "\n  x\n  c\n"},
        {"<a><![CDATA[c]]>\n  <b>x</b>\n </a>", "c\n  x\n "},
        {"<a>\n<b>x</b>\n<![CDATA[c]]>\n</a>", "\nx\nc\n"},
        // Whitespace between two sections stays between them: they never merge.
        {"<a><![CDATA[c]]>\n<![CDATA[d]]></a>", "c\nd"},
        {"<a><![CDATA[c]]> \t<![CDATA[d]]>\n  <![CDATA[e]]></a>", "c \td\n  e"},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a><![CDATA[c]]>\n<![CDATA[d]]>&e;</a>", "c\ndx"},
        // A run longer than the parser reads at once is still indentation.
        {(std::string("<a>\n") + std::string(1000, ' ') + "<b>x</b>\n" + std::string(700, ' ') +
          "</a>"),
         "x"},
        // Entity content follows the same rule wherever it is used.
        {"<!DOCTYPE a [<!ENTITY e \"<b>x</b>\n  <c>y</c>\">]><a>\n  &e;\n  &e;\n</a>", "xyxy"},
        {"<!DOCTYPE a [<!ENTITY e \"<b>x</b>  <c>y</c>\">]><a>&e;&e;</a>", "x  yx  y"},
        // A DTD that declares element content does not make spaces indentation.
        {"<!DOCTYPE a [<!ELEMENT a (b)*><!ELEMENT b (#PCDATA)>]><a> <b>x</b>\n <b>y</b> </a>",
         " xy "},
    };
    for (const auto& [xml, text] : cases) {
        CXmlCursor cursor = loaded(xml.c_str());
        ASSERT_TRUE(cursor.SeekElement("a"));
        EXPECT_EQ(cursor.ElementText(), text) << xml;
    }
}

TEST(Load, ErrorTextKeepsTheFirstReasonOfTheLastFailedParse) {
    TempDir dir;
    writeFile(dir.file("bad.xml"), "<x><y></x>");
    writeFile(dir.file("good.xml"), "<x/>");
    CXmlCursor cursor;
    EXPECT_EQ(cursor.ErrorText(), "");

    EXPECT_FALSE(cursor.ReadFromText("<a><b></a>"));
    // The reason is kept for comparison, because the calls that follow must leave it exactly as it
    // is.
    const std::string reason = cursor.ErrorText();
    EXPECT_NE(reason.find("mismatch"), std::string::npos) << reason;

    // Neither a successful text parse nor any of the three file loads, failing or not, clears or
    // replaces the stored reason. Another failed text parse does, as the next step shows.
    EXPECT_TRUE(cursor.ReadFromText("<ok/>"));
    EXPECT_FALSE(cursor.ReadFromFile(dir.file("bad.xml").c_str()));
    EXPECT_FALSE(cursor.ReadFromFile(dir.file("missing.xml").c_str()));
    EXPECT_TRUE(cursor.ReadFromFile(dir.file("good.xml").c_str()));
    EXPECT_EQ(cursor.ErrorText(), reason);

    EXPECT_FALSE(cursor.ReadFromText("<a x=1/>"));
    EXPECT_NE(cursor.ErrorText(), "");
    EXPECT_NE(cursor.ErrorText(), reason);
}

TEST(Load, AFailedParsePrintsNothing) {
    // The inputs are a mismatched tag, a tag cut short, a declaration without a root and two roots
    // with undeclared prefixes. Each gets a new cursor, so a non-empty reason must come from that
    // parse.
    for (const char* text : {"<a><b></a>", "<a", "<?xml version=\"1.0\"?>", "<x:y/><z:w/>"}) {
        CXmlCursor cursor;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cursor.ReadFromText(text)) << text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << text;
        EXPECT_NE(cursor.ErrorText(), "") << text;
    }
}

TEST(Load, EmptyOrNullTextNeitherLoadsNorCrashes) {
    // The cast gives both list entries the type const char*; a bare nullptr would keep the loop's
    // list from deducing one type.
    for (const char* text : {"", static_cast<const char*>(nullptr)}) {
        CXmlCursor cursor;
        // A plain false and a raised _com_error both pass. Another type of exception would escape
        // and fail the test.
        try {
            EXPECT_FALSE(cursor.ReadFromText(text));
        } catch (const _com_error&) {
            // raising is an acceptable answer too
        }
        // However the call ended, the cursor must be left without positions and still be usable
        // enough to report that.
        EXPECT_EQ(where(cursor), "-/-");
    }
}

}  // namespace
}  // namespace zevxmlul::test
