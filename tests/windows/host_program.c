/* A Windows host program that knows nothing of the library when it is
   linked: it loads zevxmlul.dll with LoadLibrary, finds every export and
   every function of the C interface the headers declare with GetProcAddress, and drives each family
   once through the C interface. It keeps the default code page, the
   process's ANSI code page (windows-1252 on a western system, and under
   wine), works in a folder whose name holds accented letters, and converts
   a windows-1252 profile text file whose accented names must come back as
   they went in.
   Usage: host_program FOLDER   (an existing folder to write in) */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "zevxmlul/zevxmlul_c.h"
/* zevxmlul_family_exports and zevxmlul_c_functions: the export list the
   build read from the public headers. */
#include "exported_names.h"

static int failures = 0;

#define CHECK(condition)                                                                  \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                                   \
        }                                                                                 \
    } while (0)

#define COUNT(array) (sizeof(array) / sizeof((array)[0]))

/* The C interface's functions this program calls. */
static struct {
    /* These signatures must match zevxmlul_c.h by hand: FIND copies raw address bytes, so the
       compiler cannot notice a wrong parameter list. */
    const char* (*code_page)(void);
    const char* (*last_error_message)(void);
    void (*free_text)(void*);
    void (*strings_free)(zevxmlul_strings*);
    void (*records_free)(zevxmlul_records*);
    int (*dir_create_version_and_devices)(const char*, const char*);
    int (*dir_create_device)(const char*, const char*, const char*, const char*, const char*);
    int (*dir_get_version)(const char*, char**);
    int (*pm_add_files)(const char*, const char*, const char*, const char*);
    int (*pm_get_file_list)(const char*, zevxmlul_strings*);
    int (*sb_get_sorted_csb_list)(const char*, zevxmlul_records*);
    int (*sjp_converts_sjp_to_xml)(const char*, const char*);
    /* The output comes first here and the path second, the reverse of pm_get_file_list. */
    int (*sjp_get_all_destinations_from_file)(zevxmlul_strings*, const char*);
    int (*sjp_get_value_from_file)(const char*, const char*, const char*, char**);
} api;

static HMODULE library;

/* A missing name is counted and NULL is returned, so the lookups go on and one run lists every
   missing export. */
static FARPROC find(const char* name) {
    FARPROC address = GetProcAddress(library, name);
    if (address == NULL) {
        fprintf(stderr, "zevxmlul.dll does not export %s\n", name);
        ++failures;
    }
    return address;
}

/* Function pointers from FARPROC go through memcpy: a cast between the two
   kinds of pointer is not portable C. */
#define FIND(member, name)                                \
    do {                                                  \
        FARPROC address = find(name);                     \
        memcpy(&api.member, &address, sizeof api.member); \
    } while (0)

static int find_everything(void) {
    for (size_t i = 0; i < COUNT(zevxmlul_family_exports); ++i) find(zevxmlul_family_exports[i]);
    for (size_t i = 0; i < COUNT(zevxmlul_c_functions); ++i) find(zevxmlul_c_functions[i]);
    FIND(code_page, "zevxmlul_code_page");
    FIND(last_error_message, "zevxmlul_last_error_message");
    FIND(free_text, "zevxmlul_free");
    FIND(strings_free, "zevxmlul_strings_free");
    FIND(records_free, "zevxmlul_records_free");
    FIND(dir_create_version_and_devices, "zevxmlul_DIR_createVersionAndDevices");
    FIND(dir_create_device, "zevxmlul_DIR_createDevice");
    FIND(dir_get_version, "zevxmlul_DIR_getVersion");
    FIND(pm_add_files, "zevxmlul_PM_AddFiles");
    FIND(pm_get_file_list, "zevxmlul_PM_GetFileList");
    FIND(sb_get_sorted_csb_list, "zevxmlul_SB_getSortedCsbList");
    FIND(sjp_converts_sjp_to_xml, "zevxmlul_SJP_ConvertsSJPtoXML");
    FIND(sjp_get_all_destinations_from_file, "zevxmlul_SJP_GetAllDestinationsFromFile");
    FIND(sjp_get_value_from_file, "zevxmlul_SJP_GetValueFromFile");
    return failures == 0;
}

static char folder[MAX_PATH];

/* buffer must have room for MAX_PATH characters; a longer path is cut to fit. Returning buffer
   lets the call stand directly as an argument, as in drive_profiles. */
static const char* in_folder(char* buffer, const char* name) {
    snprintf(buffer, MAX_PATH, "%s\\%s", folder, name);
    return buffer;
}

/* Prints the library's message but counts nothing; the CHECK after each call does the counting.
   Call it straight after the call it describes, while the last error still belongs to that call. */
static void report(const char* what, int result) {
    if (result != 1) fprintf(stderr, "%s gave %d: %s\n", what, result, api.last_error_message());
}

