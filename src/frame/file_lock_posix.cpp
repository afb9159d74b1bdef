// The writer lock on POSIX systems: the byte-range lock of the file (or of
// its lock file while it is missing), taken by one thread of the process at
// a time, in turn.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "frame/file_io.h"
#include "frame/file_lock.h"
#include "frame/file_lock_posix.h"
#include "frame/last_error.h"
#include "frame/shared_by_path.h"
#include "zevxmlul/locking.h"
#include "zevxmlul/types.h"

#ifndef F_OFD_SETLK
#error "the writer lock needs open-file-description locks (Linux 3.15 or later)"
#endif

namespace zevxmlul::frame {

void RaiseLockFailure(const char* step, int error, const std::string& lockPath) {
    RaiseFailure(ErrorKind::WriteFailed, HResultFromErrno(error), lockPath,
                 std::string(step) + ": " + std::strerror(error));
}

bool FolderRefusesWrites(int error, const std::string& folder) {
    if (error == ENOENT || error == ENOTDIR || error == EROFS) return true;
    return (error == EACCES || error == EPERM) && ::access(folder.c_str(), W_OK) != 0;
}

namespace {

// Whoever may write the folder may take the lock, so a lock file is readable
// and writable by exactly the classes of users the folder lets write.
mode_t LockFileMode(const struct stat& folder) {
    mode_t mode = S_IRUSR | S_IWUSR;
    if (folder.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
    if (folder.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
    return mode;
}

// File systems whose byte-range locks the kernel keeps on this client alone.
bool LacksSharedLocks(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return false;
    return static_cast<unsigned long>(info.f_type) == 0x65735546UL;  // FUSE
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// One try at the byte-range lock of the whole of fd: exclusive where fd may
// be written, else shared, which still waits for every exclusive holder
// (a caller that may not write the file cannot change it either).
bool TryRangeLock(int fd, bool exclusive, const std::string& path) {
    struct flock whole {};
    whole.l_type = exclusive ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return true;
        if (errno == EAGAIN || errno == EACCES) return false;
        if (errno != EINTR) RaiseLockFailure("cannot take this lock", errno, path);
    }
}

void UnlockRange(int fd) {
    struct flock whole {};
    whole.l_type = F_UNLCK;
    whole.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &whole);
}

// The threads of this process that want one file's lock, served first come
// first served. Only the thread whose turn it is waits on the file lock, so
// sibling threads do not race each other for it, and a thread's wait grows
// with the number of threads before it rather than with luck.
class TurnLine {
public:
    unsigned long Join() {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_next++;
    }

    enum class Outcome { Served, TimedOut, Cancelled };

    // Waits until ticket is served, the limit passes or the host cancels;
    // a ticket not served is given up and skipped later.
    Outcome AwaitTurn(unsigned long ticket, const WaitLimit& limit) {
        std::unique_lock<std::mutex> hold(m_mutex);
        for (;;) {
            if (m_serving == ticket) return Outcome::Served;
            const Clock::time_point now = Clock::now();
            if (limit.Passed(now)) return GiveUp(ticket, Outcome::TimedOut);
            // The host's check runs without the line's mutex: it may take
            // locks of its own (an interpreter's).
            hold.unlock();
            const bool cancelled = LockWaitCancelled();
            hold.lock();
            if (m_serving == ticket) return Outcome::Served;
            if (cancelled) return GiveUp(ticket, Outcome::Cancelled);
            // In slices, so that a cancel is seen within one.
            Clock::time_point until = now + kCancelCheckEvery;
            if (limit.timeout >= 0) until = std::min(until, limit.deadline);
            m_changed.wait_until(hold, until);
        }
    }

    void EndTurn() {
        const std::lock_guard<std::mutex> hold(m_mutex);
        ++m_serving;
        while (m_givenUp.erase(m_serving) > 0) ++m_serving;
        m_changed.notify_all();
    }

private:
    static constexpr std::chrono::milliseconds kCancelCheckEvery{20};

    Outcome GiveUp(unsigned long ticket, Outcome outcome) {
        m_givenUp.insert(ticket);
        return outcome;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned long m_next = 0;
    unsigned long m_serving = 0;
    std::set<unsigned long> m_givenUp;
};

// The line of a file, by the path its links lead to.
std::shared_ptr<TurnLine> LineOf(const std::string& target) {
    static SharedByPath<TurnLine> lines;
    return lines.of(target);
}

}  // namespace

class ThreadTurn {
public:
    explicit ThreadTurn(std::shared_ptr<TurnLine> line)
        : m_line(std::move(line)), m_ticket(m_line->Join()) {}
    ~ThreadTurn() {
        if (m_holds) m_line->EndTurn();
    }
    ThreadTurn(const ThreadTurn&) = delete;
    ThreadTurn& operator=(const ThreadTurn&) = delete;

    TurnLine::Outcome Await(const WaitLimit& limit) {
        const TurnLine::Outcome outcome = m_line->AwaitTurn(m_ticket, limit);
        m_holds = outcome == TurnLine::Outcome::Served;
        return outcome;
    }

private:
    std::shared_ptr<TurnLine> m_line;
    unsigned long m_ticket;
    bool m_holds = false;
};

namespace {

// What a taker locks: the file itself, or, while it does not exist, the
// lock file beside it (then lockFile is set).
struct Lockable {
    int fd = -1;
    bool exclusive = true;
    bool lockFile = false;
};

// Opens what guards target (lockPath its lock file); fd -1 with errno set
// when that fails. Allocates nothing, so that no open descriptor is lost to
// memory running out.
Lockable OpenLockable(const std::string& target, const std::string& lockPath,
                      const struct stat& folder) {
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    Lockable lockable;
    lockable.fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | flags);
    if (lockable.fd < 0 && errno == EACCES) {
        lockable.fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | flags);
        lockable.exclusive = false;
    }
    if (lockable.fd >= 0 || errno != ENOENT) return lockable;
    lockable.exclusive = true;
    lockable.lockFile = true;
    lockable.fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | flags, 0600);
    // The umask would narrow the mode given at creation.
    if (lockable.fd >= 0) ::fchmod(lockable.fd, LockFileMode(folder));
    return lockable;
}

// Whether what fd locks still guards target: the file target names, or,
// for a lock file, one that its name still names while target is missing.
bool StillGuards(const Lockable& lockable, const std::string& target, const std::string& lockPath) {
    struct stat locked {};
    struct stat named {};
    if (::fstat(lockable.fd, &locked) != 0) return false;
    if (!lockable.lockFile) return ::stat(target.c_str(), &named) == 0 && SameFile(locked, named);
    if (::lstat(target.c_str(), &named) == 0 || errno != ENOENT) return false;
    return locked.st_nlink > 0 && ::lstat(lockPath.c_str(), &named) == 0 && SameFile(locked, named);
}

// Waits for this thread's turn among the threads of this process that want
// target's lock, within limit.
std::unique_ptr<ThreadTurn> AwaitThreadTurn(const std::string& target, const WaitLimit& limit) {
    auto turn = std::make_unique<ThreadTurn>(LineOf(target));
    switch (turn->Await(limit)) {
    case TurnLine::Outcome::Served: break;
    case TurnLine::Outcome::TimedOut: RaiseFileInUse(target, limit.timeout);
    case TurnLine::Outcome::Cancelled: RaiseWaitCancelled(target);
    }
    return turn;
}

// Takes the byte-range lock of what guards target, which may wait within
// limit for its holder: what it locked, or fd -1 where this caller can
// take no lock (nor write). From the open of the descriptor it returns
// nothing allocates (memory running out would lose the descriptor and
// leave the lock held), so lockPath and folder are made by the caller.
Lockable TakeRangeLock(const std::string& target, const std::string& lockPath,
                       const std::string& folder, const struct stat& folderInfo,
                       const WaitLimit& limit) {
    Pauses pauses(std::chrono::milliseconds(16));
    for (;;) {
        Lockable lockable = OpenLockable(target, lockPath, folderInfo);
        if (lockable.fd < 0) {
            const int error = errno;
            // A file this caller may not open cannot be written by it either.
            if (!lockable.lockFile && error == EACCES) return Lockable();
            if (FolderRefusesWrites(error, folder)) return Lockable();
            RaiseLockFailure("cannot open this lock file", error,
                             lockable.lockFile ? lockPath : target);
        }
        bool locked = false;
        try {
            locked = TryRangeLock(lockable.fd, lockable.exclusive, target);
        } catch (...) {
            ::close(lockable.fd);
            throw;
        }
        if (locked && StillGuards(lockable, target, lockPath)) return lockable;
        // Replaced, made or removed meanwhile: what guards it now is taken.
        if (locked && lockable.lockFile) {
            struct stat lockFile {};
            if (::fstat(lockable.fd, &lockFile) == 0 && lockFile.st_nlink > 0)
                ::unlink(lockPath.c_str());  // ours, as we hold it
        }
        ::close(lockable.fd);
        if (locked) continue;
        if (limit.Passed(Clock::now())) RaiseFileInUse(target, limit.timeout);
        if (LockWaitCancelled()) RaiseWaitCancelled(target);
        pauses.Take(limit);
    }
}

}  // namespace

