#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "zevxmlul/types.h"

namespace zevxmlul::frame {

// Maps a system error number to the HRESULT reported for it.
HRESULT HResultFromErrno(int error);

// Reads the whole of a file's bytes. Returns 0 on success, else the errno of
// the failing step (ENOENT for a missing file, EISDIR for a folder).
int ReadWholeFile(const std::string& path, std::string& bytes);

// A regular file read from start to end in pieces.
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens a regular file. Returns 0 on success, else the errno (ENOENT for
    // a missing file, EISDIR for a folder).
    int Open(const std::string& path);
    // Reads up to length bytes: how many were read, 0 at the end, -1 when
    // reading failed.
    long Read(char* buffer, std::size_t length);
    // The file's size when it was opened.
    std::size_t Size() const { return m_size; }

private:
    int m_fd = -1;
    std::size_t m_size = 0;
};

// The path of the file that a write through path replaces: symbolic links,
// dangling ones too, are followed to the file they name. Raises _com_error
// when a link cannot be read or the links loop.
std::string ResolveWriteTarget(const std::string& path);

// The folder part of path ("." when it has none) and the name after it.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// Replaces the file at path with bytes so that readers only ever see the old
// or the new content: a temporary file in the same folder is written, synced
// and renamed over the target, and the folder is synced. Where the file
// system allows it the temporary file has no name until it is complete, so
// a process killed while writing leaves no file behind. A symbolic link is
// followed and the file it points to replaced; an existing file keeps its
// permission bits. A target whose bits grant no write permission is refused
// (also for root). Every failure raises _com_error with an HRESULT derived
// from the error, leaving the old file as it was and no temporary file.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace zevxmlul::frame
