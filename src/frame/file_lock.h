#pragma once

// The writer lock of one file. Writers of a file take it from before they
// read the file until after its new content is in place, so that their edits
// follow one another instead of overwriting one another. Readers take no
// lock: the atomic replace already shows them a whole old or new file, and
// a reader that meets a file half-written in place waits for its writer
// once (AwaitWriterOf).
//
// What is locked (POSIX): the file itself, by an open-file-description
// byte-range lock, so that every name of one file meets in one lock; while
// the file does not exist, the lock file ".NAME.lock" beside it, removed by
// its holder. On file systems whose byte-range locks stay on one client, an
// exclusive-create lock file is held besides (see locking.h). Windows locks
// the lock file beside the file.

#include <cstdint>
#include <memory>
#include <string>

namespace zevxmlul::frame {

// A thread's place among the threads of its process that want the same lock.
class ThreadTurn;
// The exclusive-create lock file held on file systems without shared locks.
class LockFileClaim;

class FileLock {
public:
    // Takes the exclusive lock of the file at path (symbolic links followed),
    // waiting at most LockTimeout() for another holder, then restores the
    // file from a dead writer's journal and removes a dead writer's
    // temporary file. Raises _com_error with
    // HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) naming the file (and the
    // holder where known) when the wait runs out, with E_ABORT when the wait
    // was cancelled, and with the system error's HRESULT when locking fails.
    // A folder that does not exist or that this caller may not create files
    // in gets no lock, and nothing is made there: no write can succeed. Nor
    // does a target that exists and is not a regular file.
    explicit FileLock(const std::string& path);
    // The same, waiting at most timeoutMilliseconds (negative: no limit) for
    // a caller that has waited for its turn already.
    FileLock(const std::string& path, int timeoutMilliseconds);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The file the lock guards: the path with symbolic links followed.
    const std::string& Target() const { return m_target; }
    bool Held() const { return m_handle != kNoHandle || m_claim != nullptr; }

    // Raises _com_error (kind FileInUse) when another writer has taken the
    // lock over since this one took it (only lock files on file systems
    // without shared locks can be taken over). Called right before the new
    // content replaces the file.
    void ConfirmHeld() const;

private:
    static constexpr std::intptr_t kNoHandle = -1;

    // Lets go of what the lock holds (POSIX).
    void Release() noexcept;

    std::string m_target;
    std::string m_removeOnRelease;  // the lock file of a missing target
    std::intptr_t m_handle = kNoHandle;
    std::unique_ptr<ThreadTurn> m_turn;
    std::unique_ptr<LockFileClaim> m_claim;
};

// The lock file that guards target: ".NAME.lock" in target's folder.
std::string LockFilePathOf(const std::string& target);

// Raises the failure of a lock that was not free within waitedMilliseconds;
// holder, when not empty, says who held it.
[[noreturn]] void RaiseFileInUse(const std::string& target, int waitedMilliseconds,
                                 const std::string& holder = std::string());

// Raises the failure of a lock wait ended by CancelLockWaits or the host's
// check.
[[noreturn]] void RaiseWaitCancelled(const std::string& target);

// Whether the host asked lock waits to end (CancelLockWaits, or the check
// function it set). Asked between the pauses of every wait.
bool LockWaitCancelled();

// For a reader whose load of path failed while a writer may have been
// rewriting it in place: waits until path's writer lock is free (taking it
// and letting it go at once), within the lock timeout. False when it could
// not be taken (the wait ran out or was cancelled, the folder takes no lock),
// true when a fresh read is worth it.
bool AwaitWriterOf(const std::string& path);

}  // namespace zevxmlul::frame
