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
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include "frame/file_io.h"
#include "frame/file_lock.h"
#include "frame/last_error.h"
#include "zevxmlul/locking.h"
#include "zevxmlul/types.h"

#ifndef F_OFD_SETLK
#error "the writer lock needs open-file-description locks (Linux 3.15 or later)"
#endif

namespace zevxmlul::frame {

namespace {

[[noreturn]] void Raise(const char* step, int error, const std::string& lockPath) {
    RaiseFailure(ErrorKind::WriteFailed, HResultFromErrno(error), lockPath,
                 std::string(step) + ": " + std::strerror(error));
}

using Clock = std::chrono::steady_clock;

// When a wait ends: its deadline (none: no limit) and the limit it was given.
struct WaitLimit {
    int timeout = 0;
    Clock::time_point deadline;
    bool Passed(Clock::time_point now) const { return timeout >= 0 && now >= deadline; }
};

// A pause of a wait, cut short at the deadline, growing to longest.
class Pauses {
public:
    explicit Pauses(Clock::duration longest) : m_longest(longest) {}
    void Take(const WaitLimit& limit) {
        Clock::duration pause = m_pause;
        if (limit.timeout >= 0) pause = std::min(pause, limit.deadline - Clock::now());
        if (pause > Clock::duration::zero()) std::this_thread::sleep_for(pause);
        m_pause = std::min<Clock::duration>(m_pause * 2, m_longest);
    }

private:
    Clock::duration m_pause = std::chrono::milliseconds(1);
    Clock::duration m_longest;
};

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

// A folder that is missing, read-only or closed to this caller cannot hold
// a lock file, and no write into it can succeed either.
bool FolderRefusesWrites(int error, const std::string& folder) {
    if (error == ENOENT || error == ENOTDIR || error == EROFS) return true;
    return (error == EACCES || error == EPERM) && ::access(folder.c_str(), W_OK) != 0;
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
        if (errno != EINTR) Raise("cannot take this lock", errno, path);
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
    static std::mutex linesMutex;
    static std::map<std::string, std::weak_ptr<TurnLine>> lines;
    const std::lock_guard<std::mutex> hold(linesMutex);
    if (lines.size() > 64) {
        for (auto it = lines.begin(); it != lines.end();)
            it = it->second.expired() ? lines.erase(it) : std::next(it);
    }
    std::weak_ptr<TurnLine>& known = lines[target];
    std::shared_ptr<TurnLine> line = known.lock();
    if (!line) {
        line = std::make_shared<TurnLine>();
        known = line;
    }
    return line;
}

// Text of a lock file, read through its name; empty when there is none.
std::string ReadLockFile(const std::string& lockPath) {
    std::string text;
    if (ReadWholeFile(lockPath, text) != 0) text.clear();
    return text;
}

// This machine: its host name and boot id (containers share host names, not
// boot ids).
const std::string& ThisMachine() {
    static const std::string machine = [] {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "unknown");
        std::string boot;
        if (ReadWholeFile("/proc/sys/kernel/random/boot_id", boot) != 0) boot = "unknown";
        while (!boot.empty() && (boot.back() == '\n' || boot.back() == ' ')) boot.pop_back();
        return std::string("host ") + host + "\nboot " + boot + "\n";
    }();
    return machine;
}

// The value of a "key value" line of a lock file's text; empty when absent.
std::string FieldOf(const std::string& text, const char* key) {
    const std::string start = std::string(key) + " ";
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, start.size(), start) == 0)
            return text.substr(at + start.size(), end - at - start.size());
        at = end + 1;
    }
    return std::string();
}

// Who holds a lock, in words, from its lock file's text.
std::string HolderOf(const std::string& text) {
    if (text.empty()) return std::string();
    return "held by process " + FieldOf(text, "pid") + " on host " + FieldOf(text, "host") +
           " (boot id " + FieldOf(text, "boot") + ")";
}

