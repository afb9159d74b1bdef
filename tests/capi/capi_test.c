/* The C interface driven from C99: every family through its C functions,
   real files in a temporary folder, and bad input that must come back as an
   error value. Usage: capi_test GROUP (see the table at the end). */

#define _XOPEN_SOURCE 700
#define _GNU_SOURCE /* F_OFD_SETLK */

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "zevxmlul/zevxmlul_c.h"

#ifdef _WIN32
#include <direct.h>
#include <windows.h>

/* The open handle stands for the lock, so holding and releasing need no other state. */
typedef HANDLE held_lock;

/* Another writer's lock, as every writer takes it: on the whole lock file. */
static int hold_lock(const char* path, held_lock* held) {
    /* The zeroed offset makes the locked range start at byte 0. */
    OVERLAPPED whole;
    memset(&whole, 0, sizeof whole);
    *held = CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_ALWAYS,
                        0, NULL);
    /* The two MAXDWORD halves give the longest possible length, so the range covers the file
       whatever its size. Without LOCKFILE_FAIL_IMMEDIATELY the call waits if another handle has
       the range. */
    return *held != INVALID_HANDLE_VALUE &&
           LockFileEx(*held, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
}

/* Windows drops the lock together with the handle, so no separate unlock is needed. */
static void release_lock(held_lock held) { CloseHandle(held); }

/* What a writer of NAME locks: the lock file beside it. */
#define LOCKED_NAME(name) "." name ".lock"

/* mkdtemp as the C runtime of Windows allows it. */
static char* mkdtemp(char* pattern) {
    /* _mktemp_s only fills in a free name, in place, so the folder has to be created in a second
       step. The size passed counts the closing zero byte. */
    if (_mktemp_s(pattern, strlen(pattern) + 1) != 0 || _mkdir(pattern) != 0) return NULL;
    return pattern;
}
#else
/* The descriptor stands for the lock; -1 means the file could not be opened. */
typedef int held_lock;

/* Another writer's lock, as every writer takes it: an open-file-description
   lock on the whole of the file. */
static int hold_lock(const char* path, held_lock* held) {
    /* Zeroing does real work here: l_start 0 with l_len 0 means from the first byte to the end
       however far the file grows, and open-file-description locks require l_pid to be 0. */
    struct flock whole;
    memset(&whole, 0, sizeof whole);
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    *held = open(path, O_RDWR | O_CREAT, 0644);
    /* The lock belongs to this open of the file, not to the process. A classic F_SETLK lock would
       not conflict with a writer in the same process, and here the test and the library share one.
       The call does not wait: it fails at once if the lock is taken. */
    return *held >= 0 && fcntl(*held, F_OFD_SETLK, &whole) == 0;
}

/* What a writer of NAME locks: the file itself. */
#define LOCKED_NAME(name) name

/* This is the only descriptor of that open, so closing it ends the lock. */
static void release_lock(held_lock held) { close(held); }
#endif

/* Shared by all groups: a failed check adds one and the test goes on, so one run shows every
   failure it reaches. Only main turns the count into an exit status. */
static int failures;
/* The folder of the running group, set by make_folder and read by path_of, so no path may be built
   before make_folder has run. */
static char folder[1024];

/* Takes the place from the macro, so the message points to the check itself and not to this
   function. */
static void report(const char* file, int line, const char* what) {
    fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    ++failures;
}

/* The do-while wrapper makes the check a single statement, so it can stand after an if without
   braces. */
