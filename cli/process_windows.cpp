/*
 * Defers console events while a library call runs. The handler's thread and the HeldSignals scopes
 * share a count of open scopes and a pending flag.
 */
#include "process.h"

#include <atomic>

#include <windows.h>

#include "zevxmlul/locking.h"

namespace zevxmlul::tool {

namespace {

std::atomic<int> g_heldScopes{0};
std::atomic<bool> g_stopPending{false};

[[noreturn]] void Stop() {
    static const char kText[] = "zevxmlul: interrupted\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kText, sizeof kText - 1, &written, nullptr);
    ::ExitProcess(130);
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD) {
    if (g_heldScopes.load() > 0) {
        g_stopPending.store(true);
        CancelLockWaits();
        // TRUE marks Ctrl+C as handled, so the default handler does not end the process mid-call.
        return TRUE;
    }
    Stop();
}

}  // namespace

void SetUpSignals() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

struct HeldSignals::Previous {};

HeldSignals::HeldSignals() { g_heldScopes.fetch_add(1); }

HeldSignals::~HeldSignals() {
    // fetch_sub returns the old count: 1 means the last open scope is closing.
    if (g_heldScopes.fetch_sub(1) == 1 && g_stopPending.load()) Stop();
}

}  // namespace zevxmlul::tool
