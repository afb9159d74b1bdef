#pragma once

// How long a writing call waits for another writer of the same file, and how
// a host ends such a wait early.
//
// Every exported function that writes a file holds an exclusive lock on that
// file from before it reads the file until after its new content is in
// place, so two calls that edit one file at once run one after the other and
// neither loses the other's update. This holds between the threads of one
// process, between processes, and between machines that share the file's
// folder over a network file system. Writers of different files never wait
// for each other. Calls that only read take no lock: they see the whole old
// or the whole new file (but see hard links below).
//
// Threads of one process that edit the same file at once commit together:
// while one call holds the file's lock, the calls that wait for it (named by
// the same path, at most 32 at a time) make their edits one after another,
// in the order they came, on the document the calls before them left, and
// the file is then written and synced once for all of them. Each call
// returns what it would have returned had the calls run one by one, and
// only once the write that holds its edit is durable; when that write fails,
// every call whose result rests on it raises that failure, and the file
// stays as it was. A call whose edit fails (and is not written back by its
// family's rule) or raises leaves nothing of it in what the others write.
// Each call's failure record and exceptions stay on its own thread. The
// lock is let go between groups, so writers in other processes get their
// turn. A call waiting for its group keeps the lock timeout and gives up on
// CancelLockWaits as one waiting for the lock does.
//
// How the lock is kept (POSIX):
// - The lock is an open-file-description byte-range lock (fcntl F_OFD_SETLK)
//   on the file itself, so every name of the file (symbolic links, hard
//   links in any folder) shares one lock; a taker checks after locking that
//   the name still names the file it locked. Local file systems, NFS (not
//   mounted with nolock or local_lock) and SMB/CIFS (not mounted with nobrl)
//   pass these locks to every client. A file that does not exist yet is
//   guarded by the same kind of lock on ".NAME.lock" beside it, which its
//   holder removes before it lets go.
// - On file systems whose byte-range locks stay on one client (FUSE, such as
//   sshfs), an exclusive-create lock file ".NAME.lock" (O_CREAT | O_EXCL,
//   which the server decides) is held besides, naming its holder by host
//   name, boot id and process id. Its holder refreshes it every second; a
//   lock file that shows no refresh for kStaleLockMilliseconds, or whose
//   holder on this machine has died, is taken over. A holder checks that the
//   lock is still its own right before its new content replaces the file,
//   and fails, leaving the file as it was, when it is not.
// - No lock file outlives its call, and a call on a missing folder makes
//   nothing. A holder that dies frees the lock at once on its own machine.
//
// A file with more than one hard link is rewritten in place, so that every
// name keeps seeing it: its old bytes go first to ".NAME.journal" beside the
// name written (complete and synced before the file is touched), and the
// journal goes when the new bytes are synced. The next writer through that
// name puts a dead writer's journal back before it reads. A reader that
// meets such a file half-written waits once for the writer's lock and reads
// it again.
//
// Windows: LockFileEx on the lock file beside the file, which SMB passes on.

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

/// How long a lock file on a file system without shared byte-range locks may
/// go without its holder's refresh before another writer takes it over.
constexpr int kStaleLockMilliseconds = 5000;

/// Makes every lock wait of the process fail at once, now and until
/// ResumeLockWaits is called.
///
/// A writing call that is waiting for the lock of its file, or starts to
/// wait meanwhile, raises _com_error with E_ABORT (kind FileInUse) and
/// leaves its file as it was. A call that already holds its lock finishes
/// normally. Meant for a signal handler: async-signal-safe, like everything
/// it touches (a lock-free flag).
/// Thread rule: safe from any thread and from signal handlers.
ZEVXMLUL_API void ZEVXMLUL_CALL CancelLockWaits() noexcept;

/// Lets lock waits wait again after CancelLockWaits.
/// Thread rule: safe from any thread.
ZEVXMLUL_API void ZEVXMLUL_CALL ResumeLockWaits() noexcept;

/// A function that a waiting call asks whether to give up: nonzero for yes.
using LockWaitCheck = int(ZEVXMLUL_CALL*)();

/// Sets the function that every lock wait asks, on its own thread, about
/// every 20 ms whether to give up: nonzero cancels that one wait as
/// CancelLockWaits does (E_ABORT). Null (the default) asks nothing.
/// @param[in] check  the function, or null; it must not call the library.
/// Thread rule: applies to the whole process; safe from any thread. The
/// function is called from every thread that waits, one call at a time
/// per thread.
ZEVXMLUL_API void ZEVXMLUL_CALL SetLockWaitCheck(LockWaitCheck check) noexcept;

}  // namespace zevxmlul