FileLock::FileLock(const std::string& path, int timeout) : m_target(ResolveWriteTarget(path)) {
    const std::string folder = FolderOf(m_target);
    struct stat folderInfo {};
    struct stat existing {};
    // Nothing is made where no write can succeed: a missing folder, or a
    // target that is not a file.
    if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) return;
    if (::stat(m_target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return;

    const WaitLimit limit{timeout, Clock::now() + std::chrono::milliseconds(timeout)};
    auto turn = AwaitThreadTurn(m_target, limit);

    // Where byte-range locks stay on this client (FUSE) the lock file alone
    // decides. The file itself is not even kept open there: FUSE renames a
    // file that this client holds open to a hidden name before it lets
    // another file replace it, and other clients then find no file at all
    // for a moment.
    const bool lockFileDecides = LacksSharedLocks(folder);
    // Made before the lock's descriptor is open (see TakeRangeLock).
    std::string lockPath = LockFilePathOf(m_target);
    Lockable lockable;
    if (!lockFileDecides) {
        lockable = TakeRangeLock(m_target, lockPath, folder, folderInfo, limit);
        if (lockable.fd < 0) return;
    }
    // The lock file of a holder that died after it made the file stays
    // unless the next holder of the file removes it: whoever holds that
    // lock file now finds the file there and starts again.
    if (!lockFileDecides && !lockable.lockFile) ::unlink(lockPath.c_str());
    m_handle = lockFileDecides ? kNoHandle : lockable.fd;
    m_turn = std::move(turn);
    if (lockable.lockFile) m_removeOnRelease = std::move(lockPath);
    try {
        if (lockFileDecides)
            m_claim = LockFileClaim::Take(m_target, LockFileMode(folderInfo), limit);
        RecoverInterruptedWrite(m_target);
    } catch (...) {
        Release();
        throw;
    }
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() noexcept {
    m_claim.reset();
    if (m_handle != kNoHandle) {
        const int fd = static_cast<int>(m_handle);
        m_handle = kNoHandle;
        // Removed while still held, so that whoever waits on it finds, once
        // it has it, that its name names nothing, and starts again.
        if (!m_removeOnRelease.empty()) ::unlink(m_removeOnRelease.c_str());
        // Unlocked explicitly, though a child forked meanwhile would not
        // keep an open-file-description lock it shares beyond our close.
        UnlockRange(fd);
        ::close(fd);
    }
    m_turn.reset();  // the next thread of this process finds the file lock free
}

void FileLock::ConfirmHeld() const {
    if (!m_claim || m_claim->Ours()) return;
    const std::string taker = m_claim->Taker();
    RaiseFailure(ErrorKind::FileInUse, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), m_target,
                 "the file's lock was taken over by another writer" +
                     (taker.empty() ? std::string() : " (" + taker + ")") +
                     " after this one went without refreshing it for " +
                     std::to_string(kStaleLockMilliseconds) + " ms");
}

}  // namespace zevxmlul::frame