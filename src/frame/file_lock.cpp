/*
 * Holds the process-wide wait limit and builds the lock path and the in-use error that both
 * platforms' FileLock constructors share.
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

}  // namespace

// A FileLock reads the limit once while being constructed, so a wait already under way keeps its
// old one.
void SetLockTimeout(int milliseconds) noexcept { g_lockTimeout.store(milliseconds); }

int LockTimeout() noexcept { return g_lockTimeout.load(); }

namespace frame {

std::string LockFilePathOf(const std::string& target) {
    return FolderOf(target) + "/." + BaseNameOf(target) + ".lock";
}

void RaiseFileInUse(const std::string& target, int waitedMilliseconds) {
    // With 0 the lock was tried without waiting, so no duration is named; FileLock never gets here
    // with a negative limit.
    const std::string how = waitedMilliseconds == 0
                                ? "another writer holds its lock"
                                : "another writer held its lock for more than " +
                                      std::to_string(waitedMilliseconds) + " ms";
    RaiseFailure(ErrorKind::FileInUse, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), target,
                 "the file is in use: " + how);
}

}  // namespace frame

}  // namespace zevxmlul
