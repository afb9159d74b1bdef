/* A host program that unloads zevxmlul.dll and loads it again while its
   own threads live on: for each of the cycles, it loads the DLL, makes
   calls from threads of which some end and some stay alive (parked, outside
   the DLL) across the unload, unloads it, and loads it again for the next
   cycle, where new threads and the surviving ones call again. A call that
   does not return within a minute is a hang and fails the program.

   The threads that end after the unload are what once hung the 32-bit DLL:
   libxml2's per-thread key, left in the 32-bit winpthreads DLL (which stays
   loaded), ran its destructor from the unloaded DLL as such a thread ended,
   faulting with the loader lock held, so that later threads never started
   their calls. The hang was the library's, not wine's (see
   src/dom/unload_windows.cpp).
   Usage: reload_host FOLDER [CYCLES]   (an existing folder to write in) */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "zevxmlul/zevxmlul_c.h"

typedef int(ZEVXMLUL_CALL* create_fn)(const char*, const char*);
typedef int(ZEVXMLUL_CALL* device_fn)(const char*, const char*, const char*, const char*,
                                      const char*);
typedef int(ZEVXMLUL_CALL* version_fn)(const char*, char**);
typedef void(ZEVXMLUL_CALL* free_fn)(void*);

static struct {
    create_fn create;
    device_fn device;
    version_fn version;
    free_fn release;
} api;

static const char* folder;
static volatile LONG failures = 0;

#define CHECK(condition)                                                                  \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            InterlockedIncrement(&failures);                                              \
        }                                                                                 \
    } while (0)

static FARPROC find(HMODULE library, const char* name) {
    FARPROC address = GetProcAddress(library, name);
    if (address == NULL) fprintf(stderr, "zevxmlul.dll does not export %s\n", name);
    return address;
}

#define FIND(library, member, name)                       \
    do {                                                  \
        FARPROC address = find(library, name);            \
        memcpy(&api.member, &address, sizeof api.member); \
    } while (0)

/* One round of calls of a thread on a file of its own. */
static void calls(int cycle, int thread) {
    char path[MAX_PATH];
    char* version = NULL;
    snprintf(path, sizeof path, "%s\\c%d-t%d.xml", folder, cycle, thread);
    CHECK(api.create(path, "") == ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK(api.device(path, "printer", "D1", "n", "") == ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK(api.version(path, &version) == ZEVXMLUL_DIR_RESULT_SUCCESS);
    api.release(version);
}

/* A thread that lives across the unloads: each time it is woken it calls
   into the DLL loaded then, and says when it is done. */
typedef struct {
    int index;
    HANDLE wake;
    HANDLE done;
    volatile LONG cycle;
    volatile LONG stop;
} Survivor;

static DWORD WINAPI survive(void* argument) {
    Survivor* self = (Survivor*)argument;
    for (;;) {
        WaitForSingleObject(self->wake, INFINITE);
        if (self->stop) return 0;
        calls((int)self->cycle, 100 + self->index);
        SetEvent(self->done);
    }
}

typedef struct {
    int cycle;
    int index;
    HANDLE called; /* set once its calls are made */
    HANDLE leave;  /* set when it may end: after the unload, for some */
} Passing;

static DWORD WINAPI pass(void* argument) {
    const Passing* self = (const Passing*)argument;
    calls(self->cycle, self->index);
    SetEvent(self->called);
    WaitForSingleObject(self->leave, INFINITE);
    return 0;
}

enum { kSurvivors = 3, kPassing = 4 };

int main(int argc, char** argv) {
    Survivor survivors[kSurvivors];
    HANDLE survivorThreads[kSurvivors];
    int cycles = argc > 2 ? atoi(argv[2]) : 20;
    int cycle, i;
    if (argc < 2) {
        fprintf(stderr, "usage: %s FOLDER [CYCLES]\n", argv[0]);
        return 2;
    }
    folder = argv[1];
    for (i = 0; i < kSurvivors; ++i) {
        survivors[i].index = i;
        survivors[i].wake = CreateEventW(NULL, FALSE, FALSE, NULL);
        survivors[i].done = CreateEventW(NULL, FALSE, FALSE, NULL);
        survivors[i].cycle = 0;
        survivors[i].stop = 0;
        survivorThreads[i] = CreateThread(NULL, 0, survive, &survivors[i], 0, NULL);
    }

    for (cycle = 0; cycle < cycles; ++cycle) {
        HANDLE passing[kPassing];
        Passing arguments[kPassing];
        HMODULE library = LoadLibraryW(L"zevxmlul.dll");
        if (library == NULL) {
            fprintf(stderr, "cycle %d: cannot load zevxmlul.dll: error %lu\n", cycle,
                    GetLastError());
            return 1;
        }
        FIND(library, create, "zevxmlul_DIR_createVersionAndDevices");
        FIND(library, device, "zevxmlul_DIR_createDevice");
        FIND(library, version, "zevxmlul_DIR_getVersion");
        FIND(library, release, "zevxmlul_free");

        /* Threads that call and end (half of them before the unload, half
           after it), then the survivors, all at once. */
        for (i = 0; i < kPassing; ++i) {
            arguments[i].cycle = cycle;
            arguments[i].index = i;
            arguments[i].called = CreateEventW(NULL, TRUE, FALSE, NULL);
            arguments[i].leave = CreateEventW(NULL, TRUE, i % 2 == 0, NULL);
            passing[i] = CreateThread(NULL, 0, pass, &arguments[i], 0, NULL);
        }
        /* The survivors call in some cycles only: in the others they live
           on, idle, with the state their last call left them. */
        for (i = 0; i < kSurvivors && cycle % 3 == 0; ++i) {
            survivors[i].cycle = cycle;
            SetEvent(survivors[i].wake);
        }
        for (i = 0; i < kPassing; ++i) {
            if (WaitForSingleObject(arguments[i].called, 60000) != WAIT_OBJECT_0) {
                fprintf(stderr, "cycle %d: a call of a new thread never returned\n", cycle);
                return 1;
            }
        }
        for (i = 0; i < kSurvivors && cycle % 3 == 0; ++i) {
            if (WaitForSingleObject(survivors[i].done, 60000) != WAIT_OBJECT_0) {
                fprintf(stderr, "cycle %d: a call of a living thread never returned\n", cycle);
                return 1;
            }
        }
        /* A call of the main thread too, which stays alive throughout. */
        calls(cycle, 99);
        if (!FreeLibrary(library)) {
            fprintf(stderr, "cycle %d: FreeLibrary failed: error %lu\n", cycle, GetLastError());
            return 1;
        }
        for (i = 0; i < kPassing; ++i) SetEvent(arguments[i].leave);
        if (WaitForMultipleObjects(kPassing, passing, TRUE, 60000) != WAIT_OBJECT_0) {
            fprintf(stderr, "cycle %d: a thread that called never ended\n", cycle);
            return 1;
        }
        for (i = 0; i < kPassing; ++i) {
            CloseHandle(passing[i]);
            CloseHandle(arguments[i].called);
            CloseHandle(arguments[i].leave);
        }
    }

    for (i = 0; i < kSurvivors; ++i) {
        survivors[i].stop = 1;
        SetEvent(survivors[i].wake);
    }
    WaitForMultipleObjects(kSurvivors, survivorThreads, TRUE, 60000);
    if (failures != 0) {
        fprintf(stderr, "%ld checks failed\n", (long)failures);
        return 1;
    }
    printf("reload host: %d cycles of load, calls from living and ending threads, unload\n",
           cycles);
    return 0;
}
