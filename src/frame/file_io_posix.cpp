#include "frame/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the rename is done; a folder we cannot open cannot be synced
    ::fsync(fd);
    ::close(fd);
}

// The start of the names of target's temporary files, without the folder.
std::string TemporaryPrefixOf(const std::string& target) {
    return "." + BaseNameOf(target) + ".tmp-";
}

// The writer's process id in the name of one of target's temporary files
// (prefix, decimal id, '-', 8 hex digits); 0 for any other name.
pid_t WriterOfTemporary(const char* name, const std::string& prefix) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return 0;
    const char* at = name + prefix.size();
    unsigned long pid = 0;
    const char* digits = at;
    for (; *at >= '0' && *at <= '9' && at - digits < 10; ++at)
        pid = pid * 10 + static_cast<unsigned long>(*at - '0');
    if (at == digits || *at != '-' || pid == 0 || pid > static_cast<unsigned long>(INT_MAX))
        return 0;
    const char* salt = ++at;
    for (; std::isxdigit(static_cast<unsigned char>(*at)); ++at) {
    }
    return at - salt == 8 && *at == '\0' ? static_cast<pid_t>(pid) : 0;
}

// Calls visit(name) for each entry of the open folder. On Linux the entries
// are read into a buffer on the stack: opendir's buffer on the heap, freed
// when a call has just freed a whole tree, lets glibc give the top of the
// heap back to the system, and the call's parse then faults every page of
// it in again (thousands of faults for a 1 MB file).
template <class Visit>
void ForEachEntry(int folder, Visit&& visit) {
#if defined(__linux__)
    alignas(dirent64) char buffer[8192];
    for (;;) {
        const ssize_t filled = ::getdents64(folder, buffer, sizeof buffer);
        if (filled <= 0) return;
        for (ssize_t at = 0; at < filled;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            visit(entry->d_name);
            at += entry->d_reclen;
        }
    }
#else
    const int listed = ::dup(folder);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) visit(entry->d_name);
    ::closedir(entries);
#endif
}

// The new content's file beside the target. Where the file system allows it
// the file has no name until it is complete (O_TMPFILE), so a process that
// dies while writing leaves nothing behind; elsewhere it has a temporary name
// from the start. A named file is removed again unless the rename has taken
// it over. Either is created with mode 0666 so that the umask applies as for
// any new file.
class TemporaryFile {
public:
    enum class Kind { PreferUnnamed, Named };

    TemporaryFile(const std::string& target, Kind kind)
        : m_target(target), m_stem(FolderOf(target) + "/" + TemporaryPrefixOf(target)) {
        if (kind == Kind::PreferUnnamed) {
            m_fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (m_fd >= 0) return;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = nextCandidate();
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0) return;
            if (errno != EEXIST) break;
        }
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

void RenameOver(TemporaryFile& temporary, const std::string& target, FileStamp* written) {
    const StampWitness witness(temporary.fd(), written);
    // Made before the rename: once it is done, nothing may fail the write.
    const std::string folder = FolderOf(target);
    temporary.close();
    temporary.renameOver(target);
    SyncFolder(folder);
    witness.record();
}

}  // namespace

void RemoveFile(const std::string& path) noexcept { ::unlink(path.c_str()); }

void RemoveLeftoverTemporaries(const std::string& target) {
    const std::string folder = FolderOf(target);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // nothing to tidy where the folder cannot be listed
    const std::string prefix = TemporaryPrefixOf(target);
    const pid_t self = ::getpid();
    ForEachEntry(fd, [&](const char* name) {
        const pid_t writer = WriterOfTemporary(name, prefix);
        if (writer == 0 || writer == self) return;
        // EPERM means the process lives under another user: it is left alone.
        if (::kill(writer, 0) == 0 || errno != ESRCH) return;
        ::unlinkat(fd, name, 0);
    });
    ::close(fd);
}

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
    return 0;
}

long FileReader::Read(char* buffer, std::size_t length) {
    if (m_fd < 0) return -1;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, length);
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return -1;
    }
}

void ReplaceFileAtomically(const std::string& path, std::string_view bytes, FileStamp* written) {
    if (path.empty()) Raise("cannot write to an empty path", ENOENT, path);
    const std::string target = ResolveWriteTarget(path);

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) Raise("cannot write", EISDIR, target);
        // Read-only bits are honoured for every user, root included, so that
        // protecting a file by its mode works as people expect.
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            ::access(target.c_str(), W_OK) != 0)
            Raise("cannot write", EACCES, target);
    }

    const struct stat* old = exists ? &existing : nullptr;
    {
        TemporaryFile temporary(target, TemporaryFile::Kind::PreferUnnamed);
        FillNewContent(temporary, target, old, bytes);
        // The name comes only now, so the file has one for no longer than the
        // rename takes.
        if (temporary.named() || temporary.name()) return RenameOver(temporary, target, written);
    }
    // The file system made an unnamed file but will not name it: written
    // again under a name.
    TemporaryFile temporary(target, TemporaryFile::Kind::Named);
    FillNewContent(temporary, target, old, bytes);
    RenameOver(temporary, target, written);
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
