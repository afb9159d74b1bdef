#include "frame/last_error.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "frame/thread_state.h"

namespace zevxmlul {

namespace {

// The record and its one-line text are kept together so that
// LastErrorMessage() hands out a pointer without building anything.
struct ThreadFailure {
    ErrorRecord record;
    std::string text;
};

ThreadFailure& ThisThreadsFailure() noexcept { return frame::ThisThreads<ThreadFailure>(); }

}  // namespace

const ErrorRecord& LastError() noexcept { return ThisThreadsFailure().record; }

const char* LastErrorMessage() noexcept { return ThisThreadsFailure().text.c_str(); }

void ClearLastError() noexcept {
    ThreadFailure& failure = ThisThreadsFailure();
    failure.record = ErrorRecord();
    failure.text.clear();
}

const char* ErrorKindName(ErrorKind kind) noexcept {
    switch (kind) {
    case ErrorKind::None: return "none";
    case ErrorKind::FileMissing: return "file-missing";
    case ErrorKind::NotReadable: return "not-readable";
    case ErrorKind::NotWellFormed: return "not-well-formed";
    case ErrorKind::WrongDocument: return "wrong-document";
    case ErrorKind::BadArgument: return "bad-argument";
    case ErrorKind::WriteFailed: return "write-failed";
    case ErrorKind::FileInUse: return "file-in-use";
    case ErrorKind::ConversionFailed: return "conversion-failed";
    case ErrorKind::Internal: return "internal";
    case ErrorKind::NotFound: return "not-found";
    case ErrorKind::Empty: return "empty";
    case ErrorKind::LimitExceeded: return "limit-exceeded";
    }
    return "unknown";
}

namespace frame {

std::string FailureText(const std::string& file, int line, int column, const std::string& message) {
    std::string text = file;
    if (!file.empty() && line > 0) {
        text += ':' + std::to_string(line);
        if (column > 0) text += ':' + std::to_string(column);
    } else if (line > 0) {
        // Text that is no file (a document given as a string) has no name to
        // hang the position on.
        text = "line " + std::to_string(line);
        if (column > 0) text += ", column " + std::to_string(column);
    }
    if (!text.empty()) text += ": ";
    return text + message;
}

void RecordFailure(ErrorKind kind, HRESULT hr, std::string file, std::string message, int line,
                   int column) {
    // The reason is one line, whatever its source wrote (libxml2 puts line
    // breaks into some of its messages).
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    while (!message.empty() && message.back() == ' ') message.pop_back();
    ThreadFailure& failure = ThisThreadsFailure();
    failure.text = FailureText(file, line, column, message);
    failure.record.kind = kind;
    failure.record.hr = hr;
    failure.record.result = 0;
    failure.record.file = std::move(file);
    failure.record.line = line;
    failure.record.column = column;
    failure.record.message = std::move(message);
}

void RaiseFailure(ErrorKind kind, HRESULT hr, std::string file, std::string message, int line,
                  int column) {
    RecordFailure(kind, hr, std::move(file), std::move(message), line, column);
    throw _com_error(hr, ThisThreadsFailure().text);
}

void RecordResult(int result) { ThisThreadsFailure().record.result = result; }

int RecordOutcome(int result, ErrorKind kind, std::string file, std::string message) {
    RecordFailure(kind, kind == ErrorKind::BadArgument ? E_INVALIDARG : E_FAIL, std::move(file),
                  std::move(message));
    RecordResult(result);
    return result;
}

bool RecordOutcome(bool result, ErrorKind kind, std::string file, std::string message) {
    RecordOutcome(result ? 1 : 0, kind, std::move(file), std::move(message));
    return result;
}

ErrorKind KindOf(HRESULT hr) {
    switch (static_cast<std::uint32_t>(hr)) {
    case 0x80070002u:  // file not found
    case 0x80070003u:  // path not found
        return ErrorKind::FileMissing;
    case 0x80070005u:  // access denied
    case 0x8007001Eu:  // read fault
    case 0x8007010Bu:  // not a file
        return ErrorKind::NotReadable;
    case 0x8007001Du:  // write fault
    case 0x80070027u:  // disk full
    case 0x80070070u: return ErrorKind::WriteFailed;
    case 0x80070020u:  // sharing violation
        return ErrorKind::FileInUse;
    case 0x80070057u:  // invalid argument
    case 0x80070459u:  // no Unicode translation
    case 0x800700CEu:  // file name too long
        return ErrorKind::BadArgument;
    case 0x80070032u:  // not supported: past a limit of the library
        return ErrorKind::LimitExceeded;
    default: return ErrorKind::Internal;
    }
}

PreservedFailure::PreservedFailure()
    : m_saved(ThisThreadsFailure().record),
      m_savedText(ThisThreadsFailure().text),
      m_exceptions(std::uncaught_exceptions()) {}

PreservedFailure::~PreservedFailure() {
    // A failure that escapes the scope as an exception is the caller's to see.
    if (m_keep || std::uncaught_exceptions() > m_exceptions) return;
    ThreadFailure& failure = ThisThreadsFailure();
    failure.record = std::move(m_saved);
    failure.text = std::move(m_savedText);
}

}  // namespace frame

}  // namespace zevxmlul
