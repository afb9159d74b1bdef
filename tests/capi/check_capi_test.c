/* zevxmlul_check_file from C99, against the shared library: the findings
 * of a real file as plain C data, and the null and missing cases. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zevxmlul/check_c.h"

/* Writes a small device directory, checks it through the C interface, and compares the returned
   struct field by field. Failed expectations add to this counter, which decides the exit code. The
   file is then deleted and checked again with the same struct, so each filled result is freed
   before the next. */
static int failures;

/* Counts a failure and carries on, so code that indexes an array needs its own guard on the count. */
#define EXPECT(condition)                                                           \
    do {                                                                            \
        if (!(condition)) {                                                         \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                             \
        }                                                                           \
    } while (0)

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "check_capi_test.xml";
    FILE* file = fopen(path, "wb");
    zevxmlul_findings findings;
    int errors;
    /* Status 2 means the input could not be written, apart from 1 for failed expectations. */
    if (file == NULL) return 2;
    fputs(
        "<DEVICES>\n"
        "  <DEVICE deviceType=\"T\"><DEVICEID>D1</DEVICEID><NAME>a</NAME></DEVICE>\n"
        "  <DEVICE deviceType=\"T\" colour=\"red\"><DEVICEID>D1</DEVICEID><NAME>b</NAME></DEVICE>\n"
        "</DEVICES>\n",
        file);
    fclose(file);

    errors = zevxmlul_check_file(path, &findings);
    /* Two findings but a result of 1: the warning is not counted. */
    EXPECT(errors == 1);
    EXPECT(findings.format == ZEVXMLUL_FORMAT_DIRECTORY);
    EXPECT(findings.count == 2);
    if (findings.count == 2) {
        EXPECT(findings.items[0].severity == ZEVXMLUL_CHECK_ERROR);
        EXPECT(strcmp(findings.items[0].code, "duplicate-device-id") == 0);
        EXPECT(strcmp(findings.items[0].file, path) == 0);
        EXPECT(findings.items[0].line == 3 && findings.items[0].column == 3);
        EXPECT(strstr(findings.items[0].message, "line 2") != NULL);
        EXPECT(findings.items[0].exports.count > 0 &&
               strcmp(findings.items[0].exports.items[0], "DIR_removeDevice") == 0);
        EXPECT(findings.items[1].severity == ZEVXMLUL_CHECK_WARNING);
        EXPECT(strcmp(findings.items[1].code, "unread-attribute") == 0);
        EXPECT(findings.items[1].exports.count == 0 && findings.items[1].exports.items == NULL);
    }
    zevxmlul_findings_free(&findings);
    /* Freeing also resets the struct, so it can be filled again below. */
    EXPECT(findings.count == 0 && findings.items == NULL);
    zevxmlul_findings_free(NULL);

    EXPECT(zevxmlul_check_file(path, NULL) == ZEVXMLUL_C_NULL_ARGUMENT);
    remove(path);
    errors = zevxmlul_check_file(path, &findings);
    EXPECT(errors == 1);
    EXPECT(findings.format == ZEVXMLUL_FORMAT_NOT_LOADED);
    /* The count is tested first, so items[0] is not read from an empty list. */
    EXPECT(findings.count == 1 && strcmp(findings.items[0].code, "missing-file") == 0);
    zevxmlul_findings_free(&findings);

    if (failures != 0) fprintf(stderr, "%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
