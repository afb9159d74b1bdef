/*
 * Ends the tool on SIGINT or SIGTERM through a handler, and lets a scope object postpone both by
 * blocking them in the calling thread.
 */
#include "process.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace zevxmlul::tool {

namespace {

void WriteToStderr(const char* text) {
    // Only async-signal-safe calls here.
    ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

extern "C" void StopOnSignal(int number) {
    // Uses _exit because exit would run handlers and flush buffers, which is not allowed here;
    // SIGINT is 2, giving 130.
    WriteToStderr(number == SIGINT ? "zevxmlul: interrupted\n" : "zevxmlul: terminated\n");
    ::_exit(128 + number);
}

sigset_t StoppingSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void SetUpSignals() {
    struct sigaction stop {};
    stop.sa_handler = StopOnSignal;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);
}

struct HeldSignals::Previous {
    sigset_t mask;
};

HeldSignals::HeldSignals() : m_previous(std::make_unique<Previous>()) {
    const sigset_t stopping = StoppingSignals();
    ::pthread_sigmask(SIG_BLOCK, &stopping, &m_previous->mask);
}

// Restores the saved mask rather than unblocking, so an inner scope leaves the signals held for
// the outer one.
HeldSignals::~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &m_previous->mask, nullptr); }

}  // namespace zevxmlul::tool
