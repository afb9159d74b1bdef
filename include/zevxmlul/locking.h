#pragma once

// How long a writing call waits for another writer of the same file.
//
// Every exported function that writes a file holds an exclusive lock on that
// file from before it reads the file until after the new content has replaced
// it, so two calls that edit one file at once run one after the other and
// neither loses the other's update. This holds between the threads of one
// process and between processes. Writers of different files never wait for
// each other. Calls that only read take no lock: they see the whole old or
// the whole new file, never a part of one.
//
// The lock is an empty file ".NAME.lock" beside the file NAME (after
// symbolic links are followed, so every spelling of one file shares one
// lock). It is made by the first writer and left in place. A process that
// dies while it holds the lock releases it. On a network file system the lock
// is what that file system's own locking gives, which may be less.

#include "zevxmlul/export.h"

namespace zevxmlul {

/// The lock wait that applies until SetLockTimeout is called: 10 seconds.
constexpr int kDefaultLockTimeoutMilliseconds = 10000;

/// Sets how long a writing call waits for the lock of its file before it
/// gives up.
///
/// A call that cannot take the lock within this time raises _com_error with
/// HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) and a message that names the
/// file, and leaves the file as it was.
/// @param[in] milliseconds  the longest wait; 0 gives up at once when the file
///                          is in use, a negative value waits without limit.
/// Thread rule: applies to the whole process; safe to call from any thread at
/// any time, and calls already waiting keep the limit they started with.
ZEVXMLUL_API void ZEVXMLUL_CALL SetLockTimeout(int milliseconds) noexcept;

/// The lock wait that writing calls currently use.
/// @return the milliseconds last given to SetLockTimeout, or
///         kDefaultLockTimeoutMilliseconds when it was never called.
/// Thread rule: safe from any thread.
ZEVXMLUL_API int ZEVXMLUL_CALL LockTimeout() noexcept;

}  // namespace zevxmlul
