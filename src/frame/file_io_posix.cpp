// Reading files on POSIX systems: the reader, the stamps of files, where a
// write goes, and what the file system is.

#include "frame/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "frame/file_io_posix.h"

namespace zevxmlul::frame {

namespace {

// File systems whose clients may each see another stamp for one content,
// or keep one stamp while another client changes the bytes.
constexpr unsigned long kFuseMagic = 0x65735546UL;

unsigned long FileSystemTypeOf(int fd) {
    struct statfs info {};
    return ::fstatfs(fd, &info) == 0 ? static_cast<unsigned long>(info.f_type) : 0;
}

// Whether a file system of that type (0: unknown) is a network one; unknown
// is taken for the worst.
bool IsNetworkFileSystemType(unsigned long type) {
    switch (type) {
    case 0UL:
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case kFuseMagic:    // FUSE (sshfs and others)
    case 0x01021997UL:  // 9P
    case 0x00C36400UL:  // Ceph
    case 0x5346414FUL:  // AFS
    case 0x73757245UL:  // Coda
        return true;
    default: return false;
    }
}

bool OnNetworkFileSystemOf(int fd) { return IsNetworkFileSystemType(FileSystemTypeOf(fd)); }

}  // namespace

FileStamp StampOf(const struct stat& info) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    stamp.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    stamp.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return stamp;
}

void RemoveFile(const std::string& path) noexcept { ::unlink(path.c_str()); }

std::string ResolveWriteTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t length = readlink(current.c_str(), target.data(), PATH_MAX);
        if (length < 0) RaiseWriteFailure("cannot read the link", errno, current);
        std::string next(target.data(), static_cast<std::size_t>(length));
        current = (next.front() == '/') ? next : FolderOf(current) + "/" + next;
    }
    RaiseWriteFailure("cannot follow its links", ELOOP, path);
}

FileReader::~FileReader() {
    if (m_fd >= 0) ::close(m_fd);
}

int FileReader::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : (errno != 0 ? errno : EINVAL);
        ::close(fd);
        return error;
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    m_size = static_cast<std::size_t>(info.st_size);
    m_stamp = StampOf(info);
    m_links = static_cast<unsigned long>(info.st_nlink);
    const unsigned long type = FileSystemTypeOf(fd);
    // One look at the file system: on ext4, with many threads, it costs more
    // than the rest of a cached call.
    m_network = IsNetworkFileSystemType(type);
    // A FUSE client may keep file pages in its page cache (sshfs's
    // kernel_cache), shared by all its processes, and hand out pages of a
    // version another client has replaced: read past it where it lets us.
    if (type == kFuseMagic) {
        const int direct = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
        struct stat same {};
        if (direct >= 0 && ::fstat(direct, &same) == 0 && same.st_ino == info.st_ino &&
            same.st_dev == info.st_dev) {
            ::close(m_fd);
            m_fd = direct;
        } else if (direct >= 0) {
            ::close(direct);
        }
    }
    return 0;
}

bool FileReader::Unchanged(const std::string& path) const {
    struct stat now {};
    if (m_fd < 0 || ::fstat(m_fd, &now) != 0 || StampOf(now) != m_stamp) return false;
    return ::stat(path.c_str(), &now) == 0 && StampOf(now) == m_stamp;
}

long FileReader::Read(char* buffer, std::size_t length) {
    if (m_fd < 0) return -1;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, length);
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return -1;
    }
}

bool OnNetworkFileSystem(const std::string& path) {
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) fd = ::open(FolderOf(path).c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return true;
    const bool network = OnNetworkFileSystemOf(fd);
    ::close(fd);
    return network;
}

bool StampOfPath(const std::string& path, FileStamp& stamp) {
    // Opening costs a slot in the process's table of open files, which its
    // threads take turns at: a reader that finds its tree cached needs none.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp = StampOf(info);
    return true;
}

bool StampIsSettled(const FileStamp& stamp) {
#ifdef CLOCK_REALTIME_COARSE
    // The clock file times are taken from, so a later change reads at least
    // what this call reads.
    constexpr clockid_t kStampClock = CLOCK_REALTIME_COARSE;
    constexpr std::int64_t kMargin = 0;
#else
    constexpr clockid_t kStampClock = CLOCK_REALTIME;
    constexpr std::int64_t kMargin = 100'000'000;
#endif
    struct timespec now {};
    if (::clock_gettime(kStampClock, &now) != 0) return false;
    return IsSettledAt(stamp, static_cast<std::int64_t>(now.tv_sec),
                       static_cast<std::int64_t>(now.tv_nsec), kMargin);
}

}  // namespace zevxmlul::frame