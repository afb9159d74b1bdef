#pragma once

// Every kind of failure, in the order of its value: the enumerator of
// ErrorKind (zevxmlul/last_error.h), the name ErrorKindName gives it, and
// the C interface's name of its value (zevxmlul/zevxmlul_c.h). ErrorKindName
// is made from this list, and the C interface checks its mirror against it;
// a new kind is a new enumerator, a row here and a ZEVXMLUL_ERROR_* value.
#define ZEVXMLUL_FOR_EACH_ERROR_KIND(KIND)                                        \
    KIND(None, "none", ZEVXMLUL_ERROR_NONE)                                       \
    KIND(FileMissing, "file-missing", ZEVXMLUL_ERROR_FILE_MISSING)                \
    KIND(NotReadable, "not-readable", ZEVXMLUL_ERROR_NOT_READABLE)                \
    KIND(NotWellFormed, "not-well-formed", ZEVXMLUL_ERROR_NOT_WELL_FORMED)        \
    KIND(WrongDocument, "wrong-document", ZEVXMLUL_ERROR_WRONG_DOCUMENT)          \
    KIND(BadArgument, "bad-argument", ZEVXMLUL_ERROR_BAD_ARGUMENT)                \
    KIND(WriteFailed, "write-failed", ZEVXMLUL_ERROR_WRITE_FAILED)                \
    KIND(FileInUse, "file-in-use", ZEVXMLUL_ERROR_FILE_IN_USE)                    \
    KIND(ConversionFailed, "conversion-failed", ZEVXMLUL_ERROR_CONVERSION_FAILED) \
    KIND(Internal, "internal", ZEVXMLUL_ERROR_INTERNAL)                           \
    KIND(NotFound, "not-found", ZEVXMLUL_ERROR_NOT_FOUND)                         \
    KIND(Empty, "empty", ZEVXMLUL_ERROR_EMPTY)                                    \
    KIND(LimitExceeded, "limit-exceeded", ZEVXMLUL_ERROR_LIMIT_EXCEEDED)          \
    KIND(OutOfMemory, "out-of-memory", ZEVXMLUL_ERROR_OUT_OF_MEMORY)
