#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "frame/file_io.h"
#include "frame/file_lock.h"
#include "frame/last_error.h"
#include "zevxmlul/locking.h"
#include "zevxmlul/types.h"

namespace zevxmlul::frame {

namespace {

[[noreturn]] void Raise(const char* step, int error, const std::string& lockPath) {
    RaiseFailure(ErrorKind::WriteFailed, HResultFromErrno(error), lockPath,
                 std::string(step) + ": " + std::strerror(error));
}

// Whoever may write the folder may take the lock, so the lock file is
// readable and writable by exactly the classes of users the folder lets
// write. Its content is never used.
mode_t LockFileMode(const std::string& folder) {
    struct stat info {};
    mode_t mode = S_IRUSR | S_IWUSR;
    if (::stat(folder.c_str(), &info) != 0) return mode;
    if (info.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
    if (info.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
    return mode;
}

// Opens the existing lock file for writing where allowed (locks over NFS
// need that), else for reading, which is all a lock needs locally.
int OpenExisting(const std::string& lockPath) {
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    const int fd = ::open(lockPath.c_str(), O_RDWR | flags);
    if (fd >= 0 || errno != EACCES) return fd;
    return ::open(lockPath.c_str(), O_RDONLY | flags);
}

// The lock file's descriptor, made on first use; -1 with errno set.
int OpenLockFile(const std::string& lockPath, const std::string& folder) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = OpenExisting(lockPath);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    0600);
        if (fd >= 0) {
            // The umask would narrow the mode given at creation.
            ::fchmod(fd, LockFileMode(folder));
            return fd;
        }
        if (errno != EEXIST) return -1;  // else another writer made it just now
    }
    return -1;
}

// A folder that is missing, read-only or closed to this caller cannot hold
// a lock file, and no write into it can succeed either.
bool FolderRefusesWrites(int error, const std::string& folder) {
    if (error == ENOENT || error == ENOTDIR || error == EROFS) return true;
    return (error == EACCES || error == EPERM) && ::access(folder.c_str(), W_OK) != 0;
}

// Whether the lock was free; raises when locking itself fails.
bool TryLock(int fd, const std::string& lockPath) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EWOULDBLOCK) return false;
        if (errno != EINTR) Raise("cannot take this lock", errno, lockPath);
    }
}

using Clock = std::chrono::steady_clock;

// Takes the lock of fd, trying again after pauses that grow from 1 ms to
// 16 ms, until the deadline (none: no limit); false when it stayed taken.
// The wait stays on the caller's thread: a thread left blocking in flock
// after a timeout would run library code after the call returned, and keep
// its descriptor for as long as the holder keeps the lock.
bool WaitForLock(int fd, const std::string& lockPath, const Clock::time_point* deadline) {
    constexpr auto kLongestPause = std::chrono::milliseconds(16);
    Clock::duration pause = std::chrono::milliseconds(1);
    for (;;) {
        if (TryLock(fd, lockPath)) return true;
        if (deadline) {
            const Clock::time_point now = Clock::now();
            if (now >= *deadline) return false;
            pause = std::min(pause, *deadline - now);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<Clock::duration>(pause * 2, kLongestPause);
    }
}

// The threads of this process that want one lock file, served first come
// first served. Only the thread whose turn it is waits on the file lock, so
// sibling threads do not race each other for it, and a thread's wait grows
// with the number of threads before it rather than with luck.
class TurnLine {
public:
    unsigned long Join() {
        const std::lock_guard<std::mutex> hold(m_mutex);
        return m_next++;
    }

    // Waits until ticket is served or the deadline passes (none: no limit).
    // A ticket that times out is given up and skipped later.
    bool AwaitTurn(unsigned long ticket, const Clock::time_point* deadline) {
        std::unique_lock<std::mutex> hold(m_mutex);
        const auto served = [&] { return m_serving == ticket; };
        const bool turn = deadline ? m_changed.wait_until(hold, *deadline, served)
                                   : (m_changed.wait(hold, served), true);
        if (!turn) m_givenUp.insert(ticket);
        return turn;
    }

    void EndTurn() {
        const std::lock_guard<std::mutex> hold(m_mutex);
        ++m_serving;
        while (m_givenUp.erase(m_serving) > 0) ++m_serving;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned long m_next = 0;
    unsigned long m_serving = 0;
    std::set<unsigned long> m_givenUp;
};

// The line of a lock file, by the file's identity, so that every spelling of
// its path meets in one line.
std::shared_ptr<TurnLine> LineOf(const struct stat& lockFile) {
    static std::mutex linesMutex;
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<TurnLine>> lines;
    const std::lock_guard<std::mutex> hold(linesMutex);
    if (lines.size() > 64) {
        for (auto it = lines.begin(); it != lines.end();)
            it = it->second.expired() ? lines.erase(it) : std::next(it);
    }
    std::weak_ptr<TurnLine>& known = lines[{lockFile.st_dev, lockFile.st_ino}];
    std::shared_ptr<TurnLine> line = known.lock();
    if (!line) {
        line = std::make_shared<TurnLine>();
        known = line;
    }
    return line;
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

    bool Await(const Clock::time_point* deadline) {
        m_holds = m_line->AwaitTurn(m_ticket, deadline);
        return m_holds;
    }

private:
    std::shared_ptr<TurnLine> m_line;
    unsigned long m_ticket;
    bool m_holds = false;
};

FileLock::FileLock(const std::string& path) : m_target(ResolveWriteTarget(path)) {
    const std::string folder = FolderOf(m_target);
    const std::string lockPath = LockFilePathOf(m_target);
    const int fd = OpenLockFile(lockPath, folder);
    if (fd < 0) {
        const int error = errno;
        if (FolderRefusesWrites(error, folder)) return;
        Raise("cannot open this lock file", error, lockPath);
    }
    try {
        struct stat identity {};
        if (::fstat(fd, &identity) != 0) Raise("cannot look at this lock file", errno, lockPath);
        const int timeout = LockTimeout();
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout);
        const Clock::time_point* limit = timeout < 0 ? nullptr : &deadline;

        auto turn = std::make_unique<ThreadTurn>(LineOf(identity));
        if (!turn->Await(limit) || !WaitForLock(fd, lockPath, limit))
            RaiseFileInUse(m_target, timeout);
        m_turn = std::move(turn);
    } catch (...) {
        ::close(fd);
        throw;
    }
    m_handle = fd;
    // Nothing after taking the lock may fail the constructor, which would
    // leave the lock held: the next holder tidies what this one could not.
    try {
        RemoveLeftoverTemporaries(m_target);
    } catch (...) {
    }
}

FileLock::~FileLock() {
    if (m_handle == kNoHandle) return;
    const int fd = static_cast<int>(m_handle);
    // Unlocked explicitly: a child forked meanwhile shares the descriptor,
    // and closing ours alone would leave the lock held.
    ::flock(fd, LOCK_UN);
    ::close(fd);
    m_turn.reset();  // the next thread of this process finds the file lock free
}

}  // namespace zevxmlul::frame
