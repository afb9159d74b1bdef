#include "capi/c_failure.h"

#include <exception>
#include <new>
#include <string>

#include "frame/hresult_table.h"
#include "frame/last_error.h"

namespace zevxmlul::capi {

namespace {

// Whether the thread's record already tells about this raise: whoever raised
// it recorded it first.
bool IsRecorded(HRESULT hr) {
    const ErrorRecord& record = LastError();
    return record.kind != ErrorKind::None && record.hr == hr;
}

// Records a raise that its raiser did not record, or names the file the
// entry worked on where the raiser could not (a cursor knows no path).
void RecordRaise(ErrorKind kind, HRESULT hr, const char* file, const std::string& message) {
    const std::string path = file != nullptr ? file : "";
    if (!IsRecorded(hr)) {
        frame::RecordFailure(kind, hr, path, message);
    } else if (LastError().file.empty() && !path.empty()) {
        const ErrorRecord record = LastError();
        frame::RecordFailure(record.kind, record.hr, path, record.message, record.line,
                             record.column);
    }
    frame::RecordResult(ZEVXMLUL_C_RAISED);
}

// Records the exception being handled; may itself throw std::bad_alloc.
int RecordCurrent(const char* file) {
    try {
        throw;
    } catch (const NullArgument& null) {
        frame::RecordFailure(ErrorKind::BadArgument, E_POINTER, file != nullptr ? file : "",
                             std::string(null.what) + " is null");
        frame::RecordResult(ZEVXMLUL_C_NULL_ARGUMENT);
        return ZEVXMLUL_C_NULL_ARGUMENT;
    } catch (const _com_error& error) {
        RecordRaise(frame::KindOf(error.Error()), error.Error(), file, error.what());
    } catch (const std::bad_alloc&) {
        frame::RecordOutOfMemory(file != nullptr ? file : "");
        frame::RecordResult(ZEVXMLUL_C_RAISED);
    } catch (const std::exception& error) {
        RecordRaise(ErrorKind::Internal, E_FAIL, file, error.what());
    } catch (...) {
        RecordRaise(ErrorKind::Internal, E_FAIL, file, "unknown exception");
    }
    return ZEVXMLUL_C_RAISED;
}

}  // namespace

void BeginCall() noexcept { ClearLastError(); }

int RecordCaught(const char* file) noexcept {
    try {
        return RecordCurrent(file);
    } catch (...) {
        // No memory left to describe the failure as it was: the record says
        // that much without any.
        frame::RecordOutOfMemory(file != nullptr ? file : "");
        frame::RecordResult(ZEVXMLUL_C_RAISED);
        return ZEVXMLUL_C_RAISED;
    }
}

void ReadLastFailure(zevxmlul_error& error) noexcept {
    const ErrorRecord& record = LastError();
    error.kind = static_cast<int>(record.kind);
    error.hresult = record.hr;
    error.result = record.result;
    error.file = record.file.c_str();
    error.line = record.line;
    error.column = record.column;
    error.message = record.message.c_str();
}

const char* LastFailureMessage() noexcept { return LastErrorMessage(); }

void ClearLastFailure() noexcept { ClearLastError(); }

const char* KindName(int kind) noexcept { return ErrorKindName(static_cast<ErrorKind>(kind)); }

}  // namespace zevxmlul::capi
