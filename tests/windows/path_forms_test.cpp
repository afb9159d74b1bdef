// Every form of path a Windows host may pass, for each kind of export: one
// that makes a file, one that edits it (twice: the second edit replaces a
// file the first one wrote), one that reads it. After each call the folder
// holds the file and nothing else: no lock file, no temporary. Two
// spellings of one file share its lock.
//
// What wine cannot show: it resolves UNC names only in part (no
// "\\server\share" of its own), so the UNC rows use the "\\?\UNC\" form
// only where wine maps it, and are reported as skipped where it does not;
// and wine does not enforce MAX_PATH, so the rows longer than MAX_PATH pass
// under wine whether or not the long-path prefix is added. On Windows the
// library adds "\\?\" ("\\?\UNC\") to every name of MAX_PATH characters or
// more, which the system documents as the way past that limit. wine also
// reads a path that starts with "/" as a path of the Unix system, its drive
// Z:, where Windows reads it as rooted on the current drive; under wine the
// rows of such paths work in a folder on Z:, where both readings agree.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/com_errors.h"
#include "support/test_files.h"
#include "windows_support.h"
#include "zevxmlul/zevxmlul.h"

#include <windows.h>

namespace zevxmlul::test {
namespace {

// A path form: how the test's folder and a file in it are spelt.
struct Form {
    const char* name;
    // The path to pass, given the folder's full path (with backslashes) and
    // a file name; empty when the form cannot be shown here.
    std::string (*spell)(const std::string& folder, const std::string& file);
};

std::string WithSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string WithoutDrive(const std::string& folder) { return folder.substr(2); }

const Form kForms[] = {
    {"full_backslashes", [](const std::string& f, const std::string& n) { return f + "\\" + n; }},
    {"full_forward_slashes",
     [](const std::string& f, const std::string& n) { return WithSlashes(f + "\\" + n); }},
    {"relative", [](const std::string&, const std::string& n) { return n; }},
    {"relative_forward_subfolder",
     [](const std::string&, const std::string& n) { return "sub/" + n; }},
    {"relative_backslash_subfolder",
     [](const std::string&, const std::string& n) { return "sub\\" + n; }},
    {"relative_dot_dot",
     [](const std::string&, const std::string& n) { return "sub\\..\\.\\" + n; }},
    {"drive_relative",
     [](const std::string& f, const std::string& n) { return f.substr(0, 2) + n; }},
    {"rooted_without_drive",
     [](const std::string& f, const std::string& n) { return WithoutDrive(f) + "\\" + n; }},
    {"rooted_without_drive_forward_slashes",
     [](const std::string& f, const std::string& n) {
         return WithSlashes(WithoutDrive(f) + "\\" + n);
     }},
    {"long_path_prefix",
     [](const std::string& f, const std::string& n) { return "\\\\?\\" + f + "\\" + n; }},
    {"unc_long_path_prefix",
     [](const std::string& f, const std::string& n) {
         // The drive's administrative share, where the system offers it.
         const std::string unc = "\\\\?\\UNC\\localhost\\" + f.substr(0, 1) + "$" + f.substr(2);
         return Exists(unc) ? unc + "\\" + n : std::string();
     }},
    {"unc",
     [](const std::string& f, const std::string& n) {
         const std::string unc = "\\\\localhost\\" + f.substr(0, 1) + "$" + f.substr(2);
         return Exists(unc) ? unc + "\\" + n : std::string();
     }},
    {"short_names",
     [](const std::string& f, const std::string& n) { return ShortPathOf(f) + "\\" + n; }},
    {"other_letter_case",
     [](const std::string& f, const std::string& n) { return UpperCase(f) + "\\" + n; }},
};

// The folder each case works in: its own folder below the test's, with a
// long name (so that it has a distinct 8.3 name) and a subfolder "sub" for
// the relative forms, made the current folder for the length of the case.
class PathForms : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override {
        const bool unixReading = RunsUnderWine() && GetParam().spell("C:\\x", "n")[0] == '/';
        if (unixReading) unixDir.emplace("Z:\\tmp");
        folder =
            FullPathOf(unixReading ? unixDir->path() : dir.path()) + "\\a folder with a long name";
        ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
        ASSERT_TRUE(::GetCurrentDirectoryA(MAX_PATH, previous));
        ASSERT_TRUE(::SetCurrentDirectoryA(folder.c_str()));
    }
    void TearDown() override {
        ::SetCurrentDirectoryA(previous);
        SetLockTimeout(kDefaultLockTimeoutMilliseconds);
    }

    // The folder the form puts its file in.
    // The listing of the file folder that holds exactly these files.
    std::string only(const std::string& files) const {
        return fileFolder() == folder ? files + "sub\n" : files;
    }
    std::string fileFolder() const {
        const std::string name = GetParam().name;
        return name.rfind("relative_", 0) == 0 && name != "relative_dot_dot" ? folder + "\\sub"
                                                                             : folder;
    }

