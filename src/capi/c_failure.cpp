#include "capi/c_failure.h"

#include <exception>
#include <new>
#include <string>

namespace zevxmlul::capi {

namespace {

struct FailureRecord {
    int kind = ZEVXMLUL_ERROR_NONE;
    HRESULT hr = S_OK;
    int result = 0;
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;
    std::string located;  // "file:line:column: message"
};

thread_local FailureRecord lastFailure;

// What kind of failure an HRESULT raised by the library stands for.
int KindOf(HRESULT hr) {
    switch (static_cast<std::uint32_t>(hr)) {
    case 0x80070002u:  // file not found
    case 0x80070003u:  // path not found
        return ZEVXMLUL_ERROR_FILE_MISSING;
    case 0x8007001Eu:  // read fault
        return ZEVXMLUL_ERROR_NOT_READABLE;
    case 0x80070005u:  // access denied
    case 0x8007001Du:  // write fault
    case 0x80070027u:  // disk full
    case 0x80070070u:
    case 0x800700CEu:  // name too long
    case 0x8007010Bu:  // not a file
        return ZEVXMLUL_ERROR_WRITE_FAILED;
    case 0x80070020u:  // sharing violation
        return ZEVXMLUL_ERROR_FILE_IN_USE;
    case 0x80070459u:  // no Unicode translation
        return ZEVXMLUL_ERROR_CONVERSION_FAILED;
    case 0x80070057u:  // invalid argument
    case 0x80004003u:  // invalid pointer
        return ZEVXMLUL_ERROR_BAD_ARGUMENT;
    default:
        return ZEVXMLUL_ERROR_INTERNAL;
    }
}

void Record(int kind, HRESULT hr, int result, const char* file, const char* message) {
    FailureRecord& record = lastFailure;
    record.kind = kind;
    record.hr = hr;
    record.result = result;
    record.file = file != nullptr ? file : "";
    record.line = 0;
    record.column = 0;
    record.message = message;
    record.located = record.file.empty() ? record.message : record.file + ": " + record.message;
}

// Records the exception being handled; may itself throw std::bad_alloc.
int RecordCurrent(const char* file) {
    try {
        throw;
    } catch (const NullArgument& null) {
        Record(ZEVXMLUL_ERROR_BAD_ARGUMENT, E_POINTER, ZEVXMLUL_C_NULL_ARGUMENT, file,
               (std::string(null.what) + " is null").c_str());
        return ZEVXMLUL_C_NULL_ARGUMENT;
    } catch (const _com_error& error) {
        Record(KindOf(error.Error()), error.Error(), ZEVXMLUL_C_RAISED, file, error.what());
    } catch (const std::bad_alloc&) {
        Record(ZEVXMLUL_ERROR_INTERNAL, E_OUTOFMEMORY, ZEVXMLUL_C_RAISED, file, "out of memory");
    } catch (const std::exception& error) {
        Record(ZEVXMLUL_ERROR_INTERNAL, E_FAIL, ZEVXMLUL_C_RAISED, file, error.what());
    } catch (...) {
        Record(ZEVXMLUL_ERROR_INTERNAL, E_FAIL, ZEVXMLUL_C_RAISED, file, "unknown exception");
    }
    return ZEVXMLUL_C_RAISED;
}

}  // namespace

void BeginCall() noexcept { ClearLastFailure(); }

int RecordCaught(const char* file) noexcept {
    try {
        return RecordCurrent(file);
    } catch (...) {
        // No memory left to describe the failure: keep what fits.
        FailureRecord& record = lastFailure;
        record.kind = ZEVXMLUL_ERROR_INTERNAL;
        record.hr = E_OUTOFMEMORY;
        record.result = ZEVXMLUL_C_RAISED;
        return ZEVXMLUL_C_RAISED;
    }
}

void ReadLastFailure(zevxmlul_error& error) noexcept {
    const FailureRecord& record = lastFailure;
    error.kind = record.kind;
    error.hresult = record.hr;
    error.result = record.result;
    error.file = record.file.c_str();
    error.line = record.line;
    error.column = record.column;
    error.message = record.message.c_str();
}

const char* LastFailureMessage() noexcept { return lastFailure.located.c_str(); }

void ClearLastFailure() noexcept {
    FailureRecord& record = lastFailure;
    record.kind = ZEVXMLUL_ERROR_NONE;
    record.hr = S_OK;
    record.result = 0;
    record.file.clear();
    record.line = 0;
    record.column = 0;
    record.message.clear();
    record.located.clear();
}

const char* KindName(int kind) noexcept {
    switch (kind) {
    case ZEVXMLUL_ERROR_NONE: return "none";
    case ZEVXMLUL_ERROR_FILE_MISSING: return "file-missing";
    case ZEVXMLUL_ERROR_NOT_READABLE: return "not-readable";
    case ZEVXMLUL_ERROR_NOT_WELL_FORMED: return "not-well-formed";
    case ZEVXMLUL_ERROR_WRONG_DOCUMENT: return "wrong-document";
    case ZEVXMLUL_ERROR_BAD_ARGUMENT: return "bad-argument";
    case ZEVXMLUL_ERROR_WRITE_FAILED: return "write-failed";
    case ZEVXMLUL_ERROR_FILE_IN_USE: return "file-in-use";
    case ZEVXMLUL_ERROR_CONVERSION_FAILED: return "conversion-failed";
    case ZEVXMLUL_ERROR_INTERNAL: return "internal";
    default: return "unknown";
    }
}

}  // namespace zevxmlul::capi
