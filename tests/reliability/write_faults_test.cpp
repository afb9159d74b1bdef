// Every editing export against every way a write can fail: a full file
// system, a read-only file, a missing folder, a target that is a folder, a
// file that another writer holds.
// A failed write raises _com_error and leaves the old file byte for byte,
// with no temporary file beside it; where the file cannot even be loaded,
// an export that needs its content returns its load-failure result instead
// and writes nothing.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/file_lock.h"
#include "reliability_support.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

enum class Content { Directory, PrintList, Profiles };

struct EditingExport {
    const char* name;
    Content content;  // what the target file holds before the call
    // Outcome when the target cannot be loaded (a folder or a missing
    // folder); nullptr: the export writes anyway, so the write's error is
    // raised.
    const char* loadFailure;
    std::function<std::string(const std::string& path)> call;
};

std::string profileText() { return fixture("fax.sjp"); }

void PrintTo(const EditingExport& row, std::ostream* out) { *out << row.name; }

const std::vector<EditingExport>& editingExports() {
    static const std::vector<EditingExport> exports = {
        {"DIR_createVersionAndDevices", Content::Directory, nullptr,
         [](const std::string& p) { return result(DIR_createVersionAndDevices(p, "")); }},
        {"DIR_createVersionAndDevices2", Content::Directory, nullptr,
         [](const std::string& p) { return result(DIR_createVersionAndDevices2(p.c_str(), "")); }},
        {"DIR_createDevice", Content::Directory, "-2",
         [](const std::string& p) { return result(DIR_createDevice(p, "t", "D2", "n", "")); }},
        {"DIR_createDevice2", Content::Directory, "-2",
         [](const std::string& p) {
             return result(DIR_createDevice2(p.c_str(), "t", "D2", "n", ""));
         }},
        {"DIR_createDeviceWithStatus", Content::Directory, "-9",
         [](const std::string& p) {
             return result(DIR_createDeviceWithStatus(p, "t", "a", "D2", "n", ""));
         }},
        {"DIR_createDeviceWithStatus2", Content::Directory, "-9",
         [](const std::string& p) {
             return result(DIR_createDeviceWithStatus2(p.c_str(), "t", "a", "D2", "n", ""));
         }},
        {"DIR_removeDevice", Content::Directory, "-3",
         [](const std::string& p) { return result(DIR_removeDevice(p, "D1")); }},
        {"DIR_createService", Content::Directory, "-3",
         [](const std::string& p) { return result(DIR_createService(p, "D1", "S2", "scan", "")); }},
        {"DIR_createService2", Content::Directory, "-3",
         [](const std::string& p) {
             return result(DIR_createService2(p.c_str(), "D1", "S2", "scan", "up"));
         }},
        {"DIR_removeService", Content::Directory, "-3",
         [](const std::string& p) { return result(DIR_removeService(p, "D1", "S1")); }},
        {"DIR_createStatus2", Content::Directory, "-3",
         [](const std::string& p) { return result(DIR_createStatus2(p.c_str(), "D1", "ready")); }},
        {"DIR_createSettings", Content::Directory, "-3",
         [](const std::string& p) { return result(DIR_createSettings(p, "D1", "G2", "a")); }},
        {"DIR_createSettings2", Content::Directory, "-3",
         [](const std::string& p) {
             return result(DIR_createSettings2(p.c_str(), "D1", "G2", "a"));
         }},
        {"DIR_createSettingsWithSubmenu2", Content::Directory, "-3",
         [](const std::string& p) {
             return result(DIR_createSettingsWithSubmenu2(p.c_str(), "D1", "G2"));
         }},
        {"DIR_createSubmenu2", Content::Directory, "-3",
         [](const std::string& p) {
             return result(DIR_createSubmenu2(p.c_str(), "D1", "G1", "G2", "a"));
         }},
        {"PM_AddParameter", Content::PrintList, nullptr,
         [](const std::string& p) {
             return result(PM_AddParameter(p, CpmParameter{"n", "v", {"f"}}));
         }},
        {"PM_AddFiles", Content::PrintList, nullptr,
         [](const std::string& p) {
             return result(PM_AddFiles(p, CpmFile{"c.pdf", "3", "pdf"}));
         }},
        {"SJP_AddNewProfile", Content::Profiles, "33",
         [](const std::string& p) {
             return result(SJP_AddNewProfile(p, "Fax", "d", "1", "FAX1", "k", "m", "c", "t"));
         }},
        {"SJP_ModifyXMLFile", Content::Profiles, "33",
         [](const std::string& p) {
             return result(SJP_ModifyXMLFile(p, "MAIL1", "Category", "new"));
         }},
        {"SJP_ConvertsSJPtoXML", Content::Profiles, nullptr,
         [](const std::string& p) { return result(SJP_ConvertsSJPtoXML(profileText(), p)); }},
        {"SJP_AddNewProfile2NewXMLFile", Content::Profiles, nullptr,
         [](const std::string& p) {
             return result(
                 SJP_AddNewProfile2NewXMLFile(p, "Fax", "d", "1", "FAX1", "k", "m", "c", "t"));
         }},
    };
    return exports;
}

