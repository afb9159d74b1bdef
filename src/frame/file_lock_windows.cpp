#include "frame/file_lock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "frame/file_io.h"
#include "frame/last_error.h"
#include "frame/windows_text.h"
#include "zevxmlul/locking.h"
#include "zevxmlul/types.h"

#include <windows.h>

namespace zevxmlul::frame {

namespace {

[[noreturn]] void Raise(const char* step, DWORD error, const std::string& lockPath) {
    RaiseFailure(ErrorKind::WriteFailed, HRESULT_FROM_WIN32(error), lockPath,
                 std::string(step) + ": " + SystemErrorText(error));
}

HANDLE Open(const std::wstring& lockPath, DWORD access) {
    return ::CreateFileW(lockPath.c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
}

// The lock file, made on first use; opened for reading alone where it may
// not be written (a lock needs no more).
HANDLE OpenLockFile(const std::wstring& lockPath) {
    HANDLE handle = Open(lockPath, GENERIC_READ | GENERIC_WRITE);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
        handle = Open(lockPath, GENERIC_READ);
    return handle;
}

// A folder that is missing or closed to this caller cannot hold a lock file,
// and no write into it can succeed either.
bool FolderRefusesWrites(DWORD error) {
    return error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ||
           error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ||
           error == ERROR_INVALID_NAME;
}

// Whether the lock was free; raises when locking itself fails.
bool TryLock(HANDLE handle, const std::string& lockPath) {
    OVERLAPPED whole{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                     MAXDWORD, &whole))
        return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
    Raise("cannot take this lock", error, lockPath);
}

// Retries at growing intervals (up to 16 ms) until the lock is ours or the
// time is up; a negative timeout waits for as long as it takes.
bool WaitForLock(HANDLE handle, const std::string& lockPath, int timeoutMilliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    auto pause = std::chrono::milliseconds(1);
    while (timeoutMilliseconds < 0 || std::chrono::steady_clock::now() < deadline) {
        if (LockWaitCancelled()) RaiseWaitCancelled(lockPath);
        std::this_thread::sleep_for(pause);
        if (TryLock(handle, lockPath)) return true;
        pause = std::min(pause * 2, std::chrono::milliseconds(16));
    }
    return false;
}

}  // namespace

// LockFileEx excludes every other handle of the lock file, this process's own
// too, so threads of one process wait on it like other processes; they take
// no turns of their own here.
class ThreadTurn {};

// Windows locks with LockFileEx, which SMB passes on: no lock file of
// another kind is claimed.
class LockFileClaim {};

FileLock::FileLock(const std::string& path) : m_target(ResolveWriteTarget(path)) {
    const std::string lockPath = LockFilePathOf(m_target);
    // A name the code page cannot convert is the caller's path's fault: the
    // failure names that path, not the lock file made from it.
    std::wstring wideLockPath;
    if (!WidenPath(lockPath, wideLockPath)) WidePath(path);
    HANDLE handle = OpenLockFile(wideLockPath);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (FolderRefusesWrites(error)) return;
        Raise("cannot open this lock file", error, lockPath);
    }
    try {
        const int timeout = LockTimeout();
        if (!TryLock(handle, lockPath) && (timeout == 0 || !WaitForLock(handle, lockPath, timeout)))
            RaiseFileInUse(m_target, timeout);
    } catch (...) {
        ::CloseHandle(handle);
        throw;
    }
    m_handle = reinterpret_cast<std::intptr_t>(handle);
}

void FileLock::ConfirmHeld() const {}

FileLock::~FileLock() {
    if (m_handle == kNoHandle) return;
    HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
    OVERLAPPED whole{};
    ::UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
    ::CloseHandle(handle);
}

}  // namespace zevxmlul::frame