#define CHECK(condition)                                          \
    do {                                                          \
        if (!(condition)) report(__FILE__, __LINE__, #condition); \
    } while (0)

/* Each argument is evaluated once, so a library call can be passed directly. Both sides become
   long, which lets counts, enum values and signed codes share one macro. The last failure message
   is fetched only when the check fails, after the call under test. */
#define CHECK_INT(actual, expected)                                                          \
    do {                                                                                     \
        const long actual_ = (long)(actual), expected_ = (long)(expected);                   \
        if (actual_ != expected_) {                                                          \
            fprintf(stderr, "%s:%d: %s is %ld, expected %ld (last failure: %s)\n", __FILE__, \
                    __LINE__, #actual, actual_, expected_, zevxmlul_last_error_message());   \
            ++failures;                                                                      \
        }                                                                                    \
    } while (0)

/* A null actual matches only a null expected. */
#define CHECK_STR(actual, expected) check_str(__FILE__, __LINE__, #actual, actual, expected)

/* Two nulls match, a null and a string do not, and two strings are compared byte by byte. Quotes
   are printed only around real strings, so a null pointer can be told from the text NULL and an
   empty string shows as "". */
static void check_str(const char* file, int line, const char* what, const char* actual,
                      const char* expected) {
    if (actual == NULL && expected == NULL) return;
    if (actual != NULL && expected != NULL && strcmp(actual, expected) == 0) return;
    fprintf(stderr, "%s:%d: %s is %s%s%s, expected %s%s%s\n", file, line, what, actual ? "\"" : "",
            actual ? actual : "NULL", actual ? "\"" : "", expected ? "\"" : "",
            expected ? expected : "NULL", expected ? "\"" : "");
    ++failures;
}

/* ---- files in the temporary folder ---- */

static const char* path_of(char* buffer, size_t size, const char* name) {
    /* Returning the buffer lets a path be built inside the argument list of the call that uses it,
       while the caller's array keeps it for later lines. */
    snprintf(buffer, size, "%s/%s", folder, name);
    return buffer;
}

/* Needs a real array: with a pointer, sizeof would give the pointer's size and the path would be
   cut short. */
#define PATH(buffer, name) path_of(buffer, sizeof buffer, name)

/* Replaces the whole file directly, with no library call and no lock, which lets a test play an
   outside writer. Binary mode keeps line ends as given on Windows too. */
static void write_file(const char* path, const char* text) {
    FILE* file = fopen(path, "wb");
    CHECK(file != NULL);
    if (file == NULL) return;
    fputs(text, file);
    fclose(file);
}

/* The whole file, or NULL when it cannot be read; the caller frees it. */
static char* read_file(const char* path) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return NULL;
    size_t size = 0, capacity = 4096;
    char* text = malloc(capacity);
    size_t got;
    /* One byte is kept back for the closing zero: the first read into 4096 bytes asks for at most
       4095. */
    while (text != NULL && (got = fread(text + size, 1, capacity - size - 1, file)) > 0) {
        size += got;
        /* Only the byte for the closing zero is left, so the buffer doubles, 4096 to 8192. Without
           this the next read would ask for 0 bytes and the loop would take that for the end of the
           file. */
        if (capacity - size <= 1) {
            char* grown = realloc(text, capacity * 2);
            /* A failed realloc leaves the old block allocated, so it is freed here; the null text
               then ends the loop and becomes the result. */
            if (grown == NULL) free(text);
            text = grown;
            capacity *= 2;
        }
    }
    fclose(file);
    if (text != NULL) text[size] = '\0';
    return text;
}

/* A null text contains nothing, so a failed read_file or cursor text shows up as a failed check
   and not as a crash. */
static int contains(const char* text, const char* part) {
    return text != NULL && strstr(text, part) != NULL;
}

/* Called by nftw for each entry. remove deletes files as well as empty folders, so the type does
   not matter; a result other than 0 stops the walk. */
static int remove_entry(const char* path, const struct stat* status, int type, struct FTW* walk) {
    (void)status;
    (void)type;
    (void)walk;
    return remove(path);
}

/* Takes TMPDIR, then TEMP, then /tmp; a variable that is set but empty counts as not set. The
   pattern is written anew each time because mkdtemp overwrites its X letters with the name it
   chose. */
static void make_folder(void) {
    const char* base = getenv("TMPDIR");
    if (base == NULL || *base == '\0') base = getenv("TEMP");
    snprintf(folder, sizeof folder, "%s/zevxmlul-capi-XXXXXX",
             base != NULL && *base != '\0' ? base : "/tmp");
    if (mkdtemp(folder) == NULL) {
        perror("mkdtemp");
        /* Nothing can be tested without the folder, so the program ends with 2, the status for a
           run that did not take place, and not with 1 for failed checks. */
        exit(2);
    }
}

/* FTW_DEPTH visits the contents before the folder that holds them, so each folder is empty when
   remove reaches it. FTW_PHYS keeps the walk from following symbolic links out of the temporary
   folder. */
static void remove_folder(void) { nftw(folder, remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

/* ---- fixtures made through the interface itself ---- */

static void make_directory(const char* path) {
    /* Leaves a directory document with the single device D1, to which the tests add D2 and the
       services, settings and status they need. */
    CHECK_INT(zevxmlul_DIR_createVersionAndDevices(path, ""), ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createDevice(path, "printer", "D1", "Front desk", ""),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
}

/* The sequence numbers go in as 2, 1, 3, so file order and sorted order differ and a test can tell
   which of them a call returns. */
static void make_print_list(const char* path) {
    CHECK_INT(zevxmlul_PM_AddFiles(path, "body.ps", "2", "ps"), 1);
    CHECK_INT(zevxmlul_PM_AddFiles(path, "cover.pdf", "1", "pdf"), 1);
    CHECK_INT(zevxmlul_PM_AddFiles(path, "back.ps", "3", "ps"), 1);
}

/* The first title holds both a space and a slash, the two characters that cannot stay as they are
   in an element name. The InternalName values are what the tests look profiles up by. */
static const char profile_text[] =
    "; two destinations\n"
    "[Copy To/Folder]\n"
    "InternalName=FOLDER1\n"
    "Category=archive\n"
    "[Mail Room]\n"
    "InternalName=MAIL1\n"
    "Category=mail\n";

/* Writes the text form beside the target and has the library convert it, so path ends up with the
   profiles FOLDER1 and MAIL1, in that order. */
static void make_profiles(const char* path) {
    char sjp[1200];
    write_file(PATH(sjp, "destinations.sjp"), profile_text);
    CHECK_INT(zevxmlul_SJP_ConvertsSJPtoXML(sjp, path), 1);
}

/* ---- the families ---- */

static void test_directory(void) {
    /* Builds one document step by step, so the order counts: D1 must exist before its services,
       status and settings, and submenu M1 before its entry M1a. The calls ending in 2 get NULL
       where their counterparts get an empty string, and both must succeed. */
    char path[1200];
    PATH(path, "devices.xml");
    CHECK_INT(zevxmlul_DIR_createVersionAndDevices2(path, NULL), ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createDevice(path, "printer", "D1", "Front desk", ""),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createDevice2(path, "scanner", "D2", "Back office", NULL),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createDeviceWithStatus(path, "fax", "poll", "D3", "Fax", "idle"),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createDeviceWithStatus2(path, "fax", "poll", "D4", "Fax 2", NULL),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createService(path, "D1", "S1", "print", ""),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createService2(path, "D1", "S2", "staple", NULL),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_removeService(path, "D1", "S2"), ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createStatus2(path, "D1", "ping"), ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createSettings(path, "D1", "T1", "tray"), ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createSettings2(path, "D1", "T2", "duplex"),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createSettingsWithSubmenu2(path, "D1", "M1"),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_createSubmenu2(path, "D1", "M1", "M1a", "colour"),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_INT(zevxmlul_DIR_removeDevice(path, "D2"), ZEVXMLUL_DIR_RESULT_SUCCESS);

    /* The document exists and only the name is unknown, so each call must answer with its own code
       for the missing part. */
    CHECK_INT(zevxmlul_DIR_removeDevice(path, "D9"), ZEVXMLUL_DIR_RESULT_NO_SUCH_DEVICE);
    CHECK_INT(zevxmlul_DIR_removeService(path, "D1", "S9"), ZEVXMLUL_DIR_RESULT_NO_SUCH_SERVICE);

    /* The document was created with a null version, which reads back as an empty string and not as
       a null pointer. */
    char* version = NULL;
    CHECK_INT(zevxmlul_DIR_getVersion(path, &version), ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_STR(version, "");
    zevxmlul_free(version);
    char versioned[1200];
    /* A file written by hand shows that the number is read from the VERSION element's attribute. */
    write_file(PATH(versioned, "versioned.xml"), "<VERSION NUMBER=\"2.1\"/>");
    CHECK_INT(zevxmlul_DIR_getVersion(versioned, &version), ZEVXMLUL_DIR_RESULT_SUCCESS);
    CHECK_STR(version, "2.1");
    zevxmlul_free(version);

    /* The whole document is read back as text, since result codes alone would not show what was
       stored. D1, M1a and ping must be there, while D2, created and then removed, must be gone. */
    zevxmlul_cursor* cursor = zevxmlul_cursor_create();
    CHECK(cursor != NULL);
    CHECK_INT(zevxmlul_DIR_getXMLCode(path, cursor), ZEVXMLUL_DIR_RESULT_SUCCESS);
    char* text = NULL;
    CHECK_INT(zevxmlul_cursor_text(cursor, &text), 1);
    CHECK(contains(text, "D1") && contains(text, "M1a") && contains(text, "ping") &&
          !contains(text, "D2"));
    zevxmlul_free(text);

    /* The cursor used for the good load is passed again, and it still has to be freed after the
       failed one. */
    char missing[1200];
    CHECK_INT(zevxmlul_DIR_getXMLCode(PATH(missing, "missing.xml"), cursor),
              ZEVXMLUL_DIR_RESULT_DOCUMENT_NOT_LOADED);
    zevxmlul_cursor_free(cursor);
}

static void test_printlist(void) {
    char path[1200];
    PATH(path, "job.xml");
    const char* flags[] = {"duplex", "staple"};
    /* The file does not exist yet: this first call creates it, and the later ones add to it. */
    CHECK_INT(zevxmlul_PM_AddParameter(path, "copies", "2", flags, 2), 1);
    CHECK_INT(zevxmlul_PM_AddParameter(path, "tray", "1", NULL, 0), 1);
    make_print_list(path);
    /* An empty file name is refused with 0, and the count of 3 below shows that nothing was added. */
    CHECK_INT(zevxmlul_PM_AddFiles(path, "", "4", "ps"), 0);

    zevxmlul_strings names;
    CHECK_INT(zevxmlul_PM_GetFileList(path, &names), 1);
    CHECK_INT(names.count, 3);
    if (names.count == 3) {
        /* Names come back in the order they were added, not by sequence number, under which
           cover.pdf would be first. */
        CHECK_STR(names.items[0], "body.ps");
        CHECK_STR(names.items[1], "cover.pdf");
        CHECK_STR(names.items[2], "back.ps");
        /* A null pointer follows the last name, so the array can also be walked without its count.
           The guard above keeps these reads inside the array when the count is wrong. */
        CHECK(names.items[3] == NULL);
    }
    zevxmlul_strings_free(&names);
    /* Freeing also resets the struct, which lets the same variable serve for the next call. */
    CHECK(names.count == 0 && names.items == NULL);

    char* document = read_file(path);
    CHECK(contains(document, "copies") && contains(document, "staple"));
    free(document);

    char missing[1200];
    /* A failed call must still set its output: the count drops to 0 and there is nothing to free. */
    CHECK_INT(zevxmlul_PM_GetFileList(PATH(missing, "missing.xml"), &names), 0);
    CHECK_INT(names.count, 0);
}

/* Sequence numbers of a record list, in order, as "1 2 3". */
static void sequence_of(const zevxmlul_records* list, char* out, size_t size) {
    /* The empty string gives the first strlen an end to find and is also the result for an empty
       list. Each round appends at the current end: "2", then "2 1", then "2 1 3". */
    out[0] = '\0';
    for (size_t i = 0; i < list->count; ++i) {
        const size_t used = strlen(out);
        snprintf(out + used, size - used, i == 0 ? "%d" : " %d", (int)list->items[i].sequenceNum);
    }
}

static void test_csblist(void) {
    char path[1200], order[200];
    make_print_list(PATH(path, "job.xml"));

    zevxmlul_records read;
    CHECK_INT(zevxmlul_SB_getListOfFilesAndXMLCode(path, &read), ZEVXMLUL_SB_RESULT_SUCCESS);
    sequence_of(&read, order, sizeof order);
    /* Reading keeps file order, so the record at index 1 is cover.pdf with sequence number 1. */
    CHECK_STR(order, "2 1 3");
    if (read.count == 3) {
        CHECK_STR(read.items[1].fileName, "cover.pdf");
        CHECK_STR(read.items[1].fileType, "pdf");
    }

    zevxmlul_records sorted;
    CHECK_INT(zevxmlul_SB_getSortedCsbList(path, &sorted), ZEVXMLUL_SB_RESULT_SUCCESS);
    sequence_of(&sorted, order, sizeof order);
    CHECK_STR(order, "1 2 3");
    zevxmlul_records_free(&sorted);

    /* A list the caller made itself, from its own memory. */
    zevxmlul_record own[] = {
        {5, "e.ps", "ps"}, {3, "c.pdf", "pdf"}, {4, NULL, "ps"}, {1, "a.ps", "ps"}};
    /* The library only reads this list. Its records live on the stack, so it must not go to
       zevxmlul_records_free; only the lists the library returns do. */
    const zevxmlul_records mine = {4, own};
    CHECK_INT(zevxmlul_SB_sortListBySequenceNum(&mine, &sorted), ZEVXMLUL_SB_RESULT_SUCCESS);
    sequence_of(&sorted, order, sizeof order);
    CHECK_STR(order, "1 3 4 5");
    /* The first record still has number 5, so the sort worked on a copy. */
    CHECK_INT(own[0].sequenceNum, 5); /* the input stays as it was */
    zevxmlul_records_free(&sorted);

    CHECK_INT(zevxmlul_SB_sortListByFileTypeAndSequenceNum(&mine, &sorted),
              ZEVXMLUL_SB_RESULT_SUCCESS);
    /* Only the count is compared: the sort must hand back all four records, the one with a null
       name included. */
    CHECK_INT(sorted.count, 4);
    zevxmlul_records_free(&sorted);

    zevxmlul_records selected;
    CHECK_INT(zevxmlul_SB_listFilesOfType(&mine, "ps", &selected), ZEVXMLUL_SB_RESULT_SUCCESS);
    sequence_of(&selected, order, sizeof order);
    /* Selecting by type keeps the input order: of 5, 3, 4, 1 the pdf record 3 drops out and 5, 4,
       1 remain. The sorting variant below gives the same records as 1, 4, 5. */
    CHECK_STR(order, "5 4 1");
    zevxmlul_records_free(&selected);
    CHECK_INT(zevxmlul_SB_sortListOfFileType(&mine, "ps", &selected), ZEVXMLUL_SB_RESULT_SUCCESS);
    sequence_of(&selected, order, sizeof order);
    CHECK_STR(order, "1 4 5");
    zevxmlul_records_free(&selected);
    /* A type that no record has gives the empty-list code and a count of 0, the same code as for
       an empty input. */
    CHECK_INT(zevxmlul_SB_sortListOfFileType(&mine, "tiff", &selected),
              ZEVXMLUL_SB_RESULT_EMPTY_LIST);
    CHECK_INT(selected.count, 0);

    char* name = NULL;
    /* The 3 is a sequence number and not an index, so the answer is back.ps. */
    CHECK_INT(zevxmlul_SB_getFilegivenSeq(&read, 3, &name), ZEVXMLUL_SB_RESULT_SUCCESS);
    CHECK_STR(name, "back.ps");
    zevxmlul_free(name);
    CHECK_INT(zevxmlul_SB_getFilegivenSeq(&mine, 4, &name),
              ZEVXMLUL_SB_RESULT_NO_FILE_NAME); /* a null name reads as "" */
    CHECK_STR(name, "");
    zevxmlul_free(name);
    CHECK_INT(zevxmlul_SB_getFilegivenType(&read, "ps", &name), ZEVXMLUL_SB_RESULT_NOT_LOADED);
    CHECK_STR(name, NULL);
    zevxmlul_records_free(&read);

    /* A null items pointer is fine as long as the count is 0, and a null list counts as empty too.
       A null pointer with a count above 0 is an argument error instead, see test_arguments. */
    const zevxmlul_records empty = {0, NULL};
    CHECK_INT(zevxmlul_SB_sortListBySequenceNum(&empty, &sorted), ZEVXMLUL_SB_RESULT_EMPTY_LIST);
    CHECK_INT(zevxmlul_SB_sortListBySequenceNum(NULL, &sorted), ZEVXMLUL_SB_RESULT_EMPTY_LIST);
    CHECK_INT(zevxmlul_SB_getFilegivenSeq(&empty, 1, &name), ZEVXMLUL_SB_RESULT_EMPTY_LIST);
    zevxmlul_free(name);
    char missing[1200];
    CHECK_INT(zevxmlul_SB_getSortedCsbList(PATH(missing, "missing.xml"), &sorted),
              ZEVXMLUL_SB_RESULT_NOT_LOADED);
}

static void test_profiles(void) {
    char path[1200];
    make_profiles(PATH(path, "profiles.xml"));

    zevxmlul_strings names;
    /* The names are InternalName values in document order, so MAIL1 is at index 1. */
    CHECK_INT(zevxmlul_SJP_GetAllDestinationsFromFile(&names, path), 1);
    CHECK_INT(names.count, 2);
    if (names.count == 2) CHECK_STR(names.items[1], "MAIL1");
    zevxmlul_strings_free(&names);

    zevxmlul_cursor* cursor = NULL;
    /* This call creates the cursor itself, unlike zevxmlul_DIR_getXMLCode, which fills one the
       caller made. Either way the caller frees it. */
    CHECK_INT(zevxmlul_SJP_LoadXMLFile(path, &cursor), 1);
    CHECK(cursor != NULL);
    CHECK_INT(zevxmlul_SJP_GetAllDestinations(&names, cursor), 1);
    CHECK_INT(names.count, 2);
    zevxmlul_strings_free(&names);
    char* value = NULL;
    /* The cursor has just been through the whole list of destinations; the lookup must find its
       profile wherever that left the positions. */
    CHECK_INT(zevxmlul_SJP_GetValue(cursor, "MAIL1", "Category", &value), 1);
    CHECK_STR(value, "mail");
    zevxmlul_free(value);
    zevxmlul_cursor_free(cursor);

    /* The three outcomes of a lookup that fails, told apart by the output. */
    CHECK_INT(zevxmlul_SJP_GetValueFromFile(path, "FOLDER1", "Category", &value), 1);
    CHECK_STR(value, "archive");
    zevxmlul_free(value);
    /* A profile without the key gives a single space, an unknown profile an empty string, and a
       file that cannot be loaded a null pointer. The result is 0 in all three cases, so a caller
       has to look at the value. */
    CHECK_INT(zevxmlul_SJP_GetValueFromFile(path, "FOLDER1", "Colour", &value), 0);
    CHECK_STR(value, " ");
    zevxmlul_free(value);
    CHECK_INT(zevxmlul_SJP_GetValueFromFile(path, "NOBODY", "Category", &value), 0);
    CHECK_STR(value, "");
    zevxmlul_free(value);
    char missing[1200];
    CHECK_INT(
        zevxmlul_SJP_GetValueFromFile(PATH(missing, "missing.xml"), "FOLDER1", "Category", &value),
        0);
    CHECK_STR(value, NULL);
    /* Fetched before the next call that works on a file, because a successful one clears the
       record. */
    zevxmlul_error error;
    zevxmlul_last_error(&error);
    CHECK_INT(error.kind, ZEVXMLUL_ERROR_FILE_MISSING);
    CHECK_STR(error.file, missing);
    CHECK_INT(zevxmlul_SJP_LoadXMLFile(missing, &cursor), 0);
    /* The output is set to null on failure, so the pointer to the cursor freed above does not stay
       behind. */
    CHECK(cursor == NULL);

    zevxmlul_strings pairs;
    CHECK_INT(zevxmlul_SJP_GetAllValues(path, "MAIL1", &pairs), 1);
    /* Keys and values alternate, so the count is even. MAIL1 has at least InternalName and
       Category, which makes two pairs or four strings. */
    CHECK(pairs.count >= 4 && pairs.count % 2 == 0);
    zevxmlul_strings_free(&pairs);

    CHECK_INT(zevxmlul_SJP_AddNewProfile(path, "Print Shop", "To the shop", "1", "SHOP1", "Shop",
                                         "ftp", "print", "ps"),
              1);
    /* The title is new but SHOP1 is taken, and the InternalName decides. The walk below confirms
       that no fourth profile was added. */
    CHECK_INT(
        zevxmlul_SJP_AddNewProfile(path, "Other", "d", "1", "SHOP1", "Shop", "ftp", "print", "ps"),
        ZEVXMLUL_SJP_RESULT_INTERNAL_NAME_TAKEN);
    CHECK_INT(zevxmlul_SJP_ModifyXMLFile(path, "SHOP1", "Category", "press"), 1);
    CHECK_INT(zevxmlul_SJP_ModifyXMLFile(path, "NOBODY", "Category", "press"),
              ZEVXMLUL_SJP_RESULT_NO_SUCH_PROFILE);

    /* Walk every profile from the first to the end, reading a key. */
    char walked[200] = "";
    char* current = NULL;
    int status = ZEVXMLUL_SJP_STATUS_FIRST;
    /* The limit of ten steps is well above the three profiles, so a walk that fails to end makes
       the checks below fail and does not hang the test. */
    for (int steps = 0; steps < 10; ++steps) {
        char* next = NULL;
        value = NULL;
        const int found =
            zevxmlul_SJP_NextDestination(path, current, &next, &status, "Category", &value);
        if (found != 1) {
            /* The end of the list is result 0 with a null next, so there is no string to free
               before leaving the loop. */
            CHECK_INT(found, 0);
            CHECK_STR(next, NULL);
            break;
        }
        snprintf(walked + strlen(walked), sizeof walked - strlen(walked), "%s=%s;", next,
                 value ? value : "?");
        zevxmlul_free(value);
        zevxmlul_free(current);
        /* The name just returned becomes the starting point of the next step and now belongs to
           current, whose old string was freed above. Status FIRST asks for the first profile; 0
           asks for the one after current. */
        current = next;
        status = 0;
    }
    zevxmlul_free(current);
    /* The test itself only sets FIRST and 0, so LAST must have been written by the final call. */
    CHECK_INT(status, ZEVXMLUL_SJP_STATUS_LAST);
    /* SHOP1 stands between the two older profiles: a new profile goes in after the first one, not
       at the end. */
    CHECK_STR(walked, "FOLDER1=archive;SHOP1=press;MAIL1=mail;");

    char single[1200];
    CHECK_INT(zevxmlul_SJP_AddNewProfile2NewXMLFile(PATH(single, "single.xml"), "Only", "d", "1",
                                                    "ONLY1", "Key", "file", "archive", "ps"),
              1);
    CHECK_INT(zevxmlul_SJP_GetAllDestinationsFromFile(&names, single), 1);
    CHECK_INT(names.count, 1);
    zevxmlul_strings_free(&names);
}

/* ---- bad input: an error value and the file as it was ---- */

#define BAD "caf\xC3\x28" /* a broken two-byte sequence */

/* Names the kind of document a bad call needs, which make_target then builds. */
enum target { DIRECTORY, PRINT_LIST, PROFILES };

/* This and the functions after it give calls with different parameters one common shape, so a
   table can hold them. In each, one argument is the broken text and the others are usable, so a
   failure can be put down to that text. */
static int bad_create_device(const char* path) {
    return zevxmlul_DIR_createDevice(path, "printer", "D2", BAD, "");
}
static int bad_device_type(const char* path) {
    return zevxmlul_DIR_createDevice2(path, BAD, "D2", "n", NULL);
}
static int bad_service(const char* path) {
    return zevxmlul_DIR_createService(path, "D1", BAD, "print", "");
}
static int bad_settings(const char* path) {
    return zevxmlul_DIR_createSettings(path, "D1", "T1", BAD);
}
/* M1 must already be in the document, or the call could fail for another reason; make_target adds
   it. */
static int bad_submenu(const char* path) {
    return zevxmlul_DIR_createSubmenu2(path, "D1", "M1", "M2", BAD);
}
static int bad_status(const char* path) { return zevxmlul_DIR_createStatus2(path, "D1", BAD); }
/* Here the broken text is inside an array, so the elements of a list must be converted and checked
   as well. */
static int bad_parameter(const char* path) {
    const char* flags[] = {BAD};
    return zevxmlul_PM_AddParameter(path, "copies", "2", flags, 1);
}
static int bad_file_name(const char* path) { return zevxmlul_PM_AddFiles(path, BAD, "1", "ps"); }
static int bad_profile(const char* path) {
    return zevxmlul_SJP_AddNewProfile(path, "New", BAD, "1", "NEW1", "Key", "ftp", "print", "ps");
}
/* MAIL1 and its Category exist, so only the new value can make the call fail. */
static int bad_value(const char* path) {
    return zevxmlul_SJP_ModifyXMLFile(path, "MAIL1", "Category", BAD);
}
static int bad_key(const char* path) { return zevxmlul_SJP_ModifyXMLFile(path, "MAIL1", BAD, "x"); }

/* A new case needs a function of the shape above and a row here; the loop in test_bad_utf8 takes
   its length from the table. */
static const struct bad_call {
    const char* name;
    enum target target;
    int (*call)(const char* path);
} bad_calls[] = {
    {"DIR_createDevice name", DIRECTORY, bad_create_device},
    {"DIR_createDevice2 type", DIRECTORY, bad_device_type},
    {"DIR_createService identifier", DIRECTORY, bad_service},
    {"DIR_createSettings action", DIRECTORY, bad_settings},
    {"DIR_createSubmenu2 action", DIRECTORY, bad_submenu},
    {"DIR_createStatus2 action", DIRECTORY, bad_status},
    {"PM_AddParameter flag", PRINT_LIST, bad_parameter},
    {"PM_AddFiles file name", PRINT_LIST, bad_file_name},
    {"SJP_AddNewProfile description", PROFILES, bad_profile},
    {"SJP_ModifyXMLFile value", PROFILES, bad_value},
    {"SJP_ModifyXMLFile key", PROFILES, bad_key},
};

static void make_target(enum target target, const char* path) {
    switch (target) {
    case DIRECTORY:
        make_directory(path);
        /* Only bad_submenu needs this, but giving it to every directory case keeps one document
           per target. */
        CHECK_INT(zevxmlul_DIR_createSettingsWithSubmenu2(path, "D1", "M1"),
                  ZEVXMLUL_DIR_RESULT_SUCCESS);
        break;
    case PRINT_LIST: make_print_list(path); break;
    case PROFILES: make_profiles(path); break;
    }
}

static void test_bad_utf8(void) {
    for (size_t i = 0; i < sizeof bad_calls / sizeof bad_calls[0]; ++i) {
        const struct bad_call* bad = &bad_calls[i];
        char path[1200];
        PATH(path, "target.xml");
        /* Every case uses the same file name. Without the removal the next target would be built
           on top of the last one, perhaps of a different kind. */
        remove(path);
        make_target(bad->target, path);
        /* The copy is taken after the valid setup calls, so any difference later comes from the
           bad call alone. */
        char* before = read_file(path);

        const int result = bad->call(path);
        zevxmlul_error error;
        /* Taken straight after the call, before anything else can change the record. */
        zevxmlul_last_error(&error);
        /* All cases share the check below and so the same line in its message; the printed name
           tells which one failed. */
        if (result != ZEVXMLUL_C_RAISED) fprintf(stderr, "case: %s\n", bad->name);
        CHECK_INT(result, ZEVXMLUL_C_RAISED);
        CHECK_INT(error.result, ZEVXMLUL_C_RAISED);
        CHECK(error.kind != ZEVXMLUL_ERROR_NONE);
        /* An HRESULT that reports failure has its top bit set, which makes it negative as a signed
           number. */
        CHECK(error.hresult < 0);
        CHECK_STR(error.file, path);
        CHECK(*error.message != '\0');
        CHECK(contains(zevxmlul_last_error_message(), path));

        char* after = read_file(path);
        /* A refused call must leave the file byte for byte as it was. The null tests keep an
           unreadable file from passing and from reaching strcmp. */
        CHECK(before != NULL && after != NULL && strcmp(before, after) == 0);
        free(before);
        free(after);
    }

    /* Bad text in a file to read: the load fails, with the family's code. */
    char path[1200];
    /* Apart from the two bad bytes the document is well-formed, so the encoding alone must make
       the load fail. Unlike the writing calls above, the loads answer with their own code and not
       with ZEVXMLUL_C_RAISED. */
    write_file(PATH(path, "broken.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><files><file>" BAD
               "</file></files></root>\n");
    zevxmlul_records records;
    CHECK_INT(zevxmlul_SB_getListOfFilesAndXMLCode(path, &records), ZEVXMLUL_SB_RESULT_NOT_LOADED);
    CHECK_INT(records.count, 0);
    zevxmlul_strings names;
    CHECK_INT(zevxmlul_SJP_GetAllDestinationsFromFile(&names, path),
              ZEVXMLUL_SJP_RESULT_LIST_NOT_LOADED);
    zevxmlul_cursor* cursor = zevxmlul_cursor_create();
    CHECK_INT(zevxmlul_DIR_getXMLCode(path, cursor), ZEVXMLUL_DIR_RESULT_DOCUMENT_NOT_LOADED);
    zevxmlul_cursor_free(cursor);
}

/* ---- arguments, outputs and the failure record ---- */

static void test_arguments(void) {
    char path[1200];
    make_profiles(PATH(path, "profiles.xml"));
    zevxmlul_error error;

    /* The file exists, so only the null cursor can be at fault; the message must contain the word
       cursor. */
    CHECK_INT(zevxmlul_DIR_getXMLCode(path, NULL), ZEVXMLUL_C_NULL_ARGUMENT);
    zevxmlul_last_error(&error);
    CHECK_INT(error.kind, ZEVXMLUL_ERROR_BAD_ARGUMENT);
    CHECK_INT(error.result, ZEVXMLUL_C_NULL_ARGUMENT);
    CHECK(contains(error.message, "cursor"));
    CHECK_INT(zevxmlul_cursor_text(NULL, NULL), ZEVXMLUL_C_NULL_ARGUMENT);
    CHECK_INT(zevxmlul_SJP_LoadXMLFile(path, NULL), ZEVXMLUL_C_NULL_ARGUMENT);
    CHECK_INT(zevxmlul_SJP_NextDestination(path, "", NULL, NULL, "", NULL),
              ZEVXMLUL_C_NULL_ARGUMENT);
    /* A count of 2 with no array contradicts itself, so it is an argument error and not an empty
       list. The same goes for 3 flags with a null array, while test_printlist passes null with 0
       flags and succeeds. */
    const zevxmlul_records holes = {2, NULL};
    zevxmlul_records sorted;
    CHECK_INT(zevxmlul_SB_sortListBySequenceNum(&holes, &sorted), ZEVXMLUL_C_NULL_ARGUMENT);
    CHECK_INT(zevxmlul_PM_AddParameter(path, "copies", "2", NULL, 3), ZEVXMLUL_C_NULL_ARGUMENT);

    /* A successful call clears the record; so does the clearing function. */
    CHECK_INT(zevxmlul_SJP_GetAllDestinationsFromFile(NULL, path), 1);
    zevxmlul_last_error(&error);
    CHECK_INT(error.kind, ZEVXMLUL_ERROR_NONE);
    CHECK_STR(error.message, "");
    CHECK_STR(zevxmlul_last_error_message(), "");
    /* Fails on purpose, so that the clearing function has a record to clear. */
    CHECK_INT(zevxmlul_DIR_getXMLCode(path, NULL), ZEVXMLUL_C_NULL_ARGUMENT);
    zevxmlul_clear_last_error();
    zevxmlul_last_error(&error);
    CHECK_INT(error.kind, ZEVXMLUL_ERROR_NONE);

    /* Null strings read as "": here an empty internal name the walk refuses. */
    char* next = NULL;
    /* Status 0 asks for the profile after the given one, and no profile has an empty name. With
       ZEVXMLUL_SJP_STATUS_FIRST, as in test_profiles, a null name starts the walk. */
    int status = 0;
    CHECK_INT(zevxmlul_SJP_NextDestination(path, NULL, &next, &status, NULL, NULL), 0);
    CHECK_STR(next, NULL);

    /* A zero byte cannot be passed through C; a path that is a folder can. */
    CHECK_INT(zevxmlul_DIR_createVersionAndDevices(folder, ""), ZEVXMLUL_C_RAISED);
    zevxmlul_last_error(&error);
    CHECK_INT(error.kind, ZEVXMLUL_ERROR_WRITE_FAILED);
    CHECK_STR(error.file, folder);

    CHECK_STR(zevxmlul_error_kind_name(ZEVXMLUL_ERROR_FILE_MISSING), "file-missing");
    CHECK_STR(zevxmlul_error_kind_name(ZEVXMLUL_ERROR_NOT_WELL_FORMED), "not-well-formed");
    /* An unknown kind still gives a printable word, whereas an unknown result code or function
       below gives a null pointer that the caller has to check for. */
    CHECK_STR(zevxmlul_error_kind_name(-1), "unknown");
    CHECK(zevxmlul_version() != NULL && zevxmlul_version()[0] >= '1');
    CHECK(zevxmlul_result_text("DIR_removeDevice", ZEVXMLUL_DIR_RESULT_NO_SUCH_DEVICE) != NULL);
    CHECK(zevxmlul_result_text("DIR_removeDevice", 42) == NULL);
    CHECK(zevxmlul_result_text(NULL, 1) == NULL);

    /* Each freeing function accepts null, so clean-up code needs no test of its own. */
    zevxmlul_free(NULL);
    zevxmlul_strings_free(NULL);
    zevxmlul_records_free(NULL);
    zevxmlul_cursor_free(NULL);
}

/* ---- the code page of strings ---- */

static void test_code_page(void) {
    char path[1200];
    make_profiles(PATH(path, "profiles.xml"));
    CHECK_STR(zevxmlul_code_page(), "UTF-8");
    /* A refused name must leave the current page in force, which the check after it confirms. */
    CHECK_INT(zevxmlul_set_code_page("no-such-code-page"), 0);
    zevxmlul_error error;
    zevxmlul_last_error(&error);
    CHECK_INT(error.kind, ZEVXMLUL_ERROR_BAD_ARGUMENT);
    CHECK_STR(zevxmlul_code_page(), "UTF-8");

    /* "caf\xE9" in ISO-8859-1 goes in and comes back out as the same bytes. */
    CHECK_INT(zevxmlul_set_code_page("ISO-8859-1"), 1);
    /* On its own the byte E9 would be broken UTF-8, so success shows that the text was read in the
       page just set. */
    CHECK_INT(zevxmlul_SJP_ModifyXMLFile(path, "MAIL1", "Category", "caf\xE9"),
              ZEVXMLUL_SJP_RESULT_SUCCESS);
    char* value = NULL;
    CHECK_INT(zevxmlul_SJP_GetValueFromFile(path, "MAIL1", "Category", &value), 1);
    CHECK_STR(value, "caf\xE9");
    zevxmlul_free(value);
    /* The same stored value is read again under UTF-8: the one byte E9 now comes out as the two
       bytes C3 A9, so the page affects the strings passed and not the character stored. It also
       restores the setting for the groups that run next in this process. */
    CHECK_INT(zevxmlul_set_code_page("UTF-8"), 1);
    CHECK_INT(zevxmlul_SJP_GetValueFromFile(path, "MAIL1", "Category", &value), 1);
    CHECK_STR(value, "caf\xC3\xA9");
    zevxmlul_free(value);
}

/* ---- a file another writer holds ---- */

static void test_file_in_use(void) {
    char path[1200], lock[1200];
    make_directory(PATH(path, "devices.xml"));
    char* before = read_file(path);
    CHECK_INT(zevxmlul_lock_timeout(), ZEVXMLUL_DEFAULT_LOCK_TIMEOUT_MS);

    /* Another writer: the lock every writer takes. */
    held_lock held;
    CHECK(hold_lock(PATH(lock, LOCKED_NAME("devices.xml")), &held));
    /* With 0 the call gives up at once; with the default it would first wait out the whole time,
       since nobody releases the lock meanwhile. */
    zevxmlul_set_lock_timeout(0);
    CHECK_INT(zevxmlul_lock_timeout(), 0);
    CHECK_INT(zevxmlul_DIR_createDevice(path, "printer", "D2", "n", ""), ZEVXMLUL_C_RAISED);
    zevxmlul_error error;
    zevxmlul_last_error(&error);
    CHECK_INT(error.kind, ZEVXMLUL_ERROR_FILE_IN_USE);
    /* The constant does not fit a signed 32-bit number, so it is cast to the negative value that
       hresult holds. */
    CHECK_INT(error.hresult, (int32_t)0x80070020u);
    CHECK_STR(error.file, path);
    char* after = read_file(path);
    CHECK(before != NULL && after != NULL && strcmp(before, after) == 0);
    free(after);

    /* A cancelled wait fails at once, however long it may wait, until the
       waits are resumed. */
    zevxmlul_set_lock_timeout(-1);
    zevxmlul_cancel_lock_waits();
    CHECK_INT(zevxmlul_DIR_createDevice(path, "printer", "D2", "n", ""), ZEVXMLUL_C_RAISED);
    zevxmlul_last_error(&error);
    CHECK_INT(error.kind, ZEVXMLUL_ERROR_FILE_IN_USE);
    /* The kind is the same as for a wait that ran out; only the hresult tells a cancelled wait,
       0x80004004, from a file still in use, 0x80070020. */
    CHECK_INT(error.hresult, (int32_t)0x80004004u);
    zevxmlul_resume_lock_waits();
    /* Must come before the next call: once waits are resumed, the limit of -1 would block it for
       good. */
    zevxmlul_set_lock_timeout(0);
    CHECK_INT(zevxmlul_DIR_createDevice(path, "printer", "D2", "n", ""), ZEVXMLUL_C_RAISED);
    zevxmlul_last_error(&error);
    CHECK_INT(error.hresult, (int32_t)0x80070020u);
    after = read_file(path);
    CHECK(before != NULL && after != NULL && strcmp(before, after) == 0);
    free(after);

    release_lock(held);
    /* The same call with the same D2 now succeeds, so the lock was the only obstacle. */
    CHECK_INT(zevxmlul_DIR_createDevice(path, "printer", "D2", "n", ""),
              ZEVXMLUL_DIR_RESULT_SUCCESS);
    /* The timeout applies to the whole process, so the default is put back for the groups that
       follow. */
    zevxmlul_set_lock_timeout(ZEVXMLUL_DEFAULT_LOCK_TIMEOUT_MS);
    free(before);
}

/* ---- the document cache ---- */

static void test_document_cache(void) {
    char path[1200];
    make_print_list(PATH(path, "job.xml"));
    /* Kept so that the limit can be restored at the end; it depends on the machine, and the test
       only requires that it is no smaller than the fixed default. */
    const size_t machine = zevxmlul_default_document_cache_limit();
    CHECK(zevxmlul_document_cache_limit() == machine);
    CHECK(machine >= ZEVXMLUL_DEFAULT_DOCUMENT_CACHE_LIMIT);

    /* Cached or not, a call sees what another writer put in the file; with
       the cache on, the counts tell each call's load. */
    const size_t limits[] = {machine, 0};
    for (size_t i = 0; i < sizeof limits / sizeof limits[0]; ++i) {
        zevxmlul_set_document_cache_limit(limits[i]);
        CHECK(zevxmlul_document_cache_limit() == limits[i]);
        const zevxmlul_cache_counts before = zevxmlul_document_cache_counts();
        zevxmlul_strings names;
        CHECK_INT(zevxmlul_PM_GetFileList(path, &names), 1);
        CHECK_INT(names.count, 3);
        zevxmlul_strings_free(&names);
        const zevxmlul_cache_counts after = zevxmlul_document_cache_counts();
        /* A load counts as either reused or parsed, so only the sum is compared: it grows by
           exactly 1 with the cache on and by 0 when the limit is 0. From 2 reused and 3 parsed,
           for instance, one load must lead to a sum of 6. */
        CHECK(after.reused + after.parsed == before.reused + before.parsed + (limits[i] != 0));
        /* Written past the library, so a cached copy of the three-file list is now out of date and
           must not be served. */
        write_file(path, "<printlist><files><file>only.ps</file></files></printlist>");
        CHECK_INT(zevxmlul_PM_GetFileList(path, &names), 1);
        CHECK_INT(names.count, 1);
        if (names.count == 1) CHECK_STR(names.items[0], "only.ps");
        zevxmlul_strings_free(&names);
        /* The next round expects three files again; without the removal make_print_list would add
           its three to only.ps and give four. */
        remove(path);
        make_print_list(path);
    }
    zevxmlul_set_document_cache_limit(machine);
}

/* The name is what the command line selects by; without an argument the groups run in this order. */
static const struct group {
    const char* name;
    void (*run)(void);
} groups[] = {
    {"directory", test_directory},
    {"printlist", test_printlist},
    {"csblist", test_csblist},
    {"profiles", test_profiles},
    {"bad_utf8", test_bad_utf8},
    {"arguments", test_arguments},
    {"code_page", test_code_page},
    {"file_in_use", test_file_in_use},
    {"document_cache", test_document_cache},
};

int main(int argc, char** argv) {
    const size_t count = sizeof groups / sizeof groups[0];
    int ran = 0;
#ifdef _WIN32
    /* The checks pass UTF-8 strings; on Windows the default code page is the
       ANSI one. */
    if (zevxmlul_set_code_page("UTF-8") != 1) return 2;
#endif
    for (size_t i = 0; i < count; ++i) {
        /* Without an argument nothing is skipped and every group runs. */
        if (argc > 1 && strcmp(argv[1], groups[i].name) != 0) continue;
        /* Each group gets a folder of its own, so names such as job.xml and profiles.xml can be
           used again without meeting leftovers. */
        make_folder();
        groups[i].run();
        remove_folder();
        ++ran;
    }
    /* No group ran, so the name was unknown. Status 2 keeps a mistyped name from passing as a
       successful run. */
    if (ran == 0) {
        fprintf(stderr, "usage: %s [GROUP]\n", argv[0]);
        return 2;
    }
    if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
    /* Returns 1 and not the count, because POSIX systems keep only the low 8 bits of an exit
       status and 256 failures would read as 0. */
    return failures == 0 ? 0 : 1;
}