std::string contentFixture(Content content) {
    switch (content) {
    case Content::Directory: return fixture("directory.xml");
    case Content::PrintList: return fixture("printlist.xml");
    case Content::Profiles: return fixture("profiles.xml");
    }
    return "";
}

const HRESULT kDiskFull = HRESULT_FROM_WIN32(ERROR_DISK_FULL);
const HRESULT kPathNotFound = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);

class WriteFaults : public ::testing::TestWithParam<EditingExport> {
protected:
    // The target file, holding the content the export expects.
    std::string prepareTarget() {
        const std::string path = folder.file("target.xml");
        original = readFile(contentFixture(GetParam().content));
        writeFile(path, original);
        return path;
    }
    // What the folder must hold afterwards: exactly what it held before.
    void expectFolderUnchanged(const std::string& before) {
        EXPECT_EQ(listFolder(folder.path()), before);
    }

    TempDir folder;
    std::string original;
};

// The precondition of every row: with nothing failing, the call succeeds
// and writes.
TEST_P(WriteFaults, SucceedsWithoutAFault) {
    const std::string path = prepareTarget();
    const std::string got = outcome([&] { return GetParam().call(path); });
    EXPECT_TRUE(got == "1" || got == "true") << got;
    EXPECT_NE(readFile(path), original);
    EXPECT_TRUE(loads(path));
}

#ifndef _WIN32
// Needs a child process with a file size limit.
TEST_P(WriteFaults, FullFileSystem) {
    const std::string path = prepareTarget();
    const std::string before = listFolder(folder.path());
    // Nothing larger than 16 bytes can be written: each new file fails
    // part-way with EFBIG, as on a file system that has run full.
    const std::string got =
        inChildProcess([&] { return outcome([&] { return GetParam().call(path); }); }, 16);
    EXPECT_EQ(got, raisedText(kDiskFull));
    EXPECT_EQ(readFile(path), original);
    expectFolderUnchanged(before);
}
#endif

TEST_P(WriteFaults, ReadOnlyFile) {
    const std::string path = prepareTarget();
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string before = listFolder(folder.path());
    EXPECT_EQ(outcome([&] { return GetParam().call(path); }), raisedText(E_ACCESSDENIED));
    EXPECT_EQ(readFile(path), original);
    expectFolderUnchanged(before);
}

TEST_P(WriteFaults, MissingFolder) {
    const std::string path = folder.file("missing/target.xml");
    const std::string before = listFolder(folder.path());
    const std::string expected =
        GetParam().loadFailure != nullptr ? GetParam().loadFailure : raisedText(kPathNotFound);
    EXPECT_EQ(outcome([&] { return GetParam().call(path); }), expected);
    expectFolderUnchanged(before);
}

TEST_P(WriteFaults, TargetIsAFolder) {
    const std::string path = folder.file("target.xml");
    ASSERT_TRUE(std::filesystem::create_directory(path));
    writeFile(path + "/inside", "kept");
    const std::string before = listFolder(folder.path());
    const std::string expected =
        GetParam().loadFailure != nullptr ? GetParam().loadFailure : raisedText(E_ACCESSDENIED);
    EXPECT_EQ(outcome([&] { return GetParam().call(path); }), expected);
    expectFolderUnchanged(before);
    EXPECT_EQ(listFolder(path), "inside\n");
    EXPECT_EQ(readFile(path + "/inside"), "kept");
}

// Another writer holds the file's lock for longer than this call waits: the
// call gives up with the in-use failure naming the file, and touches nothing.
// The lock is taken through a second spelling of the path (a symbolic link,
// where the system lets the test make one), which must meet the same lock.
TEST_P(WriteFaults, FileInUse) {
    const std::string path = prepareTarget();
    const std::string link = folder.file("link.xml");
    std::error_code noLink;
    std::filesystem::create_symlink("target.xml", link, noLink);
    const std::string before = listFolder(folder.path());
    const frame::FileLock otherWriter(noLink ? path : link);
    struct ShortWait {
        int previous = LockTimeout();
        ShortWait() { SetLockTimeout(20); }
        ~ShortWait() { SetLockTimeout(previous); }
    } shortWait;

    std::string message;
    const std::string got = outcome([&] {
        try {
            return GetParam().call(path);
        } catch (const _com_error& error) {
            message = error.what();
            throw;
        }
    });
    EXPECT_EQ(got, raisedText(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)));
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find("in use"), std::string::npos) << message;
    EXPECT_EQ(LastError().kind, ErrorKind::FileInUse);
    EXPECT_EQ(readFile(path), original);
    expectFolderUnchanged(before);
}

INSTANTIATE_TEST_SUITE_P(EditingExports, WriteFaults, ::testing::ValuesIn(editingExports()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zevxmlul::test
