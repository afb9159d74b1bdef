// Writing files on Windows: the new content in a temporary file beside the
// target, put in its place by one rename, or by ReplaceFileW where others
// hold the target open; and what a killed writer leaves behind.

#include "frame/file_io.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "frame/file_io_windows.h"
#include "frame/file_lock.h"
#include "frame/last_error.h"
#include "frame/windows_path.h"
#include "frame/windows_retry.h"
#include "frame/windows_text.h"
#include "zevxmlul/locking.h"

#include <windows.h>

#include <aclapi.h>

namespace zevxmlul::frame {

namespace {

// Every failure of a write is reported against the file the caller named,
// whichever step of the replacement failed.
[[noreturn]] void raise(const char* step, DWORD error, const std::string& path) {
    // A missing file on the way to a write is a path error, as on POSIX.
    if (error == ERROR_FILE_NOT_FOUND) error = ERROR_PATH_NOT_FOUND;
    RaiseFailure(ErrorKind::WriteFailed, HRESULT_FROM_WIN32(error), path,
                 std::string(step) + ": " + SystemErrorText(error));
}

[[noreturn]] void refuse(const char* step, const std::string& path, const char* reason) {
    RaiseFailure(ErrorKind::WriteFailed, E_ACCESSDENIED, path, std::string(step) + ": " + reason);
}

[[noreturn]] void raiseLastError(const char* step, const std::string& path) {
    raise(step, ::GetLastError(), path);
}

void writeAll(HANDLE file, std::string_view bytes, const std::string& path) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, data, piece, &written, nullptr))
            raiseLastError("cannot write the new content", path);
        data += written;
        left -= written;
    }
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The start of the names of target's temporary files: ".NAME.tmp-".
std::wstring TemporaryStemOf(const std::wstring& fullTarget) {
    const std::wstring folder = FolderOfFull(fullTarget);
    return (folder.back() == L'\\' ? folder : folder + L"\\") + L"." + NameOfFull(fullTarget) +
           L".tmp-";
}

