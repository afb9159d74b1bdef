// The replacing write on POSIX systems: the new content in a file beside
// the target, synced and renamed over it, so that readers see the old file
// or the new one and never part of either.

#include "frame/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "frame/file_io_posix.h"
#include "frame/file_lock.h"
#include "frame/last_error.h"

namespace zevxmlul::frame {

[[noreturn]] void RaiseWriteFailure(const char* step, int error, const std::string& path) {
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
            RaiseWriteFailure("cannot write the new content", errno, target);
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

namespace {

// The start of the names of the temporary files of unlocked writes.
std::string TemporaryPrefixOf(const std::string& target) {
    return "." + BaseNameOf(target) + ".tmp-";
}

}  // namespace

std::string LockedTemporaryOf(const std::string& target) {
    return FolderOf(target) + "/." + BaseNameOf(target) + ".tmp";
}

namespace {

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
        RaiseWriteFailure("cannot create a temporary file in its folder", errno, target);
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
        if (::close(fd) != 0) RaiseWriteFailure("cannot close the new content", errno, m_target);
    }
    void renameOver(const std::string& target) {
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            RaiseWriteFailure("cannot replace it", errno, target);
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

// The temporary file as the sink of a streamed content.
class TemporarySink final : public ContentSink {
public:
    TemporarySink(int fd, const std::string& target) : m_fd(fd), m_target(target) {}
    void Put(std::string_view piece) override { WriteAll(m_fd, piece, m_target); }
    void Restart() override {
        if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
            RaiseWriteFailure("cannot write the new content", errno, m_target);
    }

private:
    int m_fd;
    const std::string& m_target;
};

// Gives the new content the old file's mode and owner, writes and syncs it.
void FillNewContent(TemporaryFile& temporary, const std::string& target,
                    const struct stat* existing, const ContentSource& content) {
    if (existing) {
        if (::fchmod(temporary.fd(), existing->st_mode & 07777) != 0)
            RaiseWriteFailure("cannot give the new content its mode", errno, target);
        // Keeps the owner when root rewrites another user's file; an ordinary
        // user cannot give files away, and then the file becomes theirs.
        [[maybe_unused]] const int ignored =
            ::fchown(temporary.fd(), existing->st_uid, existing->st_gid);
    }
    TemporarySink sink(temporary.fd(), target);
    content(sink);
    if (::fsync(temporary.fd()) != 0)
        RaiseWriteFailure("cannot sync the new content", errno, target);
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

// The file at target as it stands, refused when it may not be written:
// false when there is none.
bool ExistingWritable(const std::string& target, struct stat& existing) {
    if (::stat(target.c_str(), &existing) != 0) return false;
    if (S_ISDIR(existing.st_mode)) RaiseWriteFailure("cannot write", EISDIR, target);
    // Read-only bits are honoured for every user, root included, so that
    // protecting a file by its mode works as people expect.
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(target.c_str(), W_OK) != 0)
        RaiseWriteFailure("cannot write", EACCES, target);
    return true;
}

}  // namespace

// The replace shared by locked and unlocked writes: fixed is the locked
// writer's temporary name, empty for a name of its own.
void ReplaceThrough(const std::string& target, const struct stat* old, std::string_view bytes,
                    FileStamp* written, const std::string& fixed, const FileLock* lock) {
    ReplaceThrough(
        target, old, [bytes](ContentSink& sink) { sink.Put(bytes); }, written, fixed, lock);
}

void ReplaceThrough(const std::string& target, const struct stat* old, const ContentSource& content,
                    FileStamp* written, const std::string& fixed, const FileLock* lock) {
    {
        TemporaryFile temporary(target, TemporaryFile::Kind::PreferUnnamed, fixed);
        FillNewContent(temporary, target, old, content);
        // The name comes only now, so the file has one for no longer than the
        // rename takes.
        if (temporary.named() || temporary.name())
            return RenameOver(temporary, target, written, lock);
    }
    // The file system made an unnamed file but will not name it: written
    // again under a name.
    TemporaryFile temporary(target, TemporaryFile::Kind::Named, fixed);
    FillNewContent(temporary, target, old, content);
    RenameOver(temporary, target, written, lock);
}

void ReplaceFileAtomically(const std::string& path, std::string_view bytes, FileStamp* written) {
    if (path.empty()) RaiseWriteFailure("cannot write to an empty path", ENOENT, path);
    const std::string target = ResolveWriteTarget(path);
    struct stat existing {};
    const bool exists = ExistingWritable(target, existing);
    ReplaceThrough(target, exists ? &existing : nullptr, bytes, written, std::string(), nullptr);
}

void WriteLockedFile(const FileLock& lock, std::string_view bytes, FileStamp* written) {
    WriteLockedFile(
        lock, [bytes](ContentSink& sink) { sink.Put(bytes); }, written);
}

void WriteLockedFile(const FileLock& lock, const ContentSource& content, FileStamp* written) {
    const std::string& target = lock.Target();
    if (target.empty()) RaiseWriteFailure("cannot write to an empty path", ENOENT, target);
    struct stat existing {};
    const bool exists = ExistingWritable(target, existing);
    // Written in place, the file changes with the first piece: the content
    // is made whole first, so that failing to make it leaves the file as it
    // was (a file with several names is rare).
    if (exists && S_ISREG(existing.st_mode) && existing.st_nlink > 1)
        return WriteInPlace(lock, target, WholeContent(content), written);
    ReplaceThrough(target, exists ? &existing : nullptr, content, written,
                   LockedTemporaryOf(target), &lock);
}

}  // namespace zevxmlul::frame
