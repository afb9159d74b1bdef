#pragma once

// What the POSIX files of the file service share: the failure of a write
// step, the names beside a target that a writer uses, and the steps that both
// the replacing write and the in-place write take. POSIX builds only.

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "frame/file_io.h"
#include "frame/file_lock.h"

namespace zevxmlul::frame {

// Every failure of a write is reported against the file the caller named
// (or the one its links lead to), whichever step of the replacement failed.
[[noreturn]] void RaiseWriteFailure(const char* step, int error, const std::string& path);

// Writes all of bytes to fd, where it stands.
void WriteAll(int fd, std::string_view bytes, const std::string& target);
// Syncs the folder, so that a rename in it lasts; a folder that cannot be
// opened is left as it is.
void SyncFolder(const std::string& folder);
FileStamp StampOf(const struct stat& info);

// The one temporary file of the holder of target's lock, and the journal of
// an in-place write: names beside target that the next holder can compute.
std::string LockedTemporaryOf(const std::string& target);
std::string JournalOf(const std::string& target);

// The replace shared by locked and unlocked writes: the new content in a
// file of its own, renamed over target. old is the file it replaces (its
// mode and owner are kept), null for none; fixed is the locked writer's
// temporary name, empty for a name of its own; lock, when given, is
// confirmed right before the rename.
void ReplaceThrough(const std::string& target, const struct stat* old, std::string_view bytes,
                    FileStamp* written, const std::string& fixed, const FileLock* lock);
void ReplaceThrough(const std::string& target, const struct stat* old, const ContentSource& content,
                    FileStamp* written, const std::string& fixed, const FileLock* lock);

// The in-place write of a file with several names (see WriteLockedFile),
// through a journal of its old content.
void WriteInPlace(const FileLock& lock, const std::string& target, std::string_view bytes,
                  FileStamp* written);

}  // namespace zevxmlul::frame
