// Bad input to the DIR_ family: strings that are not UTF-8, hold characters
// XML cannot carry, are empty, very long or null; files that are empty, not
// XML, of the wrong shape, nested too deeply, entity bombs, with external
// entities, in other encodings.

#include <gtest/gtest.h>

#include <vector>

#include "bad_input_table.h"
#include "zevxmlul/directory.h"

namespace zevxmlul::test {
namespace {

// Feeds damaged strings and damaged XML files to the DIR_ calls and checks the code returned, the
// error raised and the file left behind. rows() builds a table whose entries pair the starting
// bytes with a lambda that makes the call and turns its result into text. Google Test hands the
// entries one at a time to runRow, which writes the bytes into a new temporary folder, compares
// the text with the expected one, checks the file and then runs the entry's own check, if it has
// one. Rows write to no shared file, so their order does not matter.
const HRESULT kNotUtf8 = HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);

// The rows rely on D1 being the one device in this fixture: once a device with an empty identifier
// is added, the list must read "D1  ". The bytes are copied to a temporary folder before a call,
// so the fixture itself stays as it is.
std::string directory() { return readFile(fixture("directory.xml")); }

// deviceIds() puts a space after each identifier, so the last one lies between the final space and
// the one before it. For "D1 D2 " end is 5, the search back from 4 finds the space at 2, and the
// two characters from 3 give "D2". With a single identifier no earlier space exists and the text
// is taken from 0. An identifier that itself holds a space would be cut to its last word.
std::string lastId(const std::string& path) {
    const std::string ids = deviceIds(path);
    const auto end = ids.size() - 1;
    const auto start = ids.rfind(' ', end - 1);
    return ids.substr(start == std::string::npos ? 0 : start + 1,
                      end - (start == std::string::npos ? 0 : start + 1));
}

// Searches the raw bytes, not the parsed tree, so text must be given as it stands in the saved
// file, in UTF-8 and with any escapes. The message is cut to 40 characters because some rows look
// for a megabyte.
void holdsText(const std::string& path, const std::string& text) {
    EXPECT_NE(readFile(path).find(text), std::string::npos) << "missing: " << text.substr(0, 40);
}

// The table is built before the tests run, so its lambdas are called after this function has
// returned. They must hold copies of its locals, which is why big is captured by value.
std::vector<BadInputRow> rows() {
    const std::string big = bad::megabyte();
    return {
        // Strings.
        {"IdNotUtf8", directory(),
         [](const std::string& p) {
             // The byte 0xE9 announces a three-byte UTF-8 character, but the string ends there.
             // The error has to be raised before anything is saved, since the row also demands an
             // unchanged file.
             return result(DIR_createDevice(p, "t", bad::notUtf8(), "n", ""));
         },
         raisedText(kNotUtf8), FileAfter::Unchanged},
        {"TypeTruncatedUtf8", directory(),
         [](const std::string& p) {
             // 0xC3 needs one more byte to form a character, so a check that looks at lead bytes
             // alone would let this through.
             return result(DIR_createDevice(p, bad::truncatedUtf8(), "D2", "n", ""));
         },
         raisedText(kNotUtf8), FileAfter::Unchanged},
        {"NameControlCharacter", directory(),
         [](const std::string& p) {
             // U+0001 is valid UTF-8 but not allowed in XML 1.0, hence E_INVALIDARG here and not
             // kNotUtf8. The two errors tell the caller whether the encoding or the character was
             // refused.
             return result(DIR_createDevice(p, "t", "D2", bad::controlCharacter(), ""));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"StatusNonCharacter", directory(),
         [](const std::string& p) {
             // The three bytes decode properly to U+FFFE, just past U+FFFD, where XML's range of
             // allowed characters breaks off.
             return result(DIR_createDeviceWithStatus(p, "t", "a", "D2", "n", bad::nonCharacter()));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"ServiceActionControlCharacter", directory(),
         [](const std::string& p) { return result(DIR_createService(p, "D1", "S2", "\x1f", "")); },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"SettingsIdNotUtf8", directory(),
         [](const std::string& p) {
             // 0xFF occurs nowhere in UTF-8. The forms ending in 2 take plain char pointers, and
             // this row holds them to the same check as the string forms.
             return result(DIR_createSettings2(p.c_str(), "D1", "\xff", "a"));
         },
         raisedText(kNotUtf8), FileAfter::Unchanged},
        {"SubmenuActionControlCharacter", directory(),
         [](const std::string& p) {
             return result(DIR_createSubmenu2(p.c_str(), "D1", "G1", "G2", "\x07"));
         },
         raisedText(E_INVALIDARG), FileAfter::Unchanged},
        {"StatusActionNotUtf8", directory(),
         [](const std::string& p) {
             // C0 80 is an overlong spelling of U+0000. A lenient decoder accepts it, so the row
             // demands a strict one.
             return result(DIR_createStatus2(p.c_str(), "D1", "\xc0\x80"));
         },
         raisedText(kNotUtf8), FileAfter::Unchanged},
        // A lookup only compares: an identifier no device can have is not found.
        {"RemoveIdNotUtf8", directory(),
         [](const std::string& p) { return result(DIR_removeDevice(p, bad::notUtf8())); }, "-3",
         FileAfter::Unchanged},
        {"RemoveServiceIdControlCharacter", directory(),
         [](const std::string& p) {
             // The same string raises an error when it would be written, as in
             // NameControlCharacter. Here it is only compared, and -4 reports the missing service
             // where DIR_removeDevice answers -3 for a missing device.
             return result(DIR_removeService(p, "D1", bad::controlCharacter()));
         },
         "-4", FileAfter::Unchanged},
        {"RemoveEmptyId", directory(),
         [](const std::string& p) { return result(DIR_removeDevice(p, "")); }, "-3",
         FileAfter::Unchanged},
        {"AllEmpty", directory(),
         [](const std::string& p) { return result(DIR_createDevice(p, "", "", "", "")); }, "1",
         FileAfter::Rewritten, [](const std::string& p) { EXPECT_EQ(deviceIds(p), "D1  "); }},
        {"NullPointersReadAsEmpty", directory(),
         [](const std::string& p) {
             // The outcome must match the AllEmpty row: the list "D1  " is D1, a space, the empty
             // identifier and its space.
             return result(DIR_createDevice2(p.c_str(), nullptr, nullptr, nullptr, nullptr));
         },
         "1", FileAfter::Rewritten, [](const std::string& p) { EXPECT_EQ(deviceIds(p), "D1  "); }},
        {"NullPointersInEveryPlainForm", directory(),
         [](const std::string& p) {
             const char* none = nullptr;
             // The order of the calls is the point of this row. The first five look for a device
             // with an empty identifier, find none and give -3, so they have to come before the
             // call that creates one.
             std::string results = result(DIR_createService2(p.c_str(), none, none, none, none));
             results += " " + result(DIR_createSettings2(p.c_str(), none, none, none));
             results += " " + result(DIR_createSettingsWithSubmenu2(p.c_str(), none, none));
             results += " " + result(DIR_createSubmenu2(p.c_str(), none, none, none, none));
             results += " " + result(DIR_createStatus2(p.c_str(), none, none));
             // This call gives the first 1 and adds the device with the empty identifier that the
             // three calls after it depend on.
             results +=
                 " " + result(DIR_createDeviceWithStatus2(p.c_str(), none, none, none, none, none));
             // Now a device with the empty identifier exists.
             results += " " + result(DIR_createService2(p.c_str(), none, none, none, none));
             results += " " + result(DIR_createSettingsWithSubmenu2(p.c_str(), none, none));
             results += " " + result(DIR_createSubmenu2(p.c_str(), none, none, none, none));
             return results;
         },
         "-3 -3 -3 -3 -3 1 1 1 1", FileAfter::Rewritten},
        {"NullPath", std::nullopt,
         [](const std::string&) { return result(DIR_createDevice2(nullptr, "t", "D", "n", "")); },
         "-2", FileAfter::Unchanged},
        {"MegabyteName", directory(),
         [big](const std::string& p) { return result(DIR_createDevice(p, "t", "D2", big, "")); },
         "1", FileAfter::Rewritten,
         [big](const std::string& p) {
             // Shows that the new device is complete and stands last, even behind a name of
             // 1,048,576 bytes.
             EXPECT_EQ(lastId(p), "D2");
             // The angle brackets on both sides prove that the name is the whole text of its
             // element, neither cut short nor split.
             holdsText(p, ">" + big + "<");
         }},
        {"MegabyteServiceAction", directory(),
         [big](const std::string& p) { return result(DIR_createService(p, "D1", "S2", big, big)); },
         "1", FileAfter::Rewritten,
         [big](const std::string& p) { holdsText(p, "<ACTION>" + big + "</ACTION>"); }},
        {"MarkupInStrings", directory(),
         [](const std::string& p) {
             // The identifier must come back as the same five characters, so it has to be escaped
             // on writing and not become an element. The type and the name are tested by the file
             // still loading afterwards.
             return result(DIR_createDevice(p, "\"<&>'", "<D2/>", "]]>&amp;", ""));
         },
         "1", FileAfter::Rewritten, [](const std::string& p) { EXPECT_EQ(lastId(p), "<D2/>"); }},

        // Files.
        {"EmptyFile", std::string(),
         [](const std::string& p) { return result(DIR_createDevice(p, "t", "D2", "n", "")); }, "-2",
         FileAfter::Unchanged},
        {"NotXml", std::string("DEVICES D1 printer\n"),
         [](const std::string& p) { return result(DIR_createDevice(p, "t", "D2", "n", "")); }, "-2",
         FileAfter::Unchanged},
        {"NotXmlRemove", std::string("<DEVICES><DEVICE>"),
         [](const std::string& p) { return result(DIR_removeDevice(p, "D1")); }, "-3",
         FileAfter::Unchanged},
        {"NotXmlStatusForm", std::string("\x89PNG\r\n"),
         [](const std::string& p) {
             // For a file that does not load this form gives -1, while DIR_createDevice gives -2,
             // so callers cannot treat the codes of the two forms alike.
             return result(DIR_createDeviceWithStatus(p, "t", "a", "D2", "n", "on"));
         },
         "-1", FileAfter::Unchanged},
        {"NotXmlGetXmlCode", std::string("<a><b></a>"),
         [](const std::string& p) {
             // The element b is never closed, so the document does not load, and this call reports
             // that as -5.
             CXmlCursor cursor;
             return result(DIR_getXMLCode(p, cursor));
         },
         "-5", FileAfter::Unchanged},
        {"NotXmlVersion", std::string("VERSION 3"),
         [](const std::string& p) {
             // The old text is there to be overwritten: "1 []" shows that the call empties the
             // string when the file does not load, although it still returns 1.
             CString version = "stale";
             return result(DIR_getVersion(p, version)) + " [" + version + "]";
         },
         "1 []", FileAfter::Unchanged},
        {"WrongRoot", std::string("<printlist><parameters/><files/></printlist>"),
         [](const std::string& p) { return result(DIR_createDevice(p, "t", "D2", "n", "")); }, "-1",
         FileAfter::Rewritten},
        {"WrongRootService", std::string("<VERSION NUMBER=\"2\"/>"),
         [](const std::string& p) { return result(DIR_createService(p, "D1", "S", "a", "")); },
         "-3", FileAfter::Rewritten},
        {"DeviceWithoutChildren", std::string("<DEVICES><DEVICE/></DEVICES>"),
         [](const std::string& p) { return result(DIR_createService(p, "", "S", "a", "")); }, "-1",
         FileAfter::Rewritten},
        {"Nested300Levels", bad::nested(300, "DEVICES"),
         [](const std::string& p) { return result(DIR_createDevice(p, "t", "D2", "n", "")); }, "-2",
         FileAfter::Unchanged},
        {"EntityBomb", bad::entityBomb("DEVICES"),
         [](const std::string& p) { return result(DIR_createDevice(p, "t", "D2", "n", "")); }, "-2",
         FileAfter::Unchanged},
        // The entity is not read: its reference is left out of the tree.
        {"ExternalEntity", bad::externalEntity("DEVICES", fixture("secret.txt")),
         [](const std::string& p) { return result(DIR_createDevice(p, "t", "D2", "n", "")); }, "1",
         FileAfter::Rewritten,
         [](const std::string& p) {
             // Two things are checked: the marker from the named file has not reached the output,
             // and the new device is the only one, so the reference left no device behind.
             EXPECT_EQ(readFile(p).find("SECRET-MARKER"), std::string::npos);
             EXPECT_EQ(deviceIds(p), "D2 ");
         }},
        {"Latin1",
         std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><DEVICES><DEVICE "
                     "deviceType=\"caf\xe9\">"
                     "<DEVICEID>D\xe9</DEVICEID><NAME>n</NAME></DEVICE></DEVICES>"),
         [](const std::string& p) {
             // In ISO-8859-1 the byte E9 is the character that UTF-8 writes as C3 A9. The device
             // is found only if the file is converted on loading and compared as UTF-8, and the
             // check then expects the attribute saved in UTF-8 too.
             return result(DIR_createService(p, "D\xc3\xa9", "S", "a", ""));
         },
         "1", FileAfter::Rewritten,
         [](const std::string& p) { holdsText(p, "deviceType=\"caf\xc3\xa9\""); }},
        {"Utf16",
         bad::utf16le("<DEVICES><DEVICE><DEVICEID>D1</DEVICEID><NAME>n</NAME></DEVICE></DEVICES>"),
         [](const std::string& p) { return result(DIR_createStatus2(p.c_str(), "D1", "ready")); },
         "1", FileAfter::Rewritten,
         [](const std::string& p) { holdsText(p, "<ACTION>ready</ACTION>"); }},
        {"Utf8Bom", bad::withBom("<DEVICES/>"),
         [](const std::string& p) { return result(DIR_createDevice(p, "t", "D1", "n", "")); }, "1",
         FileAfter::Rewritten, [](const std::string& p) { EXPECT_EQ(deviceIds(p), "D1 "); }},
    };
}

class DirectoryBadInput : public ::testing::TestWithParam<BadInputRow> {};

TEST_P(DirectoryBadInput, GivesItsResultAndKeepsTheFile) { runRow(GetParam()); }

// rowName makes the row's name the last part of the test name, so names must be unique within this
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, DirectoryBadInput, ::testing::ValuesIn(rows()), rowName);

}  // namespace
}  // namespace zevxmlul::test
