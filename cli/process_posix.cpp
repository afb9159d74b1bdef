#include "process.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "zevxmlul/locking.h"

namespace zevxmlul::tool {

namespace {

// Set while a library call runs, and the signal that came meanwhile.
volatile sig_atomic_t g_inCall = 0;
volatile sig_atomic_t g_pendingSignal = 0;

void WriteToStderr(const char* text) {
    // Only async-signal-safe calls here.
    ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

[[noreturn]] void Stop(int number) {
    WriteToStderr(number == SIGINT ? "zevxmlul: interrupted\n" : "zevxmlul: terminated\n");
    ::_exit(128 + number);
}

// During a call the signal is kept for its end, and a wait for a lock is
// cut short: the call then fails at once, its file as it was, while a call
// that holds its lock finishes its write first.
extern "C" void StopOnSignal(int number) {
    if (g_inCall == 0) Stop(number);
    g_pendingSignal = number;
    CancelLockWaits();
}

}  // namespace

void SetUpSignals() {
    struct sigaction stop {};
    stop.sa_handler = StopOnSignal;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    sigaddset(&stop.sa_mask, SIGINT);
    sigaddset(&stop.sa_mask, SIGTERM);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);
}

struct HeldSignals::Previous {};

HeldSignals::HeldSignals() { g_inCall = 1; }

HeldSignals::~HeldSignals() {
    g_inCall = 0;
    if (g_pendingSignal != 0) Stop(g_pendingSignal);
}

}  // namespace zevxmlul::tool