// A new file beside the target, removed again unless it has replaced the
// target. Nobody else may open it while it is written.
class TemporaryFile {
public:
    TemporaryFile(const std::wstring& fullTarget, const std::string& target) {
        static std::atomic<unsigned> counter{0};
        const std::wstring stem = TemporaryStemOf(fullTarget);
        DWORD error = ERROR_FILE_EXISTS;
        for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
            const unsigned salt = counter.fetch_add(1) ^
                                  static_cast<unsigned>(::GetCurrentProcessId()) * 2654435761u ^
                                  static_cast<unsigned>(::GetTickCount64());
            wchar_t suffix[16];
            std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L"%08x", salt);
            m_widePath = LongPathForm(stem + suffix);
            HANDLE handle = ::CreateFileW(m_widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE) {
                m_file.reset(handle);
                return;
            }
            error = ::GetLastError();
        }
        m_committed = true;  // nothing of ours to remove
        raise("cannot create a file in the folder of", error, target);
    }
    ~TemporaryFile() {
        m_file.close();
        if (!m_committed) ::DeleteFileW(m_widePath.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    HANDLE handle() const { return m_file.get(); }
    const std::wstring& widePath() const { return m_widePath; }

    void close(const std::string& target) {
        if (!m_file.close()) raiseLastError("cannot close the new content", target);
    }
    void committed() { m_committed = true; }

private:
    std::wstring m_widePath;
    Handle m_file;
    bool m_committed = false;
};

// What stands in the way of a replace that was refused, looked at just
// after: a true denial (a read-only file, or no right to delete or rename
// it), a hold that does not share deletion, or nothing any more. A refusal
// the look cannot explain came from a hold let go in between, or from holders
// that share deletion, which ReplaceFileW can replace past.
enum class Obstacle { Nothing, Hold, Denial };

Obstacle ObstacleTo(const std::wstring& wideTarget) {
    const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Obstacle::Denial;
    // The probe asks for what a replace needs and lets go at once.
    const HANDLE probe = ::CreateFileW(wideTarget.c_str(), DELETE, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        return Obstacle::Nothing;
    }
    switch (::GetLastError()) {
    case ERROR_SHARING_VIOLATION: return Obstacle::Hold;
    case ERROR_ACCESS_DENIED: return Obstacle::Denial;
    default: return Obstacle::Nothing;  // gone meanwhile: the next rename says what it is
    }
}

// Whether a failed rename or ReplaceFileW may have been refused by somebody
// holding the file, rather than failing for a reason of its own.
bool MayBeRefusal(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// What the new content takes over from the file it replaces, besides the
// attributes: the creation time and the access rules (DACL), set explicitly
// or inherited, as ReplaceFileW would keep them. Failing to carry them over
// is no failure of the write (as REPLACEFILE_IGNORE_ACL_ERRORS has it).
void takeOverIdentity(const std::wstring& wideTarget, const TemporaryFile& temporary) {
    const HANDLE old = ::CreateFileW(wideTarget.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                                     kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (old == INVALID_HANDLE_VALUE) return;
    const HANDLE made =
        ::CreateFileW(temporary.widePath().c_str(), FILE_WRITE_ATTRIBUTES | WRITE_DAC, 0, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    if (made != INVALID_HANDLE_VALUE) {
        FILETIME created{}, accessed{}, written{};
        if (::GetFileTime(old, &created, &accessed, &written))
            ::SetFileTime(made, &created, nullptr, nullptr);
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (::GetSecurityInfo(old, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor) == ERROR_SUCCESS) {
            SECURITY_DESCRIPTOR_CONTROL control = 0;
            DWORD revision = 0;
            const bool isProtected =
                ::GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                (control & SE_DACL_PROTECTED) != 0;
            ::SetSecurityInfo(
                made, SE_FILE_OBJECT,
                DACL_SECURITY_INFORMATION | (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                         : UNPROTECTED_DACL_SECURITY_INFORMATION),
                nullptr, nullptr, dacl, nullptr);
            ::LocalFree(descriptor);
        }
        ::CloseHandle(made);
    }
    ::CloseHandle(old);
}

// Real Windows makes no "rf*.tmp" in a replace, so the folder is only
// looked at under wine.
bool RunsUnderWine() {
    static const bool wine =
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// The identity of a file: its volume and index.
std::pair<DWORD, std::uint64_t> IdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return {0, 0};
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// wine's ReplaceFileW first moves the replaced file aside into an empty
// "rf*.tmp" it makes in the folder, and when another program has the
// replaced file open (sharing its deletion) leaves it there under that name.
// Once the replace has succeeded, a "rf*.tmp" made since that is the
// replaced file, known by its identity, is removed. When a reader that does
// not share deletion opens the file just before ReplaceFileW moves it aside,
// the replace fails and leaves the empty "rf*.tmp" it made: those made since
// are removed then. (One of them may be another writer's, made for a replace
// in the same folder that it has not done yet: its move aside onto the name
// then simply makes the file anew, and it removes that file itself.)
class ReplaceLeftovers {
public:
    explicit ReplaceLeftovers(const std::wstring& wideTarget, const std::wstring& fullTarget)
        : m_folder(FolderOfFull(fullTarget)) {
        if (!RunsUnderWine()) return;
        if (m_folder.back() != L'\\') m_folder += L'\\';
        const HANDLE target = ::CreateFileW(wideTarget.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                            nullptr, OPEN_EXISTING, 0, nullptr);
        if (target != INVALID_HANDLE_VALUE) {
            m_replaced = IdentityOf(target);
            ::CloseHandle(target);
        }
        for (const std::wstring& name : entries()) m_before.insert(name);
    }

    // After a replace that succeeded.
    void RemoveReplaced() const {
        forEachNew([&](const std::wstring& path) {
            if (isReplaced(path)) ::DeleteFileW(path.c_str());
        });
    }

    // After a replace that failed before it moved the replaced file aside.
    void RemoveEmpty() const {
        forEachNew([&](const std::wstring& path) {
            if (isEmpty(path)) ::DeleteFileW(path.c_str());
        });
    }

private:
    bool isReplaced(const std::wstring& path) const {
        if (m_replaced.second == 0) return false;
        const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const bool replaced = IdentityOf(file) == m_replaced;
        ::CloseHandle(file);
        return replaced;
    }

    static bool isEmpty(const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        return ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
               (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeLow == 0 &&
               data.nFileSizeHigh == 0;
    }

    // The names of the folder's "rf*.tmp" files.
    std::vector<std::wstring> entries() const {
        std::vector<std::wstring> found;
        if (!RunsUnderWine()) return found;
        WIN32_FIND_DATAW data{};
        const HANDLE search = ::FindFirstFileW(LongPathForm(m_folder + L"rf*.tmp").c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return found;
        do {
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                found.emplace_back(data.cFileName);
        } while (::FindNextFileW(search, &data));
        ::FindClose(search);
        return found;
    }

    // Visits the files made since the snapshot, by full path.
    template <class Visit>
    void forEachNew(Visit visit) const {
        for (const std::wstring& name : entries())
            if (m_before.count(name) == 0) visit(LongPathForm(m_folder + name));
    }

    std::wstring m_folder;
    std::pair<DWORD, std::uint64_t> m_replaced{0, 0};
    std::set<std::wstring> m_before;
};

// Replaces a file that others have open (sharing its deletion), which one
// rename cannot do on Windows: ReplaceFileW. When it fails after taking the
// old file away, the new one is moved into the empty place.
bool replaceOpenFile(TemporaryFile& temporary, const std::wstring& wideTarget,
                     const std::wstring& fullTarget, DWORD& error) {
    const ReplaceLeftovers leftovers(wideTarget, fullTarget);
    if (::ReplaceFileW(wideTarget.c_str(), temporary.widePath().c_str(), nullptr,
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr)) {
        temporary.committed();
        leftovers.RemoveReplaced();
        return true;
    }
    error = ::GetLastError();
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        leftovers.RemoveEmpty();
        return false;
    }
    if (!::MoveFileExW(temporary.widePath().c_str(), wideTarget.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
        return false;
    }
    temporary.committed();
    leftovers.RemoveReplaced();
    return true;
}

// Puts the written file in the place of an existing one with one rename
// (MoveFileExW replacing the target), which readers see as the old file or
// the new one and never as no file. Windows (before its POSIX rename
// semantics) and wine refuse to rename over a file that others have open;
// where they share its deletion, ReplaceFileW replaces it. (Under wine that
// moves the old file aside first, so that for a moment a reader finds no
// file; this library's readers therefore do not share deletion, and a
// replace waits out their read instead.) Another program holding the file
// without sharing its deletion is waited for within the lock timeout; a
// file held for longer is in use.
void replaceExisting(TemporaryFile& temporary, const std::wstring& fullTarget,
                     const std::string& target) {
    const std::wstring wideTarget = LongPathForm(fullTarget);
    takeOverIdentity(wideTarget, temporary);
    // Readers come and go between a refusal and the look at what refused it,
    // so no look after the fact can tell that a refusal was a denial except
    // by finding one; anything else is tried again until the lock timeout,
    // and the file is in use after that.
    RetryWithin retry(LockTimeout());
    for (;;) {
        if (::MoveFileExW(temporary.widePath().c_str(), wideTarget.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            temporary.committed();
            return;
        }
        DWORD error = ::GetLastError();
        if (!MayBeRefusal(error)) raise("cannot replace", error, target);
        const Obstacle obstacle = ObstacleTo(wideTarget);
        if (obstacle == Obstacle::Denial) raise("cannot replace", ERROR_ACCESS_DENIED, target);
        if (obstacle == Obstacle::Nothing) {
            if (replaceOpenFile(temporary, wideTarget, fullTarget, error)) return;
            if (!MayBeRefusal(error)) raise("cannot replace", error, target);
        }
        if (!retry.Pause()) RaiseFileInUse(target, retry.Timeout());
    }
}

void moveIntoPlace(TemporaryFile& temporary, const std::wstring& wideTarget,
                   const std::string& target) {
    if (!::MoveFileExW(temporary.widePath().c_str(), wideTarget.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        raiseLastError("cannot create", target);
    temporary.committed();
}

}  // namespace

void ReplaceFileAtomically(const std::string& path, std::string_view bytes, FileStamp* written) {
    if (path.empty()) raise("cannot write to an empty path", ERROR_PATH_NOT_FOUND, path);
    const std::wstring fullTarget = FullPathOf(path);
    const std::wstring wideTarget = LongPathForm(fullTarget);

    const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            refuse("cannot write", path, "it is a folder");
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
            refuse("cannot write", path, "the file is read-only");
    }

    TemporaryFile temporary(fullTarget, path);
    writeAll(temporary.handle(), bytes, path);
    if (!::FlushFileBuffers(temporary.handle()))
        raiseLastError("cannot flush the new content", path);
    temporary.close(path);
    if (exists) {
        // ReplaceFileW keeps them too, but not every implementation of it does.
        const DWORD kept =
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept != 0 && !::SetFileAttributesW(temporary.widePath().c_str(), kept))
            raiseLastError("cannot give the new content the file's attributes", path);
        replaceExisting(temporary, fullTarget, path);
    } else {
        moveIntoPlace(temporary, wideTarget, path);
    }
    if (written != nullptr) *written = StampAt(wideTarget);
}

// Writers name their temporaries ".NAME.tmp-" and eight hex digits, keep
// them open without sharing while they write them, and hold the target's
// lock from before they make one until it has replaced the target. So the
// holder of the lock finds only temporaries whose writer was killed, and one
// still open elsewhere refuses to be removed.
namespace {

void RemoveLeftoverTemporaries(const std::string& target) {
    try {
        std::wstring full;
        if (ResolveFullPath(target, full) != 0) return;
        const std::wstring stem = TemporaryStemOf(full);
        const std::wstring folder = stem.substr(0, stem.find_last_of(L'\\') + 1);
        const std::wstring prefix = stem.substr(folder.size());
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW(LongPathForm(stem + L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        do {
            const std::wstring name = found.cFileName;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
                name.size() != prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0 ||
                name.find_first_not_of(L"0123456789abcdef", prefix.size()) != std::wstring::npos)
                continue;
            ::DeleteFileW(LongPathForm(folder + name).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    } catch (...) {
        // the next holder tries again
    }
}

}  // namespace

void WriteLockedFile(const FileLock& lock, std::string_view bytes, FileStamp* written) {
    ReplaceFileAtomically(lock.Target(), bytes, written);
}

void WriteLockedFile(const FileLock& lock, const ContentSource& content, FileStamp* written) {
    WriteLockedFile(lock, WholeContent(content), written);
}

// Windows writes by rename only, so no journal is ever left; what a killed
// writer can leave is its temporary.
void RecoverInterruptedWrite(const std::string& target) { RemoveLeftoverTemporaries(target); }

}  // namespace zevxmlul::frame
