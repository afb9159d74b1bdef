/* A host built with stdcall as its compiler's default (-mrtd, as /Gz does
   for Microsoft's compiler), linked against the import library. It links
   only because every declaration of the interface names its calling
   convention, and it calls correctly only if that convention is the DLL's:
   a function called with the wrong one corrupts the stack, which shows in
   the values read back after many calls.
   Usage: stdcall_host FOLDER   (an existing folder to write in) */

#include <stdio.h>
#include <string.h>

#include "zevxmlul/zevxmlul_c.h"

static int failures = 0;

#define CHECK(condition)                                                                  \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                                   \
        }                                                                                 \
    } while (0)

/* A function of the host's own, in the host's default convention. */
static int add(int a, int b) { return a + b; }

int main(int argc, char** argv) {
    char path[1024];
    char id[16];
    int i;
    int sum = 0;
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    snprintf(path, sizeof path, "%s\\stdcall.xml", argv[1]);

    CHECK(zevxmlul_version() != NULL && zevxmlul_version()[0] != '\0');
    zevxmlul_set_lock_timeout(5000);
    CHECK(zevxmlul_DIR_createVersionAndDevices(path, "") == ZEVXMLUL_DIR_RESULT_SUCCESS);
    for (i = 0; i < 50; ++i) {
        snprintf(id, sizeof id, "D%d", i);
        CHECK(zevxmlul_DIR_createDevice(path, "printer", id, "n", "") ==
              ZEVXMLUL_DIR_RESULT_SUCCESS);
        sum = add(sum, i);
    }
    CHECK(sum == 49 * 50 / 2);
    {
        char* version = NULL;
        CHECK(zevxmlul_DIR_getVersion(path, &version) == ZEVXMLUL_DIR_RESULT_SUCCESS);
        CHECK(version != NULL);
        zevxmlul_free(version);
    }
    {
        zevxmlul_strings names;
        snprintf(path, sizeof path, "%s\\stdcall-print.xml", argv[1]);
        CHECK(zevxmlul_PM_AddFiles(path, "a.pdf", "1", "pdf") == 1);
        CHECK(zevxmlul_PM_GetFileList(path, &names) == 1);
        CHECK(names.count == 1 && strcmp(names.items[0], "a.pdf") == 0);
        zevxmlul_strings_free(&names);
    }
    CHECK(zevxmlul_DIR_createDevice("", "printer", "D1", "n", "") != ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK(zevxmlul_last_error_message() != NULL && zevxmlul_last_error_message()[0] != '\0');

    if (failures != 0) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    printf("stdcall host: linked and called zevxmlul.dll with stdcall as its default\n");
    return 0;
}
