#include "process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "errors.h"

namespace zevxmlul::tool {

namespace {

void WriteToStderr(const char* text) {
    // Only async-signal-safe calls here.
    ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

extern "C" void StopOnSignal(int number) {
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

HeldSignals::HeldSignals() {
    const sigset_t stopping = StoppingSignals();
    ::pthread_sigmask(SIG_BLOCK, &stopping, &m_previous);
}

HeldSignals::~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

int FinishOutput(int status) {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && std::cout && !std::ferror(stdout)) return status;
    std::cerr << "zevxmlul: cannot write the output"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    return status != kExitSuccess ? status : kExitInternal;
}

}  // namespace zevxmlul::tool
