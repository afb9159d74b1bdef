/*
 * Keeps the process-wide settings of lock waits (timeout, cancel flag, host's check) and the parts
 * of the writer lock that the POSIX and Windows sources both call. Their wait loops ask
 * LockWaitCancelled between tries and end in RaiseFileInUse or RaiseWaitCancelled. The settings
 * are separate atomics, so a change made on one thread reaches waits already running on others,
 * except for the timeout, which a FileLock reads once when constructed.
 */
#include "frame/file_lock.h"

#include <atomic>

#include "frame/file_io.h"
#include "frame/last_error.h"
#include "zevxmlul/locking.h"
#include "zevxmlul/types.h"

namespace zevxmlul {

namespace {

std::atomic<int> g_lockTimeout{kDefaultLockTimeoutMilliseconds};

// Set from signal handlers: a lock-free flag is all they may touch.
std::atomic<bool> g_waitsCancelled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "cancelling must be async-signal-safe");

std::atomic<LockWaitCheck> g_waitCheck{nullptr};

}  // namespace

void SetLockTimeout(int milliseconds) noexcept { g_lockTimeout.store(milliseconds); }

int LockTimeout() noexcept { return g_lockTimeout.load(); }

void CancelLockWaits() noexcept { g_waitsCancelled.store(true); }

// Cancelling is sticky: until this call, later waits end too.
void ResumeLockWaits() noexcept { g_waitsCancelled.store(false); }

void SetLockWaitCheck(LockWaitCheck check) noexcept { g_waitCheck.store(check); }

namespace frame {

bool LockWaitCancelled() {
    if (g_waitsCancelled.load()) return true;
    // Loaded once, so that a concurrent reset to null cannot fall between the test and the call.
    const LockWaitCheck check = g_waitCheck.load();
    return check != nullptr && check() != 0;
}

FileLock::FileLock(const std::string& path) : FileLock(path, LockTimeout()) {}

std::string LockFilePathOf(const std::string& target) {
    // For example, "data/a.txt" gives "data/.a.txt.lock".
    return FolderOf(target) + "/." + BaseNameOf(target) + ".lock";
}

void RaiseFileInUse(const std::string& target, int waitedMilliseconds, const std::string& holder) {
    const std::string how = waitedMilliseconds == 0
                                ? "another writer holds its lock"
                                : "another writer held its lock for more than " +
                                      std::to_string(waitedMilliseconds) + " ms";
    RaiseFailure(ErrorKind::FileInUse, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), target,
                 "the file is in use: " + how + (holder.empty() ? "" : " (" + holder + ")"));
}

void RaiseWaitCancelled(const std::string& target) {
    RaiseFailure(ErrorKind::FileInUse, E_ABORT, target,
                 "the wait for the file's lock was cancelled");
}

bool AwaitWriterOf(const std::string& path) {
    try {
        // Construction also recovers a dead writer's interrupted write; the lock is released on
        // return.
        const FileLock lock(path);
        return lock.Held();
    } catch (const _com_error&) {
        return false;
    }
}

}  // namespace frame

}  // namespace zevxmlul
