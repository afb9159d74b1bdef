#include "frame/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/file_lock.h"
#include "frame/last_error.h"

namespace zevxmlul::frame {

namespace {

// Every failure of a write is reported against the file the caller named
// (or the one its links lead to), whichever step of the replacement failed.
[[noreturn]] void Raise(const char* step, int error, const std::string& path) {
    HRESULT hr = HResultFromErrno(error);
    // A missing folder is a path error rather than a missing file.
    if (error == ENOENT) hr = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    RaiseFailure(ErrorKind::WriteFailed, hr, path, std::string(step) + ": " + std::strerror(error));
}

void WriteAll(int fd, std::string_view bytes, const std::string& target) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            Raise("cannot write the new content", errno, target);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// File systems whose clients may each see another stamp for one content,
// or keep one stamp while another client changes the bytes.
constexpr unsigned long kFuseMagic = 0x65735546UL;

unsigned long FileSystemTypeOf(int fd) {
    struct statfs info {};
    return ::fstatfs(fd, &info) == 0 ? static_cast<unsigned long>(info.f_type) : 0;
}

bool OnNetworkFileSystemOf(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return true;  // unknown: assume the worst
    switch (static_cast<unsigned long>(info.f_type)) {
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

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the rename is done; a folder we cannot open cannot be synced
    ::fsync(fd);
    ::close(fd);
}

// The start of the names of the temporary files of unlocked writes.
std::string TemporaryPrefixOf(const std::string& target) {
    return "." + BaseNameOf(target) + ".tmp-";
}

// The one temporary file of the holder of target's lock, and the journal of
// an in-place write: names beside target that the next holder can compute.
std::string LockedTemporaryOf(const std::string& target) {
    return FolderOf(target) + "/." + BaseNameOf(target) + ".tmp";
}

std::string JournalOf(const std::string& target) {
    return FolderOf(target) + "/." + BaseNameOf(target) + ".journal";
}

// The new content's file beside the target. Where the file system allows it
// the file has no name until it is complete (O_TMPFILE), so a process that
// dies while writing leaves nothing behind; elsewhere it has a temporary name
// from the start. A named file is removed again unless the rename has taken
// it over. Either is created with mode 0666 so that the umask applies as for
// any new file. The holder of target's lock gives the one name it may use
// (fixed); a file of that name left by a dead holder is removed first.
class TemporaryFile {
public:
    enum class Kind { PreferUnnamed, Named };

    TemporaryFile(const std::string& target, Kind kind, std::string fixed = std::string())
        : m_target(target),
          m_stem(FolderOf(target) + "/" + TemporaryPrefixOf(target)),
          m_fixed(std::move(fixed)) {
        if (kind == Kind::PreferUnnamed) {
            m_fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (m_fd >= 0) return;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = nextCandidate();
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0) return;
            if (errno != EEXIST) break;
            if (!m_fixed.empty()) ::unlink(m_fixed.c_str());
        }
        m_path.clear();
        m_committed = true;  // nothing of ours to remove
        Raise("cannot create a temporary file in its folder", errno, target);
    }
    ~TemporaryFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_path.empty() && !m_committed) ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    bool named() const { return !m_path.empty(); }

    // Gives a complete unnamed file its temporary name. False when the
    // system will not link it (no /proc and no right to link by descriptor);
    // the file then goes when it is closed.
    bool name() {
        const std::string byProc = "/proc/self/fd/" + std::to_string(m_fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = nextCandidate();
            if (::linkat(AT_FDCWD, byProc.c_str(), AT_FDCWD, candidate.c_str(),
                         AT_SYMLINK_FOLLOW) == 0 ||
                ::linkat(m_fd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0) {
                m_path = std::move(candidate);  // no allocation that could lose the name
                return true;
            }
            if (errno != EEXIST) return false;
            if (!m_fixed.empty()) ::unlink(m_fixed.c_str());
        }
        return false;
    }
    void close() {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) Raise("cannot close the new content", errno, m_target);
    }
    void renameOver(const std::string& target) {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            Raise("cannot replace it", errno, target);
        m_committed = true;
    }

private:
    // "<pid>-<8 hex digits>" after the stem: the process id tells a later
    // writer whether the file's writer is still alive.
    std::string nextCandidate() const {
        if (!m_fixed.empty()) return m_fixed;
        static std::atomic<unsigned> counter{0};
        const unsigned pid = static_cast<unsigned>(::getpid());
        const unsigned salt =
            counter.fetch_add(1) ^ pid * 2654435761u ^
            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%u-%08x", pid, salt);
        return m_stem + suffix;
    }

