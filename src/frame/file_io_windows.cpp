// Reading files on Windows: the reader, the stamps of files, and the
// answers of the file service that Windows gives without a write.

#include "frame/file_io.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "frame/file_io_windows.h"
#include "frame/windows_path.h"
#include "frame/windows_retry.h"
#include "frame/windows_text.h"
#include "zevxmlul/locking.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace zevxmlul::frame {

namespace {

// The errno that FileReader::Open reports for a Win32 error.
int errnoFor(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_SHARING_VIOLATION: return EBUSY;
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_DIRECTORY: return EISDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_NO_UNICODE_TRANSLATION: return EILSEQ;
    default: return EIO;
    }
}

// 100-nanosecond ticks as seconds and nanoseconds.
void SplitTicks(std::int64_t ticks, std::int64_t& seconds, std::int64_t& nanoseconds) {
    seconds = ticks / 10000000;
    nanoseconds = (ticks % 10000000) * 100;
}

// The stamp of an open file: volume, file index, size, last write and last
// change times. A stamp that cannot be read stays empty, which matches no
// file.
FileStamp StampOf(HANDLE file) {
    FileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandle(file, &info) ||
        !::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times))
        return FileStamp();
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    SplitTicks(times.LastWriteTime.QuadPart, stamp.modifiedSeconds, stamp.modifiedNanoseconds);
    SplitTicks(times.ChangeTime.QuadPart, stamp.changedSeconds, stamp.changedNanoseconds);
    return stamp;
}

}  // namespace

FileStamp StampAt(const std::wstring& path) {
    Handle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.valid() ? StampOf(file.get()) : FileStamp();
}

FileReader::~FileReader() {
    if (m_fd >= 0) ::_close(m_fd);
}

int FileReader::Open(const std::string& path) {
    std::wstring full;
    if (const DWORD error = ResolveFullPath(path, full); error != 0) return errnoFor(error);
    const std::wstring wide = LongPathForm(full);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EISDIR;
    // Others may go on reading and writing the file while it is read. It is
    // not replaced meanwhile: a writer's rename waits the moment of the read,
    // since a replace that others' handles forced into ReplaceFileW could show
    // a reader no file under wine. A program that holds the file open without
    // sharing it is waited for as long as a writer's lock, and makes the file
    // in use after that.
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (RetryWithin retry(LockTimeout());;) {
        handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle != INVALID_HANDLE_VALUE) break;
        const DWORD error = ::GetLastError();
        if (error != ERROR_SHARING_VIOLATION) return errnoFor(error);
        if (!retry.Pause()) return EBUSY;
    }
    LARGE_INTEGER size{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size)) {
        ::CloseHandle(handle);
        return EINVAL;
    }
    const FileStamp stamp = StampOf(handle);
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return EMFILE;
    }
    if (m_fd >= 0) ::_close(m_fd);
    m_fd = fd;
    m_size = static_cast<std::size_t>(size.QuadPart);
    m_stamp = stamp;
    return 0;
}

long FileReader::Read(char* buffer, std::size_t length) {
    if (m_fd < 0) return -1;
    const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(length, INT_MAX));
    return static_cast<long>(::_read(m_fd, buffer, piece));
}

// Symbolic links are rare on Windows and need privileges to make; a path is
// taken as it is. (The full path it stands for is resolved once per call,
// see ResolvedOnce.)
std::string ResolveWriteTarget(const std::string& path) { return path; }

void RemoveFile(const std::string& path) noexcept {
    try {
        ::DeleteFileW(WidePath(path).c_str());
    } catch (...) {
        // A path that does not convert names no file of ours.
    }
}

bool FileReader::Unchanged(const std::string& path) const {
    return StampAt(LongPathForm(FullPathOf(path))) == m_stamp;
}

bool InPlaceWriteMayBeUnderway(const std::string&, const FileReader&) { return false; }

bool OnNetworkFileSystem(const std::string&) { return false; }

// A stamp on Windows comes from an open handle (StampAt) anyway: the reader
// opens the file itself.
bool StampOfPath(const std::string&, FileStamp&) { return false; }

bool StampIsSettled(const FileStamp& stamp) {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    SplitTicks(static_cast<std::int64_t>(ticks.QuadPart), seconds, nanoseconds);
    // The system time is what NTFS stamps with, but when it writes a time
    // down is its own affair: the margin stays wide.
    constexpr std::int64_t kMargin = 100'000'000;
    return IsSettledAt(stamp, seconds, nanoseconds, kMargin);
}

}  // namespace zevxmlul::frame