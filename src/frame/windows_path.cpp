/*
 * Turns the library's paths into full wide Windows paths and takes such paths apart.
 * ResolveFullPath first searches this thread's live ResolvedOnce objects, newest first, and asks
 * the system only when none has the path, so a path keeps one result during such a scope even if
 * the current directory changes. The objects are listed by address per thread, so each must be
 * destroyed on the thread that made it. The folder, name and long-form helpers work on the text
 * alone, without touching the disk.
 */
#include "frame/windows_path.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "frame/code_page.h"
#include "frame/last_error.h"
#include "frame/thread_state.h"
#include "frame/windows_text.h"
#include "zevxmlul/types.h"

#include <windows.h>

namespace zevxmlul::frame {

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

using ResolvedScopes = std::vector<const ResolvedOnce*>;

unsigned long ResolveNow(const std::string& path, std::wstring& full);

}  // namespace

ResolvedOnce::ResolvedOnce(const std::string& path) : m_path(path) {
    // An empty m_full marks a failure; ResolveFullPath skips it and resolves again, so its caller
    // gets the error code.
    if (ResolveNow(path, m_full) != 0) m_full.clear();
    ThisThreads<ResolvedScopes>().push_back(this);
}

ResolvedOnce::~ResolvedOnce() {
    ResolvedScopes& scopes = ThisThreads<ResolvedScopes>();
    const auto self = std::find(scopes.rbegin(), scopes.rend(), this);
    // base() of a reverse iterator points one past its element, so the step by std::next makes
    // erase hit this entry.
    if (self != scopes.rend()) scopes.erase(std::next(self).base());
}

unsigned long ResolveFullPath(const std::string& path, std::wstring& full) {
    const ResolvedScopes& scopes = ThisThreads<ResolvedScopes>();
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
        if ((*scope)->m_path == path && !(*scope)->m_full.empty()) {
            full = (*scope)->m_full;
            return 0;
        }
    }
    return ResolveNow(path, full);
}

namespace {

unsigned long ResolveNow(const std::string& path, std::wstring& full) {
    std::wstring wide;
    if (!WidenPath(path, wide)) return ERROR_NO_UNICODE_TRANSLATION;
    if (wide.empty()) return ERROR_PATH_NOT_FOUND;
    std::wstring buffer(MAX_PATH, L'\0');
    // The current directory can change between two calls and lengthen the result, so even a buffer
    // of the size asked for may be too small.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()),
                                                buffer.data(), nullptr);
        if (length == 0) {
            const DWORD error = ::GetLastError();
            return error != 0 ? error : ERROR_INVALID_NAME;
        }
        // On success the length leaves out the terminator: 259 characters fit the first buffer of
        // 260, while a path of 300 returns 301 and goes round again.
        if (length < buffer.size()) {
            buffer.resize(length);
            full.swap(buffer);
            return 0;
        }
        buffer.assign(length, L'\0');  // the length needed counts the end then
    }
    return ERROR_FILENAME_EXCED_RANGE;
}

}  // namespace

std::wstring FullPathOf(const std::string& path) {
    std::wstring full;
    const DWORD error = ResolveFullPath(path, full);
    if (error == ERROR_NO_UNICODE_TRANSLATION) WidePath(path);  // raises its own failure
    if (error != 0)
        RaiseFailure(ErrorKind::BadArgument, HRESULT_FROM_WIN32(error), path,
                     "cannot make a full path of it: " + SystemErrorText(error));
    return full;
}

std::wstring LongPathForm(const std::wstring& full) {
    // MAX_PATH counts the terminator, so up to 259 characters pass unchanged, as do paths that
    // already have a prefix.
    if (full.size() < MAX_PATH || StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\"))
        return full;
    // \\server\share\x becomes \\?\UNC\server\share\x, its own two leading backslashes dropped.
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring FolderOfFull(const std::wstring& full) {
    const auto slash = full.find_last_of(L'\\');
    if (slash == std::wstring::npos) return full;
    // "C:\name" and "\\?\C:\name" keep the backslash of the drive's root.
    if (slash > 0 && full[slash - 1] == L':') return full.substr(0, slash + 1);
    return full.substr(0, slash);
}

std::wstring NameOfFull(const std::wstring& full) {
    const auto slash = full.find_last_of(L'\\');
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

// Goes through UTF-8 to the library's text form; path is left as it was when either step fails.
bool NarrowPath(const std::wstring& wide, std::string& path) {
    std::string utf8;
    if (!NarrowText(wide, CP_UTF8, utf8)) return false;
    ConvertedText converted = FromUtf8(utf8);
    if (!converted.ok()) return false;
    path = std::move(converted).take();
    return true;
}

}  // namespace zevxmlul::frame
