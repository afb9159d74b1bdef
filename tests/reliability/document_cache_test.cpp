// The document cache: a call never answers from a document that is not the
// file's content, whoever changed the file and however; a failed write drops
// its document; the cache keeps the most recently used documents within its
// limit; and the calls that read one file share its tree, which no writer
// changes under them.

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cursor/cursor_calls.h"
#include "dom/dom.h"
#include "frame/file_io.h"
#include "support/com_errors.h"
#include "support/test_files.h"
#include "zevxmlul/zevxmlul.h"

namespace zevxmlul::test {
namespace {

// Restores the limit a test changed, whatever the test run set.
class CacheLimitScope {
public:
    explicit CacheLimitScope(std::size_t bytes) : m_previous(DocumentCacheLimit()) {
        SetDocumentCacheLimit(bytes);
    }
    ~CacheLimitScope() { SetDocumentCacheLimit(m_previous); }
    CacheLimitScope(const CacheLimitScope&) = delete;
    CacheLimitScope& operator=(const CacheLimitScope&) = delete;

private:
    std::size_t m_previous;
};

void newProfileFile(const std::string& file, const std::string& category) {
    ASSERT_TRUE(SJP_AddNewProfile2NewXMLFile(file, "Folder", "Copies", "1.0", "F1", "Key", "file",
                                             category, "pdf"));
}

std::string category(const std::string& file) {
    CString value;
    return SJP_GetValueFromFile(file, "F1", "Category", value) ? value : "<not read>";
}

// The file's bytes with the first `from` replaced by `to`.
std::string replaced(const std::string& file, const std::string& from, const std::string& to) {
    std::string bytes = readFile(file);
    const std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    return bytes;
}

// Another program's ways of changing a file: in place, keeping the file,
// with its times put back, or by a new file renamed over it.
#ifdef _WIN32
// The tests' paths are ASCII.
std::wstring wide(const std::string& path) {
    std::wstring text;
    for (const char c : path) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return text;
}

void writeInPlace(const std::string& file, const std::string& bytes) {
    const HANDLE handle = ::CreateFileW(wide(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(
        ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_TRUE(::SetEndOfFile(handle));
    ::CloseHandle(handle);
}

void writeInPlaceKeepingTimes(const std::string& file, const std::string& bytes) {
    WIN32_FILE_ATTRIBUTE_DATA before{};
    ASSERT_TRUE(::GetFileAttributesExW(wide(file).c_str(), GetFileExInfoStandard, &before));
    writeInPlace(file, bytes);
    const HANDLE handle = ::CreateFileW(wide(file).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(::SetFileTime(handle, nullptr, &before.ftLastAccessTime, &before.ftLastWriteTime));
    ::CloseHandle(handle);
}

void renameOver(const std::string& from, const std::string& to) {
    ASSERT_TRUE(::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING));
}
#else
void writeInPlace(const std::string& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
    ::close(fd);
}

void writeInPlaceKeepingTimes(const std::string& file, const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    writeInPlace(file, bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

void renameOver(const std::string& from, const std::string& to) {
    ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0);
}
#endif

struct OtherWriter {
    const char* label;
    std::function<void(const std::string& file, const std::string& bytes)> write;
};

const std::vector<OtherWriter>& otherWriters() {
    static const std::vector<OtherWriter> writers = {
        {"renames a new file over it",
         [](const std::string& file, const std::string& bytes) {
             writeFile(file + ".new", bytes);
             renameOver(file + ".new", file);
         }},
        {"rewrites it in place at the same size", &writeInPlace},
        {"rewrites it in place at the same size and puts the modification time back",
         &writeInPlaceKeepingTimes},
        {"truncates and rewrites it",
         [](const std::string& file, const std::string& bytes) { writeFile(file, bytes); }},
    };
    return writers;
}

TEST(DocumentCache, AnotherWritersChangeIsSeenAtTheNextCall) {
    for (const OtherWriter& writer : otherWriters()) {
        SCOPED_TRACE(writer.label);
        TempDir dir;
        const std::string file = dir.file("profiles.xml");
        newProfileFile(file, "folder1");
        ASSERT_EQ(category(file), "folder1");
        ASSERT_EQ(SJP_ModifyXMLFile(file, "F1", "AccessMethod", "ftp"), 1);
        ASSERT_EQ(category(file), "folder1");

        // Right away: within the same second, at the same size.
        writer.write(file, replaced(file, "folder1", "folder2"));
        EXPECT_EQ(category(file), "folder2");

        // An edit starts from what the other writer left.
        ASSERT_EQ(SJP_ModifyXMLFile(file, "F1", "AccessMethod", "smb"), 1);
        writer.write(file, replaced(file, "folder2", "folder3"));
        ASSERT_EQ(SJP_ModifyXMLFile(file, "F1", "SupportFileTypes", "tif"), 1);
        EXPECT_EQ(category(file), "folder3");
        CString value;
        EXPECT_TRUE(SJP_GetValueFromFile(file, "F1", "AccessMethod", value));
        EXPECT_EQ(value, "smb");
    }
}

TEST(DocumentCache, AFileThatGoesOrStopsLoadingIsSeenAtTheNextCall) {
    TempDir dir;
    const std::string file = dir.file("profiles.xml");
    newProfileFile(file, "folder1");
    ASSERT_EQ(category(file), "folder1");
    ASSERT_EQ(std::remove(file.c_str()), 0);
    CString value;
    EXPECT_FALSE(SJP_GetValueFromFile(file, "F1", "Category", value));

    newProfileFile(file, "folder1");
    ASSERT_EQ(category(file), "folder1");
    writeInPlace(file, replaced(file, "<Category>", "<Category "));
    EXPECT_FALSE(SJP_GetValueFromFile(file, "F1", "Category", value));
}

TEST(DocumentCache, AFailedWriteLeavesTheNextCallWithTheFile) {
    TempDir dir;
    const std::string file = dir.file("profiles.xml");
    newProfileFile(file, "folder1");
    ASSERT_EQ(category(file), "folder1");
    // The writer refuses a file whose mode grants no write permission.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(raised([&] { SJP_ModifyXMLFile(file, "F1", "Category", "folder2"); }),
              hex(E_ACCESSDENIED));
    EXPECT_EQ(category(file), "folder1");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(SJP_ModifyXMLFile(file, "F1", "Category", "folder2"), 1);
    EXPECT_EQ(category(file), "folder2");
}

TEST(DocumentCache, ACursorAHostHoldsKeepsItsOwnDocument) {
    TempDir dir;
    const std::string file = dir.file("profiles.xml");
    newProfileFile(file, "folder1");
    CXmlCursor* handle = nullptr;
    SJP_LoadXMLFile(file, &handle);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(SJP_ModifyXMLFile(file, "F1", "Category", "folder2"), 1);
    CString value;
    EXPECT_TRUE(SJP_GetValue(handle, "F1", "Category", value));
    EXPECT_EQ(value, "folder1");
    delete handle;
    EXPECT_EQ(category(file), "folder2");
}

TEST(DocumentCache, KeepsTheMostRecentlyUsedWithinItsLimit) {
    TempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml", "big.xml"}) {
        files.push_back(dir.file(name));
        newProfileFile(files.back(), "folder1");
    }
    // A document counts ten bytes for each byte of its file.
    const std::size_t one = 10 * readFile(files[0]).size();
    ASSERT_EQ(
        SJP_AddNewProfile(files[4], "Other", "More", "1.0", "F2", "Key", "file", "folder", "pdf"),
        1);
    // Files changed within the last tick of the file system's clock are not
    // kept (their stamps could match a later content); these are old enough
    // after a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Turned off and on, the cache starts afresh: no file was called on lately.
    const CacheLimitScope off(0);
    const CacheLimitScope limit(3 * one);
    EXPECT_EQ(DocumentCacheLimit(), 3 * one);
    const auto cached = [] { return dom::CachedPaths(); };

    // Of files not called on lately, only the tree of the latest call stays.
    for (int i : {0, 1, 2}) ASSERT_EQ(category(files[i]), "folder1");
    EXPECT_EQ(cached(), (std::vector<std::string>{files[2]}));
    // Called on again within the reach of the limit, they all stay.
    for (int i : {0, 1, 2}) ASSERT_EQ(category(files[i]), "folder1");
    EXPECT_EQ(cached(), (std::vector<std::string>{files[2], files[1], files[0]}));
    ASSERT_EQ(category(files[3]), "folder1");
    EXPECT_EQ(cached(), (std::vector<std::string>{files[3], files[2], files[1]}));
    ASSERT_EQ(category(files[1]), "folder1");
    EXPECT_EQ(cached(), (std::vector<std::string>{files[1], files[3], files[2]}));

    SetDocumentCacheLimit(2 * one);
    EXPECT_EQ(cached(), (std::vector<std::string>{files[1], files[3]}));
    SetDocumentCacheLimit(one + one / 2);
    // Larger than the limit: kept as the latest, alone, and reused.
    ASSERT_EQ(category(files[4]), "folder1");
    EXPECT_EQ(cached(), (std::vector<std::string>{files[4]}));
    const DocumentCacheCounts before = CurrentDocumentCacheCounts();
    ASSERT_EQ(category(files[4]), "folder1");
    const DocumentCacheCounts reused = CurrentDocumentCacheCounts();
    EXPECT_EQ(reused.reused, before.reused + 1);
    EXPECT_EQ(reused.parsed, before.parsed);
    EXPECT_EQ(reused.heldDocuments, 1u);
    EXPECT_GT(reused.heldBytes, DocumentCacheLimit());
    // A call on another file lets it go before that call's own load.
    ASSERT_EQ(category(files[0]), "folder1");
    EXPECT_EQ(cached(), (std::vector<std::string>{files[0]}));
    EXPECT_EQ(CurrentDocumentCacheCounts().dropped, reused.dropped + 1);

    SetDocumentCacheLimit(0);
    EXPECT_TRUE(cached().empty());
    const DocumentCacheCounts whileOff = CurrentDocumentCacheCounts();
    ASSERT_EQ(category(files[4]), "folder1");
    EXPECT_TRUE(cached().empty());
    const DocumentCacheCounts afterOff = CurrentDocumentCacheCounts();
    EXPECT_EQ(afterOff.reused + afterOff.parsed + afterOff.notKept,
              whileOff.reused + whileOff.parsed + whileOff.notKept);
}

// The machine's physical memory in bytes, 0 when unknown.
std::uint64_t physicalMemory() {
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return ::GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
#else
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
#endif
}

// The bound that applies by default follows the machine's memory, within
// its two bounds; and whatever bound is set, a file larger than it is parsed
// once for a run of calls on it, not at each, whether it was read or written
// last.
TEST(DocumentCache, AFileLargerThanTheBoundIsParsedOnceForARunOfCalls) {
    const std::size_t machine = DefaultDocumentCacheLimit();
    EXPECT_GE(machine, kDefaultDocumentCacheLimit);
    if (sizeof(void*) < 8) {
        EXPECT_LE(machine, std::size_t{256} << 20);
    }
    if (const std::uint64_t physical = physicalMemory();
        physical / 32 >= kDefaultDocumentCacheLimit && sizeof(void*) == 8) {
        EXPECT_EQ(machine, physical / 32);
    }

    TempDir dir;
    const std::string file = dir.file("profiles.xml");
    newProfileFile(file, "folder1");
    const CacheLimitScope off(0);
    const CacheLimitScope tiny(1);
    const auto loads = [] {
        const DocumentCacheCounts counts = CurrentDocumentCacheCounts();
        return std::make_pair(counts.parsed, counts.reused);
    };
    const auto start = loads();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(category(file), "folder1");
    EXPECT_EQ(loads(), std::make_pair(start.first + 1, start.second + 4));
    ASSERT_EQ(SJP_ModifyXMLFile(file, "F1", "Category", "folder2"), 1);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(category(file), "folder2");
    EXPECT_EQ(loads(), std::make_pair(start.first + 1, start.second + 10));
    EXPECT_EQ(dom::CachedPaths(), (std::vector<std::string>{file}));
}

// A file just written is kept, its bytes standing in for a stamp too recent
// to tell (another writer's same-size rewrite right after is the case above);
// an edited tree that loading its file would not give back never stands for
// the file: the next call loads the file, and so sees what a cold load gives.
TEST(DocumentCache, AWrittenTreeIsKeptOnlyWhereItsFileLoadsBackToIt) {
    TempDir dir;
    const CacheLimitScope on(kDefaultDocumentCacheLimit);
    const std::string devices = dir.file("devices.xml");
    ASSERT_EQ(DIR_createVersionAndDevices(devices, ""), 1);
    ASSERT_EQ(DIR_createDevice(devices, "printer", "D1", "n", ""), 1);
    ASSERT_FALSE(dom::CachedPaths().empty());
    EXPECT_EQ(dom::CachedPaths().front(), devices);
    // So is a file another program wrote just now, once a call has read it.
    const std::string copy = dir.file("copy.xml");
    writeFile(copy, readFile(devices));
    EXPECT_EQ(DIR_createService(copy, "D1", "S1", "print", ""), 1);
    EXPECT_EQ(dom::CachedPaths().front(), copy);

    // A parameter text of indentation alone beside its flags is gone once
    // the file loads again.
    const auto editTwice = [&](const std::string& file) {
        EXPECT_TRUE(PM_AddParameter(file, CpmParameter{"p", "\n    ", {"a", "b"}}));
        EXPECT_TRUE(PM_AddParameter(file, CpmParameter{"q", "v", {}}));
        return readFile(file);
    };
    const std::string cachedRun = editTwice(dir.file("cached.xml"));
    std::string coldRun;
    {
        const CacheLimitScope off(0);
        coldRun = editTwice(dir.file("cold.xml"));
    }
    EXPECT_EQ(cachedRun, coldRun);
}

// A stamp is trusted once the clock has moved a whole step of the file's
// times past both of them; the step is bounded from the digits the times
// show, so a file system that keeps coarse times is waited for longer.
TEST(DocumentCache, AStampIsTrustedOnceItsClockIsAWholeStepPastIt) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    struct Case {
        const char* label;
        std::int64_t modified;  // nanoseconds since the epoch
        std::int64_t changed;
        std::int64_t now;
        std::int64_t margin;
        bool settled;
    };
    const std::int64_t t = 1'800'000'000 * kSecond + 123'456'789;
    const std::int64_t whole = 1'800'000'000 * kSecond;
    const std::int64_t tenMs = whole + 130'000'000;
    const Case cases[] = {
        {"nanosecond times, now on the same time", t, t, t, 0, false},
        {"nanosecond times, now 9 ns on", t, t, t + 9, 0, false},
        {"nanosecond times, now 10 ns on", t, t, t + 10, 0, true},
        {"the margin is waited for too", t, t, t + 10, 5'000'000, false},
        {"the margin is waited for too, and passed", t, t, t + 5'000'010, 5'000'000, true},
        {"100 ns times (NTFS), now 999 ns on", t - 89, t - 89, t + 910, 0, false},
        {"100 ns times (NTFS), now 1 us on", t - 89, t - 89, t + 911, 0, true},
        {"whole-second times, now 1.9 s on", whole, whole, whole + 1'900'000'000, 0, false},
        {"whole-second times, now 2 s on (FAT keeps two)", whole, whole, whole + 2 * kSecond, 0,
         true},
        {"times that end in seven zeros, now 99 ms on", tenMs, tenMs, tenMs + 99'000'000, 0, false},
        {"a later change time counts", t - kSecond, t, t + 9, 0, false},
        {"a later modification time counts", t, t - kSecond, t + 9, 0, false},
        {"a modification time in the future", t + kSecond, t, t + 10, 0, false},
        {"the clock set back before the times", t, t, t - kSecond, 0, false},
    };
    for (const Case& c : cases) {
        frame::FileStamp stamp;
        stamp.modifiedSeconds = c.modified / kSecond;
        stamp.modifiedNanoseconds = c.modified % kSecond;
        stamp.changedSeconds = c.changed / kSecond;
        stamp.changedNanoseconds = c.changed % kSecond;
        EXPECT_EQ(frame::IsSettledAt(stamp, c.now / kSecond, c.now % kSecond, c.margin), c.settled)
            << c.label;
    }
}

// And a file just written here settles: the cache comes to trust its stamp
// without reading it.
TEST(DocumentCache, AFileJustWrittenSettles) {
    TempDir dir;
    const std::string file = dir.file("settles.xml");
    writeFile(file, "<a/>");
    frame::FileReader reader;
    ASSERT_EQ(reader.Open(file), 0);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!frame::StampIsSettled(reader.Stamp()) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(frame::StampIsSettled(reader.Stamp()));
}

TEST(DocumentCache, IndexedLookupsKeepTheFirstOfDuplicatesAndFollowEdits) {
    TempDir dir;
    const std::string file = dir.file("devices.xml");
    ASSERT_EQ(DIR_createVersionAndDevices(file, ""), 1);
    ASSERT_EQ(DIR_createDevice(file, "printer", "D1", "first", ""), 1);
    ASSERT_EQ(DIR_createDevice(file, "printer", "D1", "second", ""), 1);
    ASSERT_EQ(DIR_createService(file, "D1", "S1", "print", ""), 1);
    ASSERT_EQ(DIR_removeDevice(file, "D1"), 1);
    // The service went with the first device; the second is found now.
    EXPECT_EQ(DIR_removeService(file, "D1", "S1"), DIR_RESULT_NO_SUCH_SERVICE);
    ASSERT_EQ(DIR_createService(file, "D1", "S2", "scan", ""), 1);
    EXPECT_EQ(DIR_removeService(file, "D1", "S2"), 1);
    EXPECT_EQ(DIR_removeDevice(file, "D1"), 1);
    EXPECT_EQ(DIR_removeDevice(file, "D1"), DIR_RESULT_NO_SUCH_DEVICE);

    const std::string profiles = dir.file("profiles.xml");
    newProfileFile(profiles, "folder1");
    ASSERT_EQ(
        SJP_AddNewProfile(profiles, "Second", "More", "1.0", "F2", "Key", "file", "folder2", "pdf"),
        1);
    ASSERT_EQ(SJP_ModifyXMLFile(profiles, "F2", "InternalName", "F3"), 1);
    CString value;
    EXPECT_FALSE(SJP_GetValueFromFile(profiles, "F2", "Category", value));
    EXPECT_TRUE(SJP_GetValueFromFile(profiles, "F3", "Category", value));
    EXPECT_EQ(value, "folder2");
}

// A reader's document, as the library's own reading calls have it: the
// positions stand on the profile F1 and its Category.
struct HeldReader {
    CXmlCursor cursor;
    explicit HeldReader(const std::string& file) {
        EXPECT_TRUE(CursorCalls::LoadThroughCache(cursor, file));
        EXPECT_TRUE(cursor.SeekElement(nullptr) && cursor.DescendIntoChild());
        EXPECT_TRUE(cursor.SeekChildElement("Category"));
    }
    CString category() { return cursor.ChildElementText(); }
};

// Readers that overlap share one tree, parsed once; a writer meanwhile makes
// a tree of its own, so a reader still holding positions in the old one
// reads the old content whole, and the next reader the new. Once no reader
// holds the tree, a writer takes it instead of parsing. A reader cannot
// edit the tree it shares.
TEST(DocumentCache, ReadersShareATreeThatNoWriterChangesUnderThem) {
    TempDir dir;
    const std::string file = dir.file("profiles.xml");
    newProfileFile(file, "folder1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a settled stamp
    const CacheLimitScope on(kDefaultDocumentCacheLimit);
    ASSERT_EQ(category(file), "folder1");
    const auto loads = [] {
        const DocumentCacheCounts counts = CurrentDocumentCacheCounts();
        return std::make_pair(counts.parsed, counts.reused);
    };
    auto start = loads();
    {
        HeldReader first(file);
        HeldReader second(file);
        EXPECT_EQ(category(file), "folder1");
        EXPECT_EQ(loads(), std::make_pair(start.first, start.second + 3));

        EXPECT_EQ(raised([&] { first.cursor.AssignChildAttribute("a", "b"); }), hex(E_FAIL));
        EXPECT_EQ(raised([&] { second.cursor.InsertChildElementAfter("Copies", "2"); }),
                  hex(E_FAIL));

        ASSERT_EQ(SJP_ModifyXMLFile(file, "F1", "Category", "folder2"), 1);
        EXPECT_EQ(loads(), std::make_pair(start.first + 1, start.second + 3));
        EXPECT_EQ(category(file), "folder2");
        EXPECT_EQ(first.category(), "folder1");
        EXPECT_TRUE(first.cursor.SeekChildElement(nullptr));
        EXPECT_EQ(first.cursor.ChildElementName(), "SupportFileTypes");
        EXPECT_EQ(second.category(), "folder1");
        EXPECT_EQ(first.cursor.ElementAttribute("a"), "");
    }
    start = loads();
    ASSERT_EQ(SJP_ModifyXMLFile(file, "F1", "Category", "folder3"), 1);
    EXPECT_EQ(category(file), "folder3");
    EXPECT_EQ(loads(), std::make_pair(start.first, start.second + 2));
}

// Every thread reads and edits the same files; the writer lock orders the
// edits, readers share the cached tree and writers have theirs to
// themselves (ThreadSanitizer sees any write into a tree another thread
// reads).
TEST(Threads, CallsOnOneFileShareATreeOnlyToRead) {
    TempDir dir;
    const std::string profiles = dir.file("profiles.xml");
    const std::string devices = dir.file("devices.xml");
    newProfileFile(profiles, "folder0");
    ASSERT_EQ(DIR_createVersionAndDevices(devices, ""), 1);
    constexpr int kThreads = 6;
    constexpr int kRounds = 40;
    std::atomic<int> failures{0};
    std::mutex firstMutex;
    std::string first;  // what the first failed call said
    const auto failed = [&](const char* call) {
        if (++failures == 1) {
            const std::lock_guard<std::mutex> hold(firstMutex);
            first = std::string(call) + ": " + LastErrorMessage();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const std::string id = "D" + std::to_string(t) + "-" + std::to_string(round);
                if (DIR_createDevice(devices, "printer", id, "n", "") != 1)
                    failed("DIR_createDevice");
                if (DIR_removeDevice(devices, id) != 1) failed("DIR_removeDevice");
                if (round % 4 == t % 4 &&
                    SJP_ModifyXMLFile(profiles, "F1", "Category", "folder" + id) != 1)
                    failed("SJP_ModifyXMLFile");
                CString value;
                if (!SJP_GetValueFromFile(profiles, "F1", "Category", value) ||
                    value.rfind("folder", 0) != 0)
                    failed("SJP_GetValueFromFile");
                CString next;
                int status = SJP_STATUS_FIRST;
                if (!SJP_NextDestination(profiles, "", next, status, "", value) || next != "F1")
                    failed("SJP_NextDestination");
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0) << first;
    EXPECT_EQ(DIR_removeDevice(devices, "D0-0"), DIR_RESULT_NO_SUCH_DEVICE);
}

}  // namespace
}  // namespace zevxmlul::test