// Whether the lock file's text names a holder on this machine that has died.
bool HolderDiedHere(const std::string& text) {
    const std::string machine =
        "host " + FieldOf(text, "host") + "\nboot " + FieldOf(text, "boot") + "\n";
    if (machine != ThisMachine()) return false;
    const long pid = std::strtol(FieldOf(text, "pid").c_str(), nullptr, 10);
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

// The exclusive-create lock file of a target on a file system without shared
// byte-range locks: made with O_CREAT | O_EXCL, which the server decides;
// its text names the holder and a token of this claim, and a beat its
// holder's thread rewrites every second. A lock file whose text stays the
// same for kStaleLockMilliseconds, or whose holder on this machine has died,
// is stale: a waiter removes it and tries again. No claim (null) where the
// folder takes no file.
class LockFileClaim {
public:
    static std::unique_ptr<LockFileClaim> Take(const std::string& target, mode_t mode,
                                               const WaitLimit& limit) {
        const std::string lockPath = LockFilePathOf(target);
        std::string seen;
        Clock::time_point seenSince = Clock::now();
        Pauses pauses(std::chrono::milliseconds(50));
        for (;;) {
            const int fd =
                ::open(lockPath.c_str(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
            if (fd >= 0) return std::unique_ptr<LockFileClaim>(new LockFileClaim(lockPath, fd));
            // An SFTP server refuses an exclusive create of a file that is
            // there with a plain failure (EPERM), not EEXIST.
            const int error = errno;
            struct stat there {};
            if (error != EEXIST &&
                !((error == EPERM || error == EACCES) && ::lstat(lockPath.c_str(), &there) == 0)) {
                if (FolderRefusesWrites(error, FolderOf(target))) return nullptr;
                Raise("cannot make this lock file", error, lockPath);
            }
            const std::string text = ReadLockFile(lockPath);
            const Clock::time_point now = Clock::now();
            if (text != seen) {
                seen = text;
                seenSince = now;
            }
            const bool stale = HolderDiedHere(text) ||
                               now - seenSince >= std::chrono::milliseconds(kStaleLockMilliseconds);
            if (stale && TakeOver(lockPath, text)) {
                seen.clear();
                seenSince = Clock::now();
                continue;
            }
            if (limit.Passed(now)) RaiseFileInUse(target, limit.timeout, HolderOf(text));
            if (LockWaitCancelled()) RaiseWaitCancelled(target);
            pauses.Take(limit);
        }
    }

    ~LockFileClaim() {
        StopBeating();
        // Closed before it goes: a FUSE file system would keep an open file
        // it is asked to remove under a hidden name.
        ::close(m_fd);
        if (Ours()) ::unlink(m_lockPath.c_str());
    }
    LockFileClaim(const LockFileClaim&) = delete;
    LockFileClaim& operator=(const LockFileClaim&) = delete;

    // Whether the lock file is still this claim's own.
    bool Ours() const { return FieldOf(ReadLockFile(m_lockPath), "token") == m_token; }

    // The holder that has taken it over, in words.
    std::string Taker() const { return HolderOf(ReadLockFile(m_lockPath)); }

private:
    LockFileClaim(std::string lockPath, int fd) : m_lockPath(std::move(lockPath)), m_fd(fd) {
        std::random_device random;
        char token[32];
        std::snprintf(token, sizeof token, "%08x%08x", random(), random());
        m_token = token;
        try {
            Write(0);
            m_beater = std::thread([this] { Beat(); });
        } catch (...) {
            ::close(m_fd);
            ::unlink(m_lockPath.c_str());
            throw;
        }
    }

    // The text, of one length whatever the beat, written over the file.
    void Write(unsigned long beat) const {
        char tail[96];
        std::snprintf(tail, sizeof tail, "pid %ld\ntoken %s\nbeat %010lu\n",
                      static_cast<long>(::getpid()), m_token.c_str(), beat % 10000000000UL);
        const std::string text = "zevxmlul writer lock\n" + ThisMachine() + tail;
        if (::pwrite(m_fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
            Raise("cannot write this lock file", errno != 0 ? errno : EIO, m_lockPath);
        ::fsync(m_fd);
    }

    void Beat() {
        std::unique_lock<std::mutex> hold(m_mutex);
        for (unsigned long beat = 1;; ++beat) {
            if (m_stop.wait_for(hold, std::chrono::seconds(1), [this] { return m_stopping; }))
                return;
            try {
                Write(beat);
            } catch (...) {
                // A lock file that cannot be refreshed may be taken over; the
                // check before the rename tells.
            }
        }
    }

    void StopBeating() {
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_stopping = true;
        }
        m_stop.notify_all();
        if (m_beater.joinable()) m_beater.join();
    }

    // Removes a stale lock file if it still holds the text judged stale.
    // The read and the removal are two steps: a taker that judged the same
    // lock file at the same moment may remove the lock file another taker
    // has just made; that taker then finds its lock gone before its rename.
    static bool TakeOver(const std::string& lockPath, const std::string& judged) {
        if (ReadLockFile(lockPath) != judged) return false;
        return ::unlink(lockPath.c_str()) == 0 || errno == ENOENT;
    }

    std::string m_lockPath;
    int m_fd;
    std::string m_token;
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::thread m_beater;
};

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

}  // namespace

FileLock::FileLock(const std::string& path) : m_target(ResolveWriteTarget(path)) {
    const std::string folder = FolderOf(m_target);
    struct stat folderInfo {};
    struct stat existing {};
    // Nothing is made where no write can succeed: a missing folder, or a
    // target that is not a file.
    if (::stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) return;
    if (::stat(m_target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return;

    const int timeout = LockTimeout();
    const WaitLimit limit{timeout, Clock::now() + std::chrono::milliseconds(timeout)};
    auto turn = std::make_unique<ThreadTurn>(LineOf(m_target));
    switch (turn->Await(limit)) {
    case TurnLine::Outcome::Served: break;
    case TurnLine::Outcome::TimedOut: RaiseFileInUse(m_target, timeout);
    case TurnLine::Outcome::Cancelled: RaiseWaitCancelled(m_target);
    }

    // Where byte-range locks stay on this client (FUSE) the lock file alone
    // decides. The file itself is not even kept open there: FUSE renames a
    // file that this client holds open to a hidden name before it lets
    // another file replace it, and other clients then find no file at all
    // for a moment.
    const bool lockFileDecides = LacksSharedLocks(folder);
    // Made before any descriptor is open: from its open until m_handle owns
    // it, nothing may allocate (memory running out would lose the descriptor
    // and leave the lock held).
    std::string lockPath = LockFilePathOf(m_target);
    Lockable lockable;
    Pauses pauses(std::chrono::milliseconds(16));
    while (!lockFileDecides) {
        lockable = OpenLockable(m_target, lockPath, folderInfo);
        if (lockable.fd < 0) {
            const int error = errno;
            // A file this caller may not open cannot be written by it either.
            if (!lockable.lockFile && error == EACCES) return;
            if (FolderRefusesWrites(error, folder)) return;
            Raise("cannot open this lock file", error, lockable.lockFile ? lockPath : m_target);
        }
        bool locked = false;
        try {
            locked = TryRangeLock(lockable.fd, lockable.exclusive, m_target);
        } catch (...) {
            ::close(lockable.fd);
            throw;
        }
        if (locked && StillGuards(lockable, m_target, lockPath)) break;
        // Replaced, made or removed meanwhile: what guards it now is taken.
        if (locked && lockable.lockFile) {
            struct stat lockFile {};
            if (::fstat(lockable.fd, &lockFile) == 0 && lockFile.st_nlink > 0)
                ::unlink(lockPath.c_str());  // ours, as we hold it
        }
        ::close(lockable.fd);
        lockable = Lockable();
        if (locked) continue;
        if (limit.Passed(Clock::now())) RaiseFileInUse(m_target, timeout);
        if (LockWaitCancelled()) RaiseWaitCancelled(m_target);
        pauses.Take(limit);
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