    std::string m_target;
    std::string m_stem;
    std::string m_fixed;
    std::string m_path;
    int m_fd = -1;
    bool m_committed = false;
};

// Gives the new content the old file's mode and owner, writes and syncs it.
void FillNewContent(TemporaryFile& temporary, const std::string& target,
                    const struct stat* existing, std::string_view bytes) {
    if (existing) {
        if (::fchmod(temporary.fd(), existing->st_mode & 07777) != 0)
            Raise("cannot give the new content its mode", errno, target);
        // Keeps the owner when root rewrites another user's file; an ordinary
        // user cannot give files away, and then the file becomes theirs.
        [[maybe_unused]] const int ignored =
            ::fchown(temporary.fd(), existing->st_uid, existing->st_gid);
    }
    WriteAll(temporary.fd(), bytes, target);
    if (::fsync(temporary.fd()) != 0) Raise("cannot sync the new content", errno, target);
}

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

// A second descriptor of the new content, kept across the close and the
// rename, so that the stamp read afterwards is that of our own file even if
// another writer has replaced the name in the meantime.
class StampWitness {
public:
    StampWitness(int fd, FileStamp* written) : m_written(written) {
        if (written != nullptr) m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    ~StampWitness() {
        if (m_fd >= 0) ::close(m_fd);
    }
    StampWitness(const StampWitness&) = delete;
    StampWitness& operator=(const StampWitness&) = delete;

    // A stamp that cannot be read stays empty, which matches no file.
    void record() const {
        if (m_written == nullptr) return;
        *m_written = FileStamp();
        struct stat info {};
        if (m_fd >= 0 && ::fstat(m_fd, &info) == 0) *m_written = StampOf(info);
    }

private:
    FileStamp* m_written;
    int m_fd = -1;
};

void RenameOver(TemporaryFile& temporary, const std::string& target, FileStamp* written,
                const FileLock* lock) {
    const StampWitness witness(temporary.fd(), written);
    // Made before the rename: once it is done, nothing may fail the write.
    const std::string folder = FolderOf(target);
    temporary.close();
    if (lock != nullptr) lock->ConfirmHeld();
    temporary.renameOver(target);
    SyncFolder(folder);
    witness.record();
}

}  // namespace

void RemoveFile(const std::string& path) noexcept { ::unlink(path.c_str()); }

std::string ResolveWriteTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t length = readlink(current.c_str(), target.data(), PATH_MAX);
        if (length < 0) Raise("cannot read the link", errno, current);
        std::string next(target.data(), static_cast<std::size_t>(length));
        current = (next.front() == '/') ? next : FolderOf(current) + "/" + next;
    }
    Raise("cannot follow its links", ELOOP, path);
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
    m_network = type == 0 || OnNetworkFileSystemOf(fd);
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

namespace {

// The file at target as it stands, refused when it may not be written:
// false when there is none.
bool ExistingWritable(const std::string& target, struct stat& existing) {
    if (::stat(target.c_str(), &existing) != 0) return false;
    if (S_ISDIR(existing.st_mode)) Raise("cannot write", EISDIR, target);
    // Read-only bits are honoured for every user, root included, so that
    // protecting a file by its mode works as people expect.
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(target.c_str(), W_OK) != 0)
        Raise("cannot write", EACCES, target);
    return true;
}

// The replace shared by locked and unlocked writes: fixed is the locked
// writer's temporary name, empty for a name of its own.
void ReplaceThrough(const std::string& target, const struct stat* old, std::string_view bytes,
                    FileStamp* written, const std::string& fixed, const FileLock* lock) {
    {
        TemporaryFile temporary(target, TemporaryFile::Kind::PreferUnnamed, fixed);
        FillNewContent(temporary, target, old, bytes);
        // The name comes only now, so the file has one for no longer than the
        // rename takes.
        if (temporary.named() || temporary.name())
            return RenameOver(temporary, target, written, lock);
    }
    // The file system made an unnamed file but will not name it: written
    // again under a name.
    TemporaryFile temporary(target, TemporaryFile::Kind::Named, fixed);
    FillNewContent(temporary, target, old, bytes);
    RenameOver(temporary, target, written, lock);
}

