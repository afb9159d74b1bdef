/*
 * Turns a missing document, a missing position or a failed load into the library's error reports.
 * The two checks raise at once. A failed load is sorted by its cause: some causes raise, the
 * others are recorded and control returns, so the caller must still report the load as failed.
 */
#include "cursor/cursor_failures.h"

#include <cerrno>
#include <utility>

#include "frame/last_error.h"

namespace zevxmlul::cursor {

[[noreturn]] void RaiseInternal(std::string why) {
    frame::RaiseFailure(ErrorKind::Internal, E_POINTER, std::string(), std::move(why));
}

dom::Document& RequireDocument(const std::shared_ptr<dom::Document>& document) {
    if (!document) RaiseInternal("the cursor has no document");
    return *document;
}

void RequirePosition(const dom::Node& position, const char* which) {
    if (!position) RaiseInternal(std::string("the cursor has no ") + which);
}

void RecordLoadFailure(const dom::LoadFailure& failure, std::string file) {
    using Cause = dom::LoadFailure::Cause;
    switch (failure.cause) {
    // No return follows because the raise leaves the function.
    case Cause::Limit:
        frame::RaiseFailure(ErrorKind::LimitExceeded, HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED),
                            std::move(file), "refused: " + failure.reason, failure.line, 0);
    case Cause::OutOfMemory:
        // Recorded first, since the exception below takes its text from the last recorded error.
        frame::RecordOutOfMemory(file, "out of memory while loading");
        throw _com_error(E_OUTOFMEMORY, LastErrorMessage());
    case Cause::Missing:
        frame::RecordFailure(ErrorKind::FileMissing, frame::HResultFromErrno(failure.error),
                             std::move(file), "cannot open: " + failure.reason);
        return;
    case Cause::Unreadable:
        // EBUSY gets its own kind, so callers can tell a busy file from an unreadable one; EACCES,
        // for example, falls through to NotReadable below.
        if (failure.error == EBUSY) {
            frame::RecordFailure(ErrorKind::FileInUse, frame::HResultFromErrno(EBUSY),
                                 std::move(file),
                                 "the file is in use: another program holds it open");
            return;
        }
        // An error number of 0 holds no reason to convert, so a general read fault stands in and
        // the result is still a failure code.
        frame::RecordFailure(ErrorKind::NotReadable,
                             failure.error != 0 ? frame::HResultFromErrno(failure.error)
                                                : HRESULT_FROM_WIN32(ERROR_READ_FAULT),
                             std::move(file), "cannot read: " + failure.reason);
        return;
    case Cause::NotWellFormed:
    // A failure that names no cause is reported as malformed XML too.
    case Cause::None:
        frame::RecordFailure(ErrorKind::NotWellFormed, E_FAIL, std::move(file),
                             "not well-formed XML: " + failure.reason, failure.line,
                             failure.column);
        return;
    }
}

}  // namespace zevxmlul::cursor
