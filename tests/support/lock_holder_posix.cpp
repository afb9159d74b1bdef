/*
 * Forks a child that holds a file lock and reports through a pipe, and ends such a child again.
 */
#include "support/lock_holder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frame/file_lock.h"

namespace zevxmlul::test {

pid_t holdLockInChild(const std::string& path, const std::function<void()>& then) {
    int held[2];
    if (::pipe(held) != 0) return -1;
    const pid_t holder = ::fork();
    if (holder == 0) {
        const frame::FileLock lock(path);
        if (then) then();
        const char ready = 'x';
        if (::write(held[1], &ready, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(held[1]);
    char ready = 0;
    // The parent has closed its own write end, so a child that ends without writing gives end of
    // file here instead of an endless wait.
    const bool holds = holder > 0 && ::read(held[0], &ready, 1) == 1;
    ::close(held[0]);
    return holds ? holder : -1;
}

void killChild(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace zevxmlul::test
