// On Windows libxml2 is linked into zevxmlul.dll, a copy of its own that no
// other code uses. Built with threads, it keeps each thread's state under a
// winpthreads key whose destructor is code of that copy. winpthreads stays
// loaded when the DLL is unloaded (the 32-bit one is a DLL of its own, and
// pins itself), so a host thread that called the library and ends after
// FreeLibrary would run that destructor from unloaded memory: the thread
// faults in its exit while the loader lock is held, and every thread that
// starts later waits for that lock for ever (under wine: the first calls
// after the next LoadLibrary never return). Removing the key when the DLL
// goes keeps that from happening; the state of the threads that live on is
// left to the process (a few hundred bytes a thread). No thread runs library
// code by then, which is what xmlCleanupThreads asks.

#include <libxml/threads.h>

namespace zevxmlul::dom {
namespace {

class ThreadStateKey {
public:
    ThreadStateKey() = default;
    ~ThreadStateKey() { xmlCleanupThreads(); }
    ThreadStateKey(const ThreadStateKey&) = delete;
    ThreadStateKey& operator=(const ThreadStateKey&) = delete;
};

// Destroyed when the DLL is unloaded (and when the process ends, which
// ends every other thread first).
const ThreadStateKey g_threadStateKey;

}  // namespace
}  // namespace zevxmlul::dom