// Writes bytes over the file open as fd from its start, cuts it to their
// length and syncs it.
void OverwriteInPlace(int fd, std::string_view bytes, const std::string& target) {
    if (::lseek(fd, 0, SEEK_SET) != 0) Raise("cannot rewrite it in place", errno, target);
    WriteAll(fd, bytes, target);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        Raise("cannot rewrite it in place", errno, target);
    if (::fsync(fd) != 0) Raise("cannot sync the new content", errno, target);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Puts the journal's bytes back into target and removes the journal; the
// journal stays when that fails.
void RestoreFromJournal(const std::string& target, const std::string& journal,
                        std::string_view old) {
    const Descriptor file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        if (errno != ENOENT) Raise("cannot put back its content from the journal", errno, target);
    } else {
        OverwriteInPlace(file.get(), old, target);
    }
    ::unlink(journal.c_str());
    SyncFolder(FolderOf(target));
}

// The in-place write of a file with several names (see WriteLockedFile).
void WriteInPlace(const FileLock& lock, const std::string& target, std::string_view bytes,
                  FileStamp* written) {
    const Descriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) Raise("cannot open it to rewrite it in place", errno, target);
    std::string old;
    if (const int error = ReadWholeFile(target, old); error != 0)
        Raise("cannot read its old content for the journal", error, target);
    const std::string journal = JournalOf(target);
    {
        // The journal appears only complete and synced; it is private, as it
        // holds the file's content outside the file's own permissions.
        struct stat privateMode {};
        privateMode.st_mode = S_IRUSR | S_IWUSR;
        privateMode.st_uid = ::geteuid();
        privateMode.st_gid = ::getegid();
        ReplaceThrough(journal, &privateMode, old, nullptr, LockedTemporaryOf(target), nullptr);
    }
    lock.ConfirmHeld();
    try {
        OverwriteInPlace(file.get(), bytes, target);
    } catch (...) {
        // Rolled back while the journal is still there: a failure of the
        // rollback leaves the journal for the next writer.
        try {
            RestoreFromJournal(target, journal, old);
        } catch (...) {
        }
        throw;
    }
    if (written != nullptr) {
        struct stat info {};
        *written = ::fstat(file.get(), &info) == 0 ? StampOf(info) : FileStamp();
    }
    // A journal left behind would be put back over this write by the next
    // writer: the write is undone instead, and fails.
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) {
        const int error = errno;
        try {
            RestoreFromJournal(target, journal, old);
        } catch (...) {
        }
        Raise("cannot remove the journal of the in-place write", error, target);
    }
    SyncFolder(FolderOf(target));
}

}  // namespace

void ReplaceFileAtomically(const std::string& path, std::string_view bytes, FileStamp* written) {
    if (path.empty()) Raise("cannot write to an empty path", ENOENT, path);
    const std::string target = ResolveWriteTarget(path);
    struct stat existing {};
    const bool exists = ExistingWritable(target, existing);
    ReplaceThrough(target, exists ? &existing : nullptr, bytes, written, std::string(), nullptr);
}

void WriteLockedFile(const FileLock& lock, std::string_view bytes, FileStamp* written) {
    const std::string& target = lock.Target();
    if (target.empty()) Raise("cannot write to an empty path", ENOENT, target);
    struct stat existing {};
    const bool exists = ExistingWritable(target, existing);
    if (exists && S_ISREG(existing.st_mode) && existing.st_nlink > 1)
        return WriteInPlace(lock, target, bytes, written);
    ReplaceThrough(target, exists ? &existing : nullptr, bytes, written, LockedTemporaryOf(target),
                   &lock);
}

bool InPlaceWriteMayBeUnderway(const std::string& path, const FileReader& file) {
    if (file.Links() > 1) return true;
    struct stat journal {};
    try {
        return ::stat(JournalOf(ResolveWriteTarget(path)).c_str(), &journal) == 0;
    } catch (const _com_error&) {
        return false;  // links that cannot be followed lead to no journal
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

void RecoverInterruptedWrite(const std::string& target) {
    const std::string journal = JournalOf(target);
    std::string old;
    if (const int error = ReadWholeFile(journal, old); error == 0) {
        RestoreFromJournal(target, journal, old);
    } else if (error != ENOENT) {
        Raise("cannot read the journal of an interrupted write", error, journal);
    }
    ::unlink(LockedTemporaryOf(target).c_str());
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
