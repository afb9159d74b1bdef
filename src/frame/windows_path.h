#pragma once

// Paths as the wide Win32 file calls take them. Windows builds only.
//
// A host may pass any form Windows knows: relative ("devices.xml",
// "sub/fwd.xml"), drive-relative ("C:devices.xml"), rooted without a drive
// ("\data\devices.xml", "/data/devices.xml"), with either slash, UNC
// ("\\server\share\devices.xml"), and the long-path forms ("\\?\C:\...",
// "\\?\UNC\server\share\..."). Each is resolved once to a full path with
// GetFullPathNameW; every name made beside the file (lock, temporary) is
// built from that full path, whose separator is the backslash, and each
// name handed to a file call takes the long-path prefix when its length
// needs it, so paths longer than MAX_PATH work on every system that allows
// them.

#include <string>

namespace zevxmlul::frame {

// The full path of an 8-bit path in the code page of the library's strings
// (see zevxmlul/code_page.h). Raises _com_error naming the path when it
// holds bytes the code page does not define (ERROR_NO_UNICODE_TRANSLATION)
// or cannot be resolved (the system's error).
std::wstring FullPathOf(const std::string& path);
// The same without raising: 0, or the Win32 error (ERROR_NO_UNICODE_TRANSLATION
// for bytes the code page does not define, ERROR_PATH_NOT_FOUND for an empty
// path), full then unchanged.
unsigned long ResolveFullPath(const std::string& path, std::wstring& full);

// Within its scope, ResolveFullPath and FullPathOf give for path, on the
// calling thread, the full path it had when the scope began: a call that
// takes its file's lock resolves the file's path once, for the lock, the
// load and the write, whatever another thread does to the current folders
// meanwhile. Scopes nest; a path that cannot be resolved gets none.
class ResolvedOnce {
public:
    explicit ResolvedOnce(const std::string& path);
    ~ResolvedOnce();
    ResolvedOnce(const ResolvedOnce&) = delete;
    ResolvedOnce& operator=(const ResolvedOnce&) = delete;

    // The full path, empty when path could not be resolved.
    const std::wstring& full() const { return m_full; }

private:
    std::string m_path;
    std::wstring m_full;

    friend unsigned long ResolveFullPath(const std::string& path, std::wstring& full);
};

// A full path in the form the file calls take at any length: unchanged
// below MAX_PATH characters or when it already has a "\\?\" or "\\.\"
// prefix, else with "\\?\" ("\\?\UNC\" for a share) put in front.
std::wstring LongPathForm(const std::wstring& full);

// The folder of a full path (without its last backslash, but "C:\" for a
// file at a drive's root) and the name after it.
std::wstring FolderOfFull(const std::wstring& full);
std::wstring NameOfFull(const std::wstring& full);

// A wide path in the code page of the library's strings. False when a
// character has no form there.
bool NarrowPath(const std::wstring& wide, std::string& path);

}  // namespace zevxmlul::frame
