#pragma once

// What the POSIX files of the writer lock share: the limit and the pauses
// of a wait, the failure of a lock step, and the exclusive-create lock file
// held on file systems without shared byte-range locks. POSIX builds only.

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zevxmlul::frame {

// The failure of a step of taking or holding a lock, against its lock file.
[[noreturn]] void RaiseLockFailure(const char* step, int error, const std::string& lockPath);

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

// A folder that is missing, read-only or closed to this caller cannot hold
// a lock file, and no write into it can succeed either.
bool FolderRefusesWrites(int error, const std::string& folder);

// The exclusive-create lock file of a target on a file system without shared
// byte-range locks: made with O_CREAT | O_EXCL, which the server decides;
// its text names the holder and a token of this claim, and a beat its
// holder's thread rewrites every second. A lock file whose text stays the
// same for kStaleLockMilliseconds, or whose holder on this machine has died,
// is stale: a waiter removes it and tries again. No claim (null) where the
// folder takes no file.
class LockFileClaim {
public:
    // Takes the lock file of target, made with mode, waiting within limit;
    // raises as FileLock does when the wait runs out or is cancelled.
    static std::unique_ptr<LockFileClaim> Take(const std::string& target, mode_t mode,
                                               const WaitLimit& limit);

    ~LockFileClaim();
    LockFileClaim(const LockFileClaim&) = delete;
    LockFileClaim& operator=(const LockFileClaim&) = delete;

    // Whether the lock file is still this claim's own.
    bool Ours() const;

    // The holder that has taken it over, in words.
    std::string Taker() const;

private:
    LockFileClaim(std::string lockPath, int fd);

    // The text, of one length whatever the beat, written over the file.
    void Write(unsigned long beat) const;
    // The holder's thread: a beat a second until StopBeating.
    void Beat();
    void StopBeating();

    // Removes a stale lock file if it still holds the text judged stale.
    // The read and the removal are two steps: a taker that judged the same
    // lock file at the same moment may remove the lock file another taker
    // has just made; that taker then finds its lock gone before its rename.
    static bool TakeOver(const std::string& lockPath, const std::string& judged);

    std::string m_lockPath;
    int m_fd;
    std::string m_token;
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::thread m_beater;
};

}  // namespace zevxmlul::frame
