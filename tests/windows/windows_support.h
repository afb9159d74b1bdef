#pragma once

// Helpers of the Windows tests: paths in the ANSI code page and their wide
// forms, folder listings that show hidden files, and another writer's lock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <windows.h>

namespace zevxmlul::test {

inline bool RunsUnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

inline std::wstring Wide(const std::string& ansi) {
    std::wstring wide(ansi.size() + 1, L'\0');
    const int length = ::MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(),
                                             static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return wide;
}

inline std::string Ansi(const std::wstring& wide) {
    std::string ansi(wide.size() * 2 + 1, '\0');
    const int length = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(),
                                             static_cast<int>(ansi.size()), nullptr, nullptr);
    ansi.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return ansi;
}

// The full path, with backslashes.
inline std::string FullPathOf(const std::string& path) {
    wchar_t full[4096];
    const DWORD length = ::GetFullPathNameW(Wide(path).c_str(), 4096, full, nullptr);
    return length > 0 && length < 4096 ? Ansi(full) : path;
}

// A full path with the long-path prefix, for paths of any length.
inline std::wstring LongForm(const std::string& full) {
    return full.rfind("\\\\?\\", 0) == 0 ? Wide(full) : L"\\\\?\\" + Wide(full);
}

inline bool Exists(const std::string& path) {
    return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The 8.3 spelling of an existing path, the path itself where the file
// system keeps none.
inline std::string ShortPathOf(const std::string& path) {
    wchar_t shortPath[4096];
    const DWORD length = ::GetShortPathNameW(Wide(path).c_str(), shortPath, 4096);
    return length > 0 && length < 4096 ? Ansi(shortPath) : path;
}

inline std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Every entry of a folder, hidden ones too, sorted, one a line.
inline std::string EntriesOf(const std::string& folder) {
    std::wstring pattern = LongForm(folder);
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(Ansi(name));
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) listing += name + "\n";
    return listing;
}

// Removes a folder with everything in it, at any length of path.
inline void RemoveTree(const std::string& folder) {
    const std::wstring base = LongForm(FullPathOf(folder));
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((base + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = base + L"\\" + name;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveTree(Ansi(path));
            } else {
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(base.c_str());
}

// Another writer's lock, taken the way every writer takes it: LockFileEx on
// the lock file, which goes with its last handle.
class LockHolder {
public:
    explicit LockHolder(const std::string& lockPath)
        : m_handle(::CreateFileW(
              LongForm(FullPathOf(lockPath)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr)) {
        OVERLAPPED whole{};
        EXPECT_TRUE(m_handle != INVALID_HANDLE_VALUE &&
                    ::LockFileEx(m_handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void Release() {
        if (m_handle == INVALID_HANDLE_VALUE) return;
        ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

// Another program holding the file open with a share mode of its own.
class FileHolder {
public:
    FileHolder(const std::string& path, DWORD shareMode)
        : m_handle(::CreateFileW(Wide(path).c_str(), GENERIC_READ, shareMode, nullptr,
                                 OPEN_EXISTING, 0, nullptr)) {
        EXPECT_NE(m_handle, INVALID_HANDLE_VALUE) << path;
    }
    ~FileHolder() { Release(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    void Release() {
        if (m_handle == INVALID_HANDLE_VALUE) return;
        ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

}  // namespace zevxmlul::test
