// The in-place write of a file with several names on POSIX systems: a
// rename would part the names, so the file is rewritten where it stands,
// its old content kept in a journal beside it until the new one is synced,
// and put back by the next holder of the lock when a writer died midway.

#include "frame/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "frame/file_io_posix.h"
#include "frame/file_lock.h"
#include "frame/last_error.h"

namespace zevxmlul::frame {

std::string JournalOf(const std::string& target) {
    return FolderOf(target) + "/." + BaseNameOf(target) + ".journal";
}

namespace {

// Writes bytes over the file open as fd from its start, cuts it to their
// length and syncs it.
void OverwriteInPlace(int fd, std::string_view bytes, const std::string& target) {
    if (::lseek(fd, 0, SEEK_SET) != 0)
        RaiseWriteFailure("cannot rewrite it in place", errno, target);
    WriteAll(fd, bytes, target);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        RaiseWriteFailure("cannot rewrite it in place", errno, target);
    if (::fsync(fd) != 0) RaiseWriteFailure("cannot sync the new content", errno, target);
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
        if (errno != ENOENT)
            RaiseWriteFailure("cannot put back its content from the journal", errno, target);
    } else {
        OverwriteInPlace(file.get(), old, target);
    }
    ::unlink(journal.c_str());
    SyncFolder(FolderOf(target));
}

}  // namespace

// The in-place write of a file with several names (see WriteLockedFile).
void WriteInPlace(const FileLock& lock, const std::string& target, std::string_view bytes,
                  FileStamp* written) {
    const Descriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) RaiseWriteFailure("cannot open it to rewrite it in place", errno, target);
    std::string old;
    if (const int error = ReadWholeFile(target, old); error != 0)
        RaiseWriteFailure("cannot read its old content for the journal", error, target);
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
        RaiseWriteFailure("cannot remove the journal of the in-place write", error, target);
    }
    SyncFolder(FolderOf(target));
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

void RecoverInterruptedWrite(const std::string& target) {
    const std::string journal = JournalOf(target);
    std::string old;
    if (const int error = ReadWholeFile(journal, old); error == 0) {
        RestoreFromJournal(target, journal, old);
    } else if (error != ENOENT) {
        RaiseWriteFailure("cannot read the journal of an interrupted write", error, journal);
    }
    ::unlink(LockedTemporaryOf(target).c_str());
}

}  // namespace zevxmlul::frame
