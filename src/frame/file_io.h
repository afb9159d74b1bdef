#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "zevxmlul/types.h"

namespace zevxmlul::frame {

class FileLock;

// Maps a system error number to the HRESULT reported for it.
HRESULT HResultFromErrno(int error);

// Whether a system error number of opening or reading a file says that the
// file, or a folder on its path, is not there (ENOENT, ENOTDIR): the one rule
// by which a load tells a missing file from one it cannot read.
bool ErrorMeansMissing(int error);

// Reads the whole of a file's bytes. Returns 0 on success, else the errno of
// the failing step (ENOENT for a missing file, EISDIR for a folder).
int ReadWholeFile(const std::string& path, std::string& bytes);

// What tells one version of a file from another without reading it: the
// file's identity (device and inode), its size, and its modification and
// status-change times in nanoseconds. Any write, rename over it or change of
// its times gives a new stamp (where the file system keeps fine-grained
// times).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    friend bool operator==(const FileStamp& a, const FileStamp& b) {
        return a.device == b.device && a.inode == b.inode && a.size == b.size &&
               a.modifiedSeconds == b.modifiedSeconds &&
               a.modifiedNanoseconds == b.modifiedNanoseconds &&
               a.changedSeconds == b.changedSeconds && a.changedNanoseconds == b.changedNanoseconds;
    }
    friend bool operator!=(const FileStamp& a, const FileStamp& b) { return !(a == b); }
};

// Whether a stamp can tell this content from any later one. A file system
// keeps times in steps of the clock it reads, so a file rewritten in place
// with the same size within the step of its last change keeps its stamp.
// Once that clock has moved a whole step past both times, any later change
// gives another stamp. Where the library reads the very clock the file
// system stamps with (Linux's coarse real-time clock, which file times are
// taken from), no margin is added; elsewhere the clock read may lag the one
// stamped with, and a tenth of a second is added. Files whose times come
// from another machine's clock (network file systems) are outside this
// judgement: turn the cache off there.
bool StampIsSettled(const FileStamp& stamp);
// The same judged at a given time, in the stamps' own epoch, with a margin
// added to the step of the file's times.
bool IsSettledAt(const FileStamp& stamp, std::int64_t nowSeconds, std::int64_t nowNanoseconds,
                 std::int64_t marginNanoseconds);

// A regular file read from start to end in pieces.
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens a regular file. Returns 0 on success, else the errno (ENOENT for
    // a missing file, EISDIR for a folder; on Windows EBUSY for a file another
    // program kept open without sharing it for longer than LockTimeout()).
    int Open(const std::string& path);
    // Reads up to length bytes: how many were read, 0 at the end, -1 when
    // reading failed.
    long Read(char* buffer, std::size_t length);
    // Reads what is left of the file into bytes (replacing what they held).
    // Returns 0, or the errno of a failed read, bytes then unchanged.
    int ReadRest(std::string& bytes);
    // The file's size when it was opened.
    std::size_t Size() const { return m_size; }
    // The stamp of the opened file, taken right after it was opened.
    const FileStamp& Stamp() const { return m_stamp; }
    // How many names (hard links) the opened file had when it was opened.
    unsigned long Links() const { return m_links; }
    // Whether the file lies on a network file system, where another client
    // can change the bytes without changing what this client sees of the
    // stamp: its stamp then says nothing about its content.
    bool OnNetworkFileSystem() const { return m_network; }
    // Whether the file opened is still the one path names, with the stamp
    // it had when opened: false when it was changed or replaced meanwhile.
    bool Unchanged(const std::string& path) const;

private:
    int m_fd = -1;
    std::size_t m_size = 0;
    FileStamp m_stamp;
    unsigned long m_links = 1;
    bool m_network = false;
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
// When written is given, it receives the stamp of the new file as it stands
// after the rename.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes,
                           FileStamp* written = nullptr);

// Removes the file at path, if it can; what fails is ignored. For undoing a
// file a failed call made.
void RemoveFile(const std::string& path) noexcept;

// Writes bytes as the new content of the file that lock guards (held). A
// file with one name is replaced atomically as above, through the temporary
// file ".NAME.tmp" beside it (a name the next holder can compute, so that a
// writer killed before its rename leaves nothing that is not removed by
// the next call). A file with more than one hard link is rewritten in place
// so that all its names keep it: its old bytes are first saved, complete and
// synced, to the journal ".NAME.journal", and the journal is removed once
// the new bytes are synced. Checks right before the file changes that the
// lock is still held (FileLock::ConfirmHeld). Raises like
// ReplaceFileAtomically; a failed in-place write is rolled back from the
// journal.
void WriteLockedFile(const FileLock& lock, std::string_view bytes, FileStamp* written);

// Where a streamed write puts its content, piece by piece. Both raise like
// WriteLockedFile.
class ContentSink {
public:
    virtual void Put(std::string_view piece) = 0;
    // Drops what was put so far: the content starts again from its first byte.
    virtual void Restart() = 0;

protected:
    ~ContentSink() = default;
};

// Makes the whole content into the sink, from its first byte, each time it
// is called (a write may need it more than once); throws what its making
// throws, and the write then fails as for a failure of its own.
using ContentSource = std::function<void(ContentSink& sink)>;

// WriteLockedFile with the content made while it is written: where the file
// is replaced through its temporary, the content is never held whole in
// memory. Writes, raises and leaves the file as the form above.
void WriteLockedFile(const FileLock& lock, const ContentSource& content, FileStamp* written);

// The content of source as one string. Throws std::bad_alloc.
std::string WholeContent(const ContentSource& source);

// What the holder of target's lock does before it reads target: puts back
// the old bytes from the journal of a writer that died while rewriting the
// file in place, and removes the temporary file of a writer that died
// before its rename. Both are found by their names (no folder listing).
// Raises when a journal is there but cannot be put back: the file may then
// be torn, and writing over it would lose the journal's content.
void RecoverInterruptedWrite(const std::string& target);

// Whether the file opened through path may be midway through an in-place
// write: it has more than one name, or a journal stands beside it.
bool InPlaceWriteMayBeUnderway(const std::string& path, const FileReader& file);

// Whether the file at path (or its folder, when it does not exist) lies on
// a network file system; unknown counts as one.
bool OnNetworkFileSystem(const std::string& path);

// The stamp of the regular file that path names, taken without opening it:
// for a reader that may need no byte of it. False when it cannot tell (no
// such regular file, or no such look on this system); the caller then opens
// the file.
bool StampOfPath(const std::string& path, FileStamp& stamp);

}  // namespace zevxmlul::frame