static void drive_directory(void) {
    char path[MAX_PATH];
    in_folder(path, "devices.xml");
    int result = api.dir_create_version_and_devices(path, "");
    report("DIR_createVersionAndDevices", result);
    CHECK(result == ZEVXMLUL_DIR_RESULT_SUCCESS);
    result = api.dir_create_device(path, "printer", "D1", "Caf\xE9", "");
    report("DIR_createDevice", result);
    CHECK(result == ZEVXMLUL_DIR_RESULT_SUCCESS);
    char* version = NULL;
    CHECK(api.dir_get_version(path, &version) == ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK(version != NULL);
    /* The text was handed out by the DLL, so it goes back through the DLL's own function: the
       program's free may belong to another C runtime with another heap. */
    api.free_text(version);
}

static void drive_print_list_and_records(void) {
    char path[MAX_PATH];
    in_folder(path, "print.xml");
    int result = api.pm_add_files(path, "r\xE9sum\xE9.pdf", "1", "pdf");
    report("PM_AddFiles", result);
    CHECK(result == 1);
    zevxmlul_strings names;
    CHECK(api.pm_get_file_list(path, &names) == 1);
    /* The count is tested first, so items[0] is read only when there is one entry. */
    CHECK(names.count == 1 && strcmp(names.items[0], "r\xE9sum\xE9.pdf") == 0);
    api.strings_free(&names);

    /* The second family reads the file the first one wrote: the sequence number passed as the text
       "1" must come back as the integer 1. */
    zevxmlul_records records;
    CHECK(api.sb_get_sorted_csb_list(path, &records) == ZEVXMLUL_SB_RESULT_SUCCESS);
    CHECK(records.count == 1 && records.items[0].sequenceNum == 1 &&
          strcmp(records.items[0].fileName, "r\xE9sum\xE9.pdf") == 0);
    api.records_free(&records);
}

/* windows-1252 bytes: "Caf\xE9" is "Café", "R\xE9sum\xE9" is "Résumé". */
static const char profile_text[] =
    "; western destinations\r\n"
    "[Caf\xE9/Imprimante]\r\n"
    "InternalName=CAF\xC9\r\n"
    "Description=R\xE9sum\xE9 \x80 5\r\n";

/* Looks for the bytes in at most the first 65535 bytes of the file, and gives 0 when it cannot be
   opened. strstr stops at a zero byte, so this suits text files only. */
static int holds(const char* path, const char* bytes) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return 0;
    static char content[65536];
    /* One byte is kept back for the terminator, so even a full read leaves content[length] inside
       the array. */
    const size_t length = fread(content, 1, sizeof content - 1, file);
    fclose(file);
    content[length] = '\0';
    return strstr(content, bytes) != NULL;
}

static void drive_profiles(void) {
    char sjp[MAX_PATH], xml[MAX_PATH];
    /* Binary mode keeps the "\r\n" line ends as written; text mode would turn each into "\r\r\n". */
    FILE* file = fopen(in_folder(sjp, "destinations.sjp"), "wb");
    CHECK(file != NULL);
    if (file == NULL) return;
    /* The size less one leaves the array's closing zero byte out of the file. */
    fwrite(profile_text, 1, sizeof profile_text - 1, file);
    fclose(file);

    const int result = api.sjp_converts_sjp_to_xml(sjp, in_folder(xml, "profiles.xml"));
    report("SJP_ConvertsSJPtoXML", result);
    CHECK(result == 1);
    /* The document on disk is UTF-8. */
    CHECK(holds(xml, "R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC 5"));
    /* The windows-1252 byte C9 is U+00C9, which UTF-8 writes as C3 89. In the line above, the euro
       sign goes from the single byte 80 to E2 82 AC. */
    CHECK(holds(xml, "CAF\xC3\x89"));

    zevxmlul_strings names;
    CHECK(api.sjp_get_all_destinations_from_file(&names, xml) == 1);
    /* The destination is listed under its InternalName value, not its section name
       "Caf\xE9/Imprimante", and the UTF-8 bytes C3 89 are the single byte C9 again. */
    CHECK(names.count == 1 && strcmp(names.items[0], "CAF\xC9") == 0);
    api.strings_free(&names);
    char* value = NULL;
    /* The lookup uses that same internal name as its key. */
    CHECK(api.sjp_get_value_from_file(xml, "CAF\xC9", "Description", &value) == 1);
    CHECK(value != NULL && strcmp(value, "R\xE9sum\xE9 \x80 5") == 0);
    api.free_text(value);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    library = LoadLibraryW(L"zevxmlul.dll");
    if (library == NULL) {
        fprintf(stderr, "cannot load zevxmlul.dll: error %lu\n", GetLastError());
        return 1;
    }
    if (!find_everything()) return 1;

    CHECK(GetACP() == 1252);
    CHECK(strcmp(api.code_page(), "windows-1252") == 0);

    /* "d\xE9p\xF4t" is "dépôt" in windows-1252; its UTF-16 name must be made. */
    snprintf(folder, sizeof folder, "%s\\d\xE9p\xF4t", argv[1]);
    CHECK(CreateDirectoryA(folder, NULL) || GetLastError() == ERROR_ALREADY_EXISTS);

    drive_directory();
    drive_print_list_and_records();
    drive_profiles();

    wchar_t wide[MAX_PATH];
    CHECK(MultiByteToWideChar(CP_ACP, 0, argv[1], -1, wide, MAX_PATH) > 0);
    wcscat(wide, L"\\d\u00e9p\u00f4t\\devices.xml");
    CHECK(GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES);

    FreeLibrary(library);
    if (failures != 0)
        fprintf(stderr, "%d checks failed\n", failures);
    else
        printf(
            "host program: %u exports and %u C functions found; every family driven through "
            "zevxmlul.dll\n",
            (unsigned)COUNT(zevxmlul_family_exports), (unsigned)COUNT(zevxmlul_c_functions));
    return failures == 0 ? 0 : 1;
}
