/* A C host program of zevxmlul: a call or two of each family through the C
   interface on files in a temporary folder, each result printed and checked,
   and text that is not UTF-8 coming back as an error value. Exits 1 when a
   result is not the expected one. */

#define _XOPEN_SOURCE 700

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <zevxmlul/zevxmlul_c.h>

static int unexpected;

static void expect(const char* call, int result, int expected) {
    printf("%-34s -> %-6d %s\n", call, result, result == expected ? "ok" : "UNEXPECTED");
    if (result != expected) ++unexpected;
}

int main(void) {
    char folder[] = "/tmp/zevxmlul-c-consumer-XXXXXX";
    if (mkdtemp(folder) == NULL) return 2;
    char devices[256], job[256], profiles[256];
    snprintf(devices, sizeof devices, "%s/devices.xml", folder);
    snprintf(job, sizeof job, "%s/job.xml", folder);
    snprintf(profiles, sizeof profiles, "%s/profiles.xml", folder);

    expect("DIR_createVersionAndDevices", zevxmlul_DIR_createVersionAndDevices(devices, NULL), 1);
    expect("DIR_createDevice",
           zevxmlul_DIR_createDevice(devices, "printer", "D1", "Front desk", NULL), 1);
    expect("DIR_createDevice (not UTF-8)",
           zevxmlul_DIR_createDevice(devices, "printer", "D2", "caf\xC3\x28", NULL),
           ZEVXMLUL_C_RAISED);
    printf("  %s\n", zevxmlul_last_error_message());

    expect("PM_AddFiles", zevxmlul_PM_AddFiles(job, "second.pdf", "2", "pdf"), 1);
    expect("PM_AddFiles", zevxmlul_PM_AddFiles(job, "first.ps", "1", "ps"), 1);
    zevxmlul_records records;
    expect("SB_getSortedCsbList", zevxmlul_SB_getSortedCsbList(job, &records), 1);
    expect("  records", (int)records.count, 2);
    if (records.count == 2) printf("  first by sequence number: %s\n", records.items[0].fileName);
    zevxmlul_records_free(&records);

    expect("SJP_AddNewProfile2NewXMLFile",
           zevxmlul_SJP_AddNewProfile2NewXMLFile(profiles, "Mail Room", "To the mail room", "1",
                                                 "MAIL1", "Mail", "smtp", "mail", "pdf"),
           1);
    char* category = NULL;
    expect("SJP_GetValueFromFile",
           zevxmlul_SJP_GetValueFromFile(profiles, "MAIL1", "Category", &category), 1);
    printf("  Category of MAIL1: %s\n", category != NULL ? category : "(none)");
    zevxmlul_free(category);

    remove(devices);
    remove(job);
    remove(profiles);
    rmdir(folder);
    puts(unexpected == 0 ? "all results as expected" : "some results were not as expected");
    return unexpected == 0 ? 0 : 1;
}
