#include "frame/file_lock.h"

#include "frame/file_io.h"
#include "frame/last_error.h"
#include "frame/windows_path.h"
#include "frame/windows_retry.h"
#include "frame/windows_text.h"
#include "zevxmlul/locking.h"
#include "zevxmlul/types.h"

#include <memory>

#include <windows.h>

// The lock is LockFileEx on a lock file beside the target, which SMB passes
// on to the server. The lock file lives only while a call uses it: every
// handle to it is opened delete-on-close, so the system removes it when the
// last one is closed, also when its holder is killed. A taker may thus lock
// a file its holder has just let go of and that is on its way out; it looks
// after locking whether the name still names the file it locked, and starts
// again when not.

namespace zevxmlul::frame {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void Raise(const char* step, DWORD error, const std::string& target) {
    RaiseFailure(ErrorKind::WriteFailed, HRESULT_FROM_WIN32(error), target,
                 std::string(step) + ": " + SystemErrorText(error));
}

class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (valid()) ::CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    HANDLE release() {
        HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE m_handle;
};

// The path of the file an open handle stands for, in its long, on-disk
// spelling ("\\?\C:\...", "\\?\UNC\server\share\..."); empty when the file
// system cannot say.
std::wstring FinalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.assign(length, L'\0');
    }
    return std::wstring();
}

HANDLE OpenForAttributes(const std::wstring& path) {
    return ::CreateFileW(LongPathForm(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::wstring LockFileIn(const std::wstring& folder, const std::wstring& name) {
    return (folder.empty() || folder.back() != L'\\' ? folder + L"\\" : folder) + L"." + name +
           L".lock";
}

// The lock file of a target given by its full path, named from the
// target's final spelling so that every spelling of one file (relative or
// full, 8.3 short name or long, "\\?\" form, other letter case) meets at one
// lock file. Empty where nothing may be made: the target is a folder, or
// its folder does not exist (no write can succeed there either).
std::wstring LockFileOf(const std::wstring& full) {
    const std::wstring name = NameOfFull(full);
    if (name.empty()) return std::wstring();
    const Handle target(OpenForAttributes(full));
    if (target.valid()) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileInformationByHandle(target.get(), &info) &&
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return std::wstring();
        const std::wstring final = FinalPathOf(target.get());
        if (!final.empty()) return LockFileIn(FolderOfFull(final), NameOfFull(final));
    }
    const std::wstring folder = FolderOfFull(full);
    const Handle opened(OpenForAttributes(folder));
    if (!opened.valid()) return std::wstring();
    const std::wstring final = FinalPathOf(opened.get());
    return LockFileIn(final.empty() ? folder : final, name);
}

HANDLE OpenLockFile(const std::wstring& lockPath) {
    return ::CreateFileW(LongPathForm(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                         kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// Whether the folder lists a file of that name: one that its last holder
// has let go of refuses to be opened until it is gone.
bool IsListed(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(LongPathForm(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    ::FindClose(search);
    return true;
}

// A folder that is missing or closed to this caller cannot hold a lock file,
// and no write into it can succeed either.
bool FolderRefusesWrites(DWORD error) {
    return error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ||
           error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ||
           error == ERROR_INVALID_NAME;
}

// Whether the lock was free; raises when locking itself fails.
bool TryLock(HANDLE handle, const std::string& target) {
    OVERLAPPED whole{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                     MAXDWORD, &whole))
        return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
    Raise("cannot take its lock", error, target);
}

// Whether two handles stand for one file. A file system that gives no file
// index (some network servers answer 0) cannot tell: the file is taken to
// be the same, as before this check.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    if (!::GetFileInformationByHandle(a, &first) || !::GetFileInformationByHandle(b, &second))
        return false;
    if ((first.nFileIndexHigh | first.nFileIndexLow) == 0) return true;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// Whether the locked file is still the one its name gives: not let go of
// by its last holder, and not removed and made anew meanwhile.
bool StillNamed(HANDLE locked, const std::wstring& lockPath) {
    FILE_STANDARD_INFO standard{};
    if (::GetFileInformationByHandleEx(locked, FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending)
        return false;
    const Handle named(::CreateFileW(LongPathForm(lockPath).c_str(), FILE_READ_ATTRIBUTES,
                                     kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    return named.valid() && SameFile(locked, named.get());
}

// The locked handle of the lock file, or INVALID_HANDLE_VALUE where the
// folder takes no lock file. Raises file-in-use when the lock stays taken
// for longer than the lock timeout.
// Pauses before the next try; false when the time is up. A host's cancel
// ends the wait at once.
bool PauseUnlessCancelled(RetryWithin& retry, const std::string& target) {
    if (LockWaitCancelled()) RaiseWaitCancelled(target);
    return retry.Pause();
}

HANDLE WaitForLockFile(const std::wstring& lockPath, const std::string& target, int timeout) {
    RetryWithin retry(timeout);
    for (;;) {
        Handle handle(OpenLockFile(lockPath));
        if (handle.valid()) {
            bool locked = TryLock(handle.get(), target);
            while (!locked && PauseUnlessCancelled(retry, target))
                locked = TryLock(handle.get(), target);
            if (!locked) RaiseFileInUse(target, retry.Timeout());
            if (StillNamed(handle.get(), lockPath)) return handle.release();
            // Its holder let it go: the next lock file is the one.
            if (!PauseUnlessCancelled(retry, target)) RaiseFileInUse(target, retry.Timeout());
            continue;
        }
        const DWORD error = ::GetLastError();
        const bool leaving = (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                              error == ERROR_DELETE_PENDING) &&
                             IsListed(lockPath);
        if (!leaving) {
            if (FolderRefusesWrites(error)) return INVALID_HANDLE_VALUE;
            Raise("cannot open its lock file", error, target);
        }
        if (!PauseUnlessCancelled(retry, target)) RaiseFileInUse(target, retry.Timeout());
    }
}

}  // namespace

// LockFileEx excludes every other handle of the lock file, this process's own
// too, so threads of one process wait on it like other processes; they take
// no turns of their own here. What a lock keeps for its thread instead is
// the full path of its file, resolved once for the whole call.
class ThreadTurn {
public:
    explicit ThreadTurn(const std::string& path) : m_resolved(path) {}
    const std::wstring& full() const { return m_resolved.full(); }

private:
    ResolvedOnce m_resolved;
};

// Windows locks with LockFileEx, which SMB passes on: no lock file of
// another kind is claimed.
class LockFileClaim {};

FileLock::FileLock(const std::string& path, int timeout) : m_target(ResolveWriteTarget(path)) {
    auto turn = std::make_unique<ThreadTurn>(m_target);
    if (turn->full().empty()) {
        WidePath(m_target);  // raises for a path the code page cannot hold
        return;              // no write can succeed on a path without a full form
    }
    const std::wstring lockPath = LockFileOf(turn->full());
    if (!lockPath.empty()) {
        const HANDLE handle = WaitForLockFile(lockPath, m_target, timeout);
        if (handle != INVALID_HANDLE_VALUE) m_handle = reinterpret_cast<std::intptr_t>(handle);
    }
    m_turn = std::move(turn);
    if (Held()) RecoverInterruptedWrite(m_target);
}

void FileLock::ConfirmHeld() const {}

FileLock::~FileLock() {
    if (m_handle == kNoHandle) return;  // m_turn goes by itself
    HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
    OVERLAPPED whole{};
    ::UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
    ::CloseHandle(handle);  // the last handle removes the lock file
}

}  // namespace zevxmlul::frame