    TempDir dir;
    std::optional<TempDir> unixDir;
    std::string folder;
    char previous[MAX_PATH] = {};
};

TEST_P(PathForms, CreateEditAndReadLeaveOnlyTheFile) {
    const std::string path = GetParam().spell(folder, "devices.xml");
    if (path.empty()) GTEST_SKIP() << GetParam().name << " cannot be shown under this system";

    EXPECT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS) << LastErrorMessage();
    EXPECT_EQ(EntriesOf(fileFolder()), only("devices.xml\n"));
    for (const char* id : {"D1", "D2"}) {
        EXPECT_EQ(DIR_createDevice(path, "printer", id, "n", ""), DIR_RESULT_SUCCESS)
            << id << ": " << LastErrorMessage();
        EXPECT_EQ(EntriesOf(fileFolder()), only("devices.xml\n")) << id;
    }
    CString version;
    EXPECT_EQ(DIR_getVersion(path, version), DIR_RESULT_SUCCESS);
    const std::string written = readFile(fileFolder() + "\\devices.xml");
    EXPECT_NE(written.find("D1"), std::string::npos);
    EXPECT_NE(written.find("D2"), std::string::npos);

    // A print list: made by its first entry, then read back.
    const std::string list = GetParam().spell(folder, "print.xml");
    EXPECT_TRUE(PM_AddFiles(list, CpmFile{"a.pdf", "1", "pdf"})) << LastErrorMessage();
    EXPECT_TRUE(PM_AddFiles(list, CpmFile{"b.pdf", "2", "pdf"})) << LastErrorMessage();
    CStringList names;
    EXPECT_TRUE(PM_GetFileList(list, names));
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(EntriesOf(fileFolder()), only("devices.xml\nprint.xml\n"));
}

TEST_P(PathForms, ASpellingSharesTheLockOfTheFile) {
    const std::string path = GetParam().spell(folder, "devices.xml");
    if (path.empty()) GTEST_SKIP() << GetParam().name << " cannot be shown under this system";
    ASSERT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS);
    // Another writer holds the lock the plain full path gives.
    const LockHolder other(fileFolder() + "\\.devices.xml.lock");
    SetLockTimeout(0);
    EXPECT_EQ(raised([&] { DIR_createDevice(path, "printer", "D1", "n", ""); }),
              hex(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)));
    EXPECT_EQ(LastError().kind, ErrorKind::FileInUse);
}

INSTANTIATE_TEST_SUITE_P(Forms, PathForms, ::testing::ValuesIn(kForms),
                         [](const auto& row) { return std::string(row.param.name); });

// Paths longer than MAX_PATH: a chain of folders whose full path passes
// the limit, given plainly and with the long-path prefix.
TEST(LongPaths, APathLongerThanMaxPathWorksForEveryKind) {
    TempDir dir;
    std::string folder = FullPathOf(dir.path());
    while (folder.size() < MAX_PATH + 40) {
        folder += "\\" + std::string(60, 'f');
        ASSERT_TRUE(::CreateDirectoryW(LongForm(folder).c_str(), nullptr)) << folder.size();
    }
    for (const std::string& path : {folder + "\\devices.xml", "\\\\?\\" + folder + "\\p.xml"}) {
        EXPECT_EQ(DIR_createVersionAndDevices(path, ""), DIR_RESULT_SUCCESS) << LastErrorMessage();
        EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "n", ""), DIR_RESULT_SUCCESS)
            << LastErrorMessage();
        EXPECT_EQ(DIR_createDevice(path, "printer", "D2", "n", ""), DIR_RESULT_SUCCESS)
            << LastErrorMessage();
        CString version;
        EXPECT_EQ(DIR_getVersion(path, version), DIR_RESULT_SUCCESS);
    }
    EXPECT_EQ(EntriesOf(folder), "devices.xml\np.xml\n");
    RemoveTree(dir.path());
}

// A call on a missing folder, or on a folder, makes nothing anywhere.
TEST(NothingMade, AMissingFolderOrAFolderAsTargetGetsNothing) {
    TempDir dir;
    const std::string folder = FullPathOf(dir.path());
    ASSERT_TRUE(::CreateDirectoryA((folder + "\\target").c_str(), nullptr));
    for (const std::string& path : {folder + "\\missing\\d.xml", folder + "\\target",
                                    folder + "\\target\\", folder.substr(0, 3)}) {
        EXPECT_NE(raised([&] { DIR_createVersionAndDevices(path, ""); }), "") << path;
        EXPECT_EQ(DIR_createDevice(path, "printer", "D1", "n", ""), DIR_RESULT_FILE_NOT_LOADED)
            << path;
    }
    EXPECT_EQ(EntriesOf(folder), "target\n");
    EXPECT_EQ(EntriesOf(folder + "\\target"), "");
    EXPECT_EQ(EntriesOf(folder.substr(0, 3)).find(".lock"), std::string::npos);
}

}  // namespace
}  // namespace zevxmlul::test
