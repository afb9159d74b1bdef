// The exclusive-create lock file of a target on file systems without shared
// byte-range locks (see LockFileClaim).

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "frame/file_io.h"
#include "frame/file_lock.h"
#include "frame/file_lock_posix.h"
#include "zevxmlul/locking.h"

namespace zevxmlul::frame {

namespace {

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

std::unique_ptr<LockFileClaim> LockFileClaim::Take(const std::string& target, mode_t mode,
                                                   const WaitLimit& limit) {
    const std::string lockPath = LockFilePathOf(target);
    std::string seen;
    Clock::time_point seenSince = Clock::now();
    Pauses pauses(std::chrono::milliseconds(50));
    for (;;) {
        const int fd = ::open(lockPath.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) return std::unique_ptr<LockFileClaim>(new LockFileClaim(lockPath, fd));
        // An SFTP server refuses an exclusive create of a file that is
        // there with a plain failure (EPERM), not EEXIST.
        const int error = errno;
        struct stat there {};
        if (error != EEXIST &&
            !((error == EPERM || error == EACCES) && ::lstat(lockPath.c_str(), &there) == 0)) {
            if (FolderRefusesWrites(error, FolderOf(target))) return nullptr;
            RaiseLockFailure("cannot make this lock file", error, lockPath);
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

LockFileClaim::~LockFileClaim() {
    StopBeating();
    // Closed before it goes: a FUSE file system would keep an open file
    // it is asked to remove under a hidden name.
    ::close(m_fd);
    if (Ours()) ::unlink(m_lockPath.c_str());
}

bool LockFileClaim::Ours() const { return FieldOf(ReadLockFile(m_lockPath), "token") == m_token; }

std::string LockFileClaim::Taker() const { return HolderOf(ReadLockFile(m_lockPath)); }

LockFileClaim::LockFileClaim(std::string lockPath, int fd)
    : m_lockPath(std::move(lockPath)), m_fd(fd) {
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

void LockFileClaim::Write(unsigned long beat) const {
    char tail[96];
    std::snprintf(tail, sizeof tail, "pid %ld\ntoken %s\nbeat %010lu\n",
                  static_cast<long>(::getpid()), m_token.c_str(), beat % 10000000000UL);
    const std::string text = "zevxmlul writer lock\n" + ThisMachine() + tail;
    if (::pwrite(m_fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        RaiseLockFailure("cannot write this lock file", errno != 0 ? errno : EIO, m_lockPath);
    ::fsync(m_fd);
}

void LockFileClaim::Beat() {
    std::unique_lock<std::mutex> hold(m_mutex);
    for (unsigned long beat = 1;; ++beat) {
        if (m_stop.wait_for(hold, std::chrono::seconds(1), [this] { return m_stopping; })) return;
        try {
            Write(beat);
        } catch (...) {
            // A lock file that cannot be refreshed may be taken over; the
            // check before the rename tells.
        }
    }
}

void LockFileClaim::StopBeating() {
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    if (m_beater.joinable()) m_beater.join();
}

bool LockFileClaim::TakeOver(const std::string& lockPath, const std::string& judged) {
    if (ReadLockFile(lockPath) != judged) return false;
    return ::unlink(lockPath.c_str()) == 0 || errno == ENOENT;
}

}  // namespace zevxmlul::frame
