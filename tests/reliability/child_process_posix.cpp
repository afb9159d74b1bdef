/*
 * Runs a call in a forked child and passes its outcome text back through a pipe. The parent reads
 * to end of file, then reaps the child; an abnormal end replaces whatever text arrived.
 */
#include "reliability_support.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace zevxmlul::test {

namespace {

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the loop resumes at done.
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

}  // namespace

std::string inChildProcess(const std::function<std::string()>& call, long fileSizeLimit) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(channel[0]);
        // A negative limit means none. With SIGXFSZ ignored, a write past the limit fails with
        // EFBIG instead of killing the child.
        if (fileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                               static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        writeAll(channel[1], outcome(call));
        ::close(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    // Read before waiting: a child blocked on a full pipe would never exit.
    std::string text = readAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "child died: signal " + std::to_string(WTERMSIG(status));
    // The number shown is the raw wait status: on Linux, exit code 1 appears as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child died: exit " + std::to_string(status);
    return text;
}

}  // namespace zevxmlul::test
