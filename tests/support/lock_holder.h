#pragma once

// A writer lock held by another process, for the tests of what waits for it
// (POSIX: the holder is a forked child).

#include <sys/types.h>

#include <functional>
#include <string>

#include "zevxmlul/locking.h"

namespace zevxmlul::test {

// A child process that takes path's writer lock, runs then (if given), and
// keeps the lock until it is killed; returns once then has run (-1 when the
// child could not take the lock).
pid_t holdLockInChild(const std::string& path, const std::function<void()>& then = {});

// Kills a child with SIGKILL and waits for it to end.
void killChild(pid_t child);

// Sets the lock timeout for a scope, the previous one back at its end.
class LockWait {
public:
    explicit LockWait(int milliseconds) { SetLockTimeout(milliseconds); }
    ~LockWait() { SetLockTimeout(m_previous); }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

private:
    int m_previous = LockTimeout();
};

}  // namespace zevxmlul::test
