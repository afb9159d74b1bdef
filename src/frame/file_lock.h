#pragma once

// The writer lock of one file. Writers of a file take it from before they
// read the file until after its new content has replaced it, so that their
// edits follow one another instead of overwriting one another. Readers take
// no lock: the atomic replace already shows them a whole old or new file.

#include <cstdint>
#include <memory>
#include <string>

namespace zevxmlul::frame {

// A thread's place among the threads of its process that want the same lock.
class ThreadTurn;

class FileLock {
public:
    // Takes the exclusive lock of the file at path (symbolic links followed),
    // waiting at most LockTimeout() for another holder. Raises _com_error
    // with HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) naming the file when
    // the wait runs out, and with the system error's HRESULT when the lock
    // file cannot be made. A folder that does not exist or that this caller
    // may not create files in gets no lock: no write can succeed there.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // The file the lock guards: the path with symbolic links followed.
    const std::string& Target() const { return m_target; }
    bool Held() const { return m_handle != kNoHandle; }

private:
    static constexpr std::intptr_t kNoHandle = -1;

    std::string m_target;
    std::intptr_t m_handle = kNoHandle;
    std::unique_ptr<ThreadTurn> m_turn;
};

// The lock file that guards target: ".NAME.lock" in target's folder.
std::string LockFilePathOf(const std::string& target);

// Raises the failure of a lock that was not free within waitedMilliseconds.
[[noreturn]] void RaiseFileInUse(const std::string& target, int waitedMilliseconds);

}  // namespace zevxmlul::frame
